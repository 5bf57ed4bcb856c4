// Play-throughs of the demo game: the game as the player runs it, from a copy
// of the assembled game folder, in a child process of its own.
//
// Parent side: DemoFolder links the test program and every file of the built
// game folder into a fresh folder beside the test program (the game reads its
// data from the program's folder), with the user data and the single-instance
// lock in folders of its own, which persist between runs of one test, so a
// test can quit the game and start it again on what it saved.
//
// Child side: PlayRole runs GameWinMain on a manual clock. A frame hook at the
// top of each turn of the main loop hands control to the play script, which
// runs on a thread of its own while the loop waits for it, so the script reads
// as a sequence (press, wait for a scene, take a frame) and everything it does
// happens between two frames. From the first frame on, the clock moves a step
// at a time only while the loop sleeps (for its next frame, or blocked on a
// thread that sleeps) beside the timer thread: not while it works, nor while
// the script has its turn, however many other threads sleep (a sound's refill
// thread), so frames come on their schedule however loaded the machine. Sound
// is mixed at the clock's pace, so a voice lasts its length in game time. The
// script reports to the parent one line at a time; when it returns, the game
// is told to quit.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/scene_controller.h"
#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "game/game_app.h"
#include "game/game_main.h"
#include "game/game_test_hooks.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/dsound/dsound_test_hooks.h"
#include "platform/win32/clock.h"
#include "platform/win32/file_api.h"
#include "platform/win32/input.h"
#include "platform/win32/thread.h"
#include "platform/win32/user_test.h"
#include "scenes/game_scene_factory.h"
#include "support/child_process.h"

namespace e2e {

namespace fs = std::filesystem;

constexpr int kWidth = 800, kHeight = 600;
constexpr int kReturn = 0x0D, kEscape = 0x1B, kSpace = 0x20, kControl = 0x11;

// A frame as the player saw it: kWidth x kHeight A8R8G8B8.
struct Frame {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  uint32_t At(int x, int y) const { return px.empty() ? 0 : px[size_t(y) * w + x] & 0xFFFFFFu; }
};

// Distinct colours in a coarse grid, and the share of pixels that are not
// near black: a frame with fewer than `colours` or less than `lit` lit is
// blank.
inline int CountColours(const Frame& f) {
  std::vector<uint32_t> seen;
  for (int y = 0; y < f.h; y += 7)
    for (int x = 0; x < f.w; x += 7) {
      uint32_t c = f.At(x, y) & 0xF0F0F0u;
      bool known = false;
      for (uint32_t s : seen) known = known || s == c;
      if (!known) seen.push_back(c);
      if (seen.size() > 64) return int(seen.size());
    }
  return int(seen.size());
}
inline double LitShare(const Frame& f) {
  size_t lit = 0;
  for (uint32_t c : f.px) {
    int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    if (r + g + b > 48) ++lit;
  }
  return f.px.empty() ? 0.0 : double(lit) / double(f.px.size());
}
// Not black, not one flat colour: something is drawn (the logo's text on
// black lights about 3% of the screen).
inline bool IsShowing(const Frame& f) {
  return f.w == kWidth && f.h == kHeight && CountColours(f) >= 3 && LitShare(f) > 0.01;
}

// ---- child side -----------------------------------------------------------

// Writes the stack of every other thread of the process to stderr (function
// names where the program exports them).
void DumpThreadStacks();

class Play {
 public:
  static Play& Get() {
    static Play play;
    return play;
  }

  // The manual clock's step (1 ms unless set): a benchmark moves it a frame
  // at a time.
  void SetClockStepMs(int ms) { m_StepMs = ms; }
  // The game's window thread (valid once the script runs).
  pthread_t WindowThread() const { return m_WindowThread; }

  // Runs the game with the script; answers the program's exit status.
  int Run(std::function<void(Play&)> script) {
    m_Script = std::move(script);
    Report("pid " + std::to_string(getpid()));
    static win32::ManualClock clock(1000);
    win32::ManualClockDriver driver(clock, 2, [this] { return uint64_t(m_StepMs.load()); }, 20);
    m_pDriver = &driver;
    dsound::SetClockPacedMixing(true);
    SetGameFrameHook(&Play::Hook);
    InstallGameScenes();
    const char* argv[] = {"game"};
    win32::SetCommandLineFromArgs(1, argv);
    // A loop that has not turned for 30 s of real time outside the script's
    // turn is reported with every thread's stack: a deadlock, or time
    // standing still because the loop waits for a sleeping thread in a way
    // the driver does not count as asleep. The clock then moves a step a
    // second until the loop turns again, as the real clock would have moved
    // on: such a run goes on, and a deadlock still ends in the test's timeout.
    std::thread watchdog([this] {
      std::unique_lock<std::mutex> lock(m_WatchLock);
      int last = m_Frame, quiet = 0, steps = 0;
      while (!m_WatchStop.wait_for(lock, std::chrono::seconds(1), [this] { return m_Stop; })) {
        const int frame = m_Frame;
        if (frame != last || ScriptsTurn()) {
          if (steps > 0) Report("the loop turned again after " + std::to_string(steps) + " steps of the clock");
          last = frame;
          quiet = steps = 0;
          continue;
        }
        if (++quiet < 30) continue;
        if (quiet == 30) {
          Report("stalled at frame " + std::to_string(frame) + ", the threads' stacks on stderr");
          DumpThreadStacks();
        }
        clock.AdvanceMs(uint64_t(m_StepMs.load()));
        ++steps;
      }
    });
    const int status =
        GameWinMain(reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000)), nullptr, GetCommandLineA(), 1);
    {
      std::lock_guard<std::mutex> lock(m_WatchLock);
      m_Stop = true;
    }
    m_WatchStop.notify_all();
    watchdog.join();
    SetGameFrameHook(nullptr);
    m_pDriver = nullptr;
    driver.Stop();
    if (m_Thread.joinable()) {
      // The game ended under a waiting script (it quit by itself): let the
      // script see the end.
      {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Ended = true;
        m_ScriptTurn = true;
      }
      m_Wake.notify_all();
      m_Thread.join();
    }
    child_process::WriteToParent("exit " + std::to_string(status));
    return status;
  }

  // ---- the script's calls (on the script thread, the loop waiting) ----

  CGameMain* Game() { return m_pGame; }
  int FrameNumber() const { return m_Frame; }
  bool Ended() const { return m_Ended; }

  // Lets the loop run one frame (the hook's next call comes after its
  // Present). False once the game has ended.
  bool Next() {
    if (m_Ended) return false;
    std::unique_lock<std::mutex> lock(m_Lock);
    m_ScriptTurn = false;
    m_Wake.notify_all();
    m_Wake.wait(lock, [this] { return m_ScriptTurn; });
    return !m_Ended;
  }
  void Frames(int n) {
    for (int i = 0; i < n && Next(); ++i) {
    }
  }
  int Scene() {
    CSceneController* c = m_pGame ? m_pGame->m_pSceneController : nullptr;
    return c ? c->GetCurrentSceneId() : -1;
  }
  bool InTransition() { return m_pGame && m_pGame->IsInTransition(); }
  // Frames until the scene of the id is current and no transition runs.
  bool UntilScene(int id, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (Scene() == id && !InTransition()) return true;
      if (!Next()) return false;
    }
    return false;
  }
  // Frames until pred holds (checked before each frame).
  bool Until(const std::function<bool()>& pred, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      if (!Next()) return false;
    }
    return pred();
  }

  // Desktop input: the loop's next frames pump it into the window's state.
  void Key(int key, bool down) {
    win32::test::InjectKey(m_pGame->GetHWnd(), key, down);
    Until([&] { return ((GetAsyncKeyState(key) & 0x8000) != 0) == down; }, 200);
  }
  void Press(int key) {
    Key(key, true);
    Frames(2);
    Key(key, false);
    Frames(2);
  }
  void MoveTo(int x, int y) {
    win32::test::InjectMouseMove(m_pGame->GetHWnd(), x, y);
    Until(
        [&] {
          int mx = -1, my = -1;
          m_pGame->m_Mouse.GetPosition(&mx, &my);
          return mx == x && my == y;
        },
        200);
    Frames(1);
  }
  void Click(int x, int y) {
    MoveTo(x, y);
    win32::test::InjectMouseButton(m_pGame->GetHWnd(), 1, true);
    Until([] { return (GetAsyncKeyState(0x01) & 0x8000) != 0; }, 200);
    Frames(2);
    win32::test::InjectMouseButton(m_pGame->GetHWnd(), 1, false);
    Until([] { return (GetAsyncKeyState(0x01) & 0x8000) == 0; }, 200);
    Frames(2);
  }

  void RightClick(int x, int y) {
    MoveTo(x, y);
    win32::test::InjectMouseButton(m_pGame->GetHWnd(), 2, true);
    Until([] { return (GetAsyncKeyState(0x02) & 0x8000) != 0; }, 200);
    Frames(2);
    win32::test::InjectMouseButton(m_pGame->GetHWnd(), 2, false);
    Until([] { return (GetAsyncKeyState(0x02) & 0x8000) == 0; }, 200);
    Frames(2);
  }

  // The frame last presented. A late turn skips its draw and leaves an older
  // frame in the back buffer, so the loop first runs on until a turn drew.
  Frame Shot() {
    for (int i = 0; i < 200 && !m_LastTurnDrew && Next(); ++i) {
    }
    Frame f;
    // The script's thread has no window: the device is the game's renderer's.
    CD3DDevice* device = m_pGame ? m_pGame->m_Renderer.GetDevice() : nullptr;
    IDirect3DSurface8* back = device ? device->GetBackBuffer() : nullptr;
    if (!back) return f;
    UINT w = 0, h = 0;
    f.px = d3d8::ReadSurfaceArgb(back, &w, &h);
    back->Release();
    f.w = int(w);
    f.h = int(h);
    return f;
  }
  // Sends the frame to the parent as a PNG in the folder it named
  // (E2E_FRAMES), under the name.
  void SendShot(const std::string& name, const Frame& f);

  void Report(const std::string& line) { child_process::WriteToParent(line); }

 private:
  static void Hook(CGameMain* game) { Get().OnFrame(game); }
  bool ScriptsTurn() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_ScriptTurn;
  }
  void OnFrame(CGameMain* game) {
    m_pGame = game;
    m_WindowThread = pthread_self();
    ++m_Frame;
    // The frame timer decides at the end of a turn whether the next one
    // draws: what it said at the last call is what the turn just ended did.
    m_LastTurnDrew = !m_NextTurnSkips;
    m_NextTurnSkips = game->m_FrameTimer.IsSkipFrame() || game->m_Renderer.IsDeviceLost();
    if (m_Done) return;
    if (!m_Thread.joinable()) {
      // From here on game time follows the loop.
      m_pDriver->RequireThread(GetCurrentThreadId());
      m_ScriptTurn = true;
      m_Thread = std::thread([this] {
        {
          std::unique_lock<std::mutex> lock(m_Lock);
          m_Wake.wait(lock, [this] { return m_ScriptTurn; });
        }
        m_Script(*this);
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Done = true;
        m_ScriptTurn = false;
        m_Wake.notify_all();
      });
    } else {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_ScriptTurn = true;
    }
    m_Wake.notify_all();
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Wake.wait(lock, [this] { return !m_ScriptTurn; });
    if (m_Done) {
      lock.unlock();
      m_Thread.join();
      // The way out may wait on threads that sleep while the loop is gone.
      m_pDriver->RequireThread(0);
      game->Quit();
    }
  }

  std::function<void(Play&)> m_Script;
  std::thread m_Thread;
  std::mutex m_Lock;
  std::condition_variable m_Wake;
  bool m_ScriptTurn = false;
  bool m_Done = false;
  std::atomic<bool> m_Ended{false};
  CGameMain* m_pGame = nullptr;
  std::atomic<int> m_Frame{0};
  std::mutex m_WatchLock;
  std::condition_variable m_WatchStop;
  bool m_Stop = false;
  bool m_LastTurnDrew = false, m_NextTurnSkips = false;
  std::atomic<int> m_StepMs{1};  // read by the clock's driver
  win32::ManualClockDriver* m_pDriver = nullptr;  // while Run runs the game
  pthread_t m_WindowThread{};
};

// ---- parent side ----------------------------------------------------------

// A copy of the game folder (hard links) with the test program as its program.
class DemoFolder {
 public:
  DemoFolder();
  ~DemoFolder();
  const fs::path& Dir() const { return m_Dir; }
  // Where the game keeps its saved data.
  fs::path SaveDir() const { return m_Dir / "data" / "ADVEngineDemo" / "save"; }
  fs::path Program() const { return m_Program; }

 private:
  fs::path m_Dir, m_Program;
};

// One run of the game in a child process with the role and its arguments;
// collects the child's lines. Frames it sends arrive as PNG files in
// FramesDir().
struct GameRun {
  std::vector<std::string> lines;
  int status = -1;
  bool Has(const std::string& line) const;
  // The value after "key " on the first line that starts so ("" if none).
  std::string Value(const std::string& key) const;
  // Every line, one after another: what a failing test shows of the run.
  std::string Journal() const;
};
// onLine sees each line as it comes (a test may kill the child there).
GameRun RunGame(DemoFolder& folder, const std::string& role, const std::vector<std::string>& args = {},
                const std::function<void(const std::string&)>& onLine = nullptr);
fs::path FramesDir();

// Compares a frame with the stored reference tests/e2e/golden/<name>.png. With
// E2E_UPDATE_GOLDEN=1 in the environment the reference is written instead.
// Answers an empty string when they match within the tolerance (a channel
// may differ by up to 6 anywhere, and the share `farShare` of pixels by
// more), else what differs.
std::string CompareGolden(const std::string& name, const Frame& f, double farShare = 0.005);
Frame ReadFrame(const fs::path& png);
// Empty when the two frames are the same pixel for pixel outside the message
// window's blinking wait mark, else how many pixels differ and where the
// first is.
std::string DiffersOutsideWaitMark(const Frame& a, const Frame& b);

}  // namespace e2e
