// The game's loop in a child process of its own (the thread manager's StopAll
// works once per process): a test application that builds CGameMain on its
// window thread, a recording scene made for the start scene's id, and a
// journal of the scene's calls merged with the device calls of the frame.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <atomic>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "app/stage_object.h"
#include "foundation/thread_manager.h"
#include "game/game_app.h"
#include "game/game_main.h"
#include "game/game_test_hooks.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/clock.h"
#include "support/child_process.h"

namespace game_test {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> lines;
  return lines;
}

// Appends the frame calls recorded on the device since the last flush.
inline void FlushDeviceCalls() {
  for (const d3d8::RecordedCall& c : d3d8::TakeRecordedCalls()) {
    if (c.method == "BeginScene" || c.method == "EndScene" || c.method == "Present" || c.method == "Clear" ||
        c.method == "Reset")
      Journal().push_back(c.method);
  }
}

inline void Note(const std::string& line) {
  FlushDeviceCalls();
  Journal().push_back(line);
}

// What the recording scene does at its n-th update (from 1) and draw.
struct SceneScript {
  std::function<void(CGameMain*, int)> onUpdate = [](CGameMain*, int) {};
  std::function<void(CGameMain*, int)> onDraw = [](CGameMain*, int) {};
};

inline SceneScript& Script() {
  static SceneScript script;
  return script;
}

class RecordingScene : public CStageObject {
 public:
  RecordingScene(CGameMain* owner, int id) : m_pOwner(owner), m_Id(id) {}
  ~RecordingScene() override { Note("delete " + std::to_string(m_Id)); }
  void Start() override { Note("start " + std::to_string(m_Id)); }
  void Update() override {
    Note("update");
    Script().onUpdate(m_pOwner, ++m_Updates);
  }
  void Draw() override {
    Note("draw");
    m_pOwner->m_Renderer.Clear(0xff204080u);
    Script().onDraw(m_pOwner, ++m_Draws);
  }
  void Restore() override { Note("restore"); }
  void Pause() override {}
  void Resume() override {}
  void End() override { Note("end " + std::to_string(m_Id)); }

 private:
  CGameMain* m_pOwner;
  int m_Id;
  int m_Updates = 0;
  int m_Draws = 0;
};

// The start scene (8) and the tool start scene (1) record; other ids go to the
// game's own factory table.
inline CStageObject* MakeRecordingScene(CGameMain* owner, int id) {
  if (id != 8 && id != 1) return nullptr;
  return new RecordingScene(owner, id);
}

class LoopApp : public CGameApp {
 public:
  void SetupWindowSettings(CWindowSettings& s) override {
    s.m_WndClass.lpszClassName = "GameLoopTest";
    s.m_Title = "game";
    s.m_Width = 800;
    s.m_Height = 600;
  }
  // CGameApp::Main, with the schedule restarted once the main object is built.
  void Main() override {
    CGameMain game;
    game.m_FrameTimer.SetFPS(60);  // no settings here: "FPS" reads 0, which keeps the pace without a resync
    game.Run();
  }
};

// Runs the game's loop on a window thread until it ends, on a manual clock
// that moves a millisecond at a time only while two threads are in a timed
// wait: once the main object is built these are the timer thread and the loop
// sleeping for its next frame, so the loop always wakes exactly on its
// schedule and no frame is late or skipped, however slow the machine (the
// main thread's WaitAll has no time-out and does not count). The saved data
// go to a fresh folder. Sends the journal to the parent, one line each.
// With defaultMaker false the scene maker the caller set stays.
inline int RunLoopAndReport(bool defaultMaker = true) {
  static win32::ManualClock clock(1000);
  win32::ManualClockDriver driver(clock, 2, [] { return uint64_t(1); }, 50);
  std::string data = "/tmp/game_test_XXXXXX";
  if (!mkdtemp(data.data())) return 90;
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  if (defaultMaker) SetGameSceneMaker(&MakeRecordingScene);
  d3d8::StartRecording();
  {
    LoopApp app;
    app.Run();
    GetThreadManager()->WaitAll();
  }
  driver.Stop();
  FlushDeviceCalls();
  for (const std::string& line : Journal()) child_process::WriteToParent(line);
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return 0;
}

inline std::vector<std::string> ReadAll(ChildProcess& child) {
  std::vector<std::string> lines;
  for (std::string l = child.ReadLine(); !l.empty(); l = child.ReadLine()) lines.push_back(l);
  return lines;
}

}  // namespace game_test
