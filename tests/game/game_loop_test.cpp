// The main loop, run for real on a window thread in a child process: the order
// of a frame's calls, input locked while the window is inactive, device loss
// with the scenes told to restore, and the frame steps on the manual clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "app/scene_controller.h"
#include "d3d/d3d_device.h"
#include "game_fixture.h"
#include "game_sound_fixture.h"
#include "platform/dsound/dsound_test_hooks.h"
#include "sound/direct_sound.h"
#include "support/temp_dir.h"
#include "platform/win32/clock.h"
#include "platform/win32/input.h"
#include "platform/win32/user_test.h"

namespace {

using game_test::Journal;
using game_test::Note;
using game_test::Script;
using Lines = std::vector<std::string>;

// The lines from the first "update" to the scene's deletion.
Lines FromFirstUpdate(const Lines& all) {
  auto begin = std::find(all.begin(), all.end(), "update");
  auto end = std::find(begin, all.end(), "delete 8");
  return Lines(begin, end == all.end() ? end : end + 1);
}

CHILD_ROLE(loop_order) {
  Script().onUpdate = [](CGameMain* game, int n) {
    if (n == 3) game->Quit();
  };
  return game_test::RunLoopAndReport();
}

TEST(GameLoop, EachFrameUpdatesThenDrawsBetweenBeginAndEndSceneThenPresents) {
  ChildProcess child("loop_order", {});
  ASSERT_TRUE(child.Started());
  Lines all = game_test::ReadAll(child);
  EXPECT_EQ(child.Wait(), 0);
  // The start scene is made and started before its first update, with no
  // frame drawn before the queue was applied.
  auto start = std::find(all.begin(), all.end(), "start 8");
  ASSERT_NE(start, all.end());
  EXPECT_EQ(*(start + 1), "update");
  Lines frame = {"update", "BeginScene", "draw", "Clear", "EndScene", "Present"};
  Lines expected;
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), frame.begin(), frame.end());
  // The forced quit of the third update still finishes that frame; then the
  // controller ends and destroys the scene.
  expected.insert(expected.end(), {"end 8", "delete 8"});
  EXPECT_EQ(FromFirstUpdate(all), expected);
}

// Inactive frames draw but neither update nor read input; when the window comes
// back, the first two frames see no key even though Space is held.
CHILD_ROLE(inactive) {
  static std::atomic<int> inactiveDraws{0};
  static bool inactive = false;
  Script().onUpdate = [](CGameMain* game, int n) {
    if (n == 2) {
      inactive = true;
      win32::test::InjectFocus(game->GetHWnd(), false);
    }
    if (n > 2) {
      Note(std::string("space ") + (game->m_Keyboard.IsDown(VK_SPACE) ? "down" : "up") + " ok " +
           (game->m_ActionMap.IsDown(0) ? "down" : "up"));
    }
    if (n == 6) game->Quit();
  };
  Script().onDraw = [](CGameMain* game, int) {
    if (!inactive) return;
    Note("inactive draw");
    if (++inactiveDraws == 3) {
      inactive = false;
      win32::test::InjectKey(game->GetHWnd(), VK_SPACE, true);
      win32::test::InjectFocus(game->GetHWnd(), true);
    }
  };
  return game_test::RunLoopAndReport();
}

TEST(GameLoop, AnInactiveWindowIsDrawnWithoutUpdatesAndLocksInputForTwoFrames) {
  ChildProcess child("inactive", {});
  ASSERT_TRUE(child.Started());
  Lines all = game_test::ReadAll(child);
  EXPECT_EQ(child.Wait(), 0);
  // Between the second update and the third only frames without update ran.
  auto second = std::find(all.begin(), all.end(), "update");
  ASSERT_NE(second, all.end());
  second = std::find(second + 1, all.end(), "update");
  ASSERT_NE(second, all.end());
  auto third = std::find(second + 1, all.end(), "update");
  ASSERT_NE(third, all.end());
  Lines between(second + 1, third);
  EXPECT_GE(std::count(between.begin(), between.end(), "inactive draw"), 3);
  EXPECT_EQ(std::count(between.begin(), between.end(), "Present"),
            std::count(between.begin(), between.end(), "draw"));
  Lines input;
  for (const std::string& l : all)
    if (l.rfind("space ", 0) == 0) input.push_back(l);
  EXPECT_EQ(input, (Lines{"space up ok up", "space up ok up", "space down ok down", "space down ok down"}));
}

// The device is lost at the second update and may be reset after the fourth:
// the scene keeps updating, nothing is drawn or presented while lost, and the
// scene is told to restore once the reset succeeded.
CHILD_ROLE(device_loss) {
  Script().onUpdate = [](CGameMain* game, int n) {
    IDirect3DDevice8* device = game->m_Renderer.GetDevice()->GetD3DDevice8();
    if (n == 2) d3d8::ProvokeDeviceLoss(device);
    if (n == 4) d3d8::RegainDeviceFocus(device);
    if (n == 6) game->Quit();
  };
  return game_test::RunLoopAndReport();
}

TEST(GameLoop, DeviceLossKeepsUpdatingWithoutDrawingAndRestoresTheScenes) {
  ChildProcess child("device_loss", {});
  ASSERT_TRUE(child.Started());
  Lines all = FromFirstUpdate(game_test::ReadAll(child));
  EXPECT_EQ(child.Wait(), 0);
  Lines frame = {"update", "BeginScene", "draw", "Clear", "EndScene", "Present"};
  Lines expected = frame;                        // 1
  expected.push_back("update");                  // 2: lost during its update
  expected.push_back("update");                  // 3: the reset fails, nothing drawn
  expected.push_back("update");                  // 4: focus comes back at its end
  // Frame 5: the reset (the device clears the new back buffer), then restore.
  expected.insert(expected.end(), {"Reset", "Clear", "restore"});
  expected.insert(expected.end(), frame.begin(), frame.end());
  expected.insert(expected.end(), frame.begin(), frame.end());  // 6
  expected.insert(expected.end(), {"end 8", "delete 8"});
  EXPECT_EQ(all, expected);
}

// The loop's updates come at the frame timer's schedule:
// 60 per second in whole milliseconds with the fraction carried.
CHILD_ROLE(frame_steps) {
  Script().onUpdate = [](CGameMain* game, int n) {
    Note("t " + std::to_string(timeGetTime()));
    if (n == 10) game->Quit();
  };
    return game_test::RunLoopAndReport();
}

TEST(GameLoop, UpdatesFollowTheFrameScheduleOnTheManualClock) {
  ChildProcess child("frame_steps", {});
  ASSERT_TRUE(child.Started());
  std::vector<long> times;
  for (const std::string& l : game_test::ReadAll(child))
    if (l.rfind("t ", 0) == 0) times.push_back(std::stol(l.substr(2)));
  EXPECT_EQ(child.Wait(), 0);
  ASSERT_EQ(times.size(), 10u);
  // Each step is the next whole-millisecond part of the 16.16 period
  // 1092266 / 65536 ms (16 or 17, the fraction carried), at the phase of the
  // schedule the first active frame met (the window may become active a few
  // frames after the loop started).
  std::vector<long> steps;
  for (size_t i = 1; i < times.size(); ++i) steps.push_back(times[i] - times[i - 1]);
  auto modelStep = [](long k) { return (long)(((k + 1) * 1092266ll) >> 16) - (long)((k * 1092266ll) >> 16); };
  bool found = false;
  for (long k0 = 0; k0 < 60 && !found; ++k0) {
    std::vector<long> model;
    for (size_t i = 0; i < steps.size(); ++i) model.push_back(modelStep(k0 + (long)i));
    found = model == steps;
  }
  EXPECT_TRUE(found) << ::testing::PrintToString(steps);
  // 60 frames of the schedule take 999 ms: the period is truncated.
  EXPECT_EQ(((60 * 1092266ll) >> 16), 999);
}

// The music of the start scene fades out over the timer service when the game
// jumps to a fade-and-jump scene: the loop goes on meanwhile, and about 1000 ms
// later the music has stopped at volume 0. The sound device is the loop base's,
// brought up through the hooks the program entry installs.
CHILD_ROLE(music_fade) {
  static TempCurrentDir folder;
  WriteFile("bgm/title.wav", game_test::LevelWav(9000, 44100));
  dsound::SetManualMixing(true);
  InstallSoundDeviceGuardHooks();
  SetGameSceneMaker([](CGameMain* owner, int id) -> CStageObject* {
    return id == 8 || id == 16 ? new game_test::RecordingScene(owner, id) : nullptr;
  });
  Script().onUpdate = [](CGameMain* game, int n) {
    CSoundObject& bgm = game->m_Bgm;
    if (game->m_pSceneController->GetCurrentSceneId() == 8) {
      if (n != 1) return;
      bool device = CDirectSoundManager::GetInstance()->Find(game->GetHWnd()) != nullptr;
      bool opened = bgm.Open("bgm\\title.wav");
      bgm.SetVolume(800);
      bool played = bgm.Play(0, 0.0);
      Note(std::string("music ") + (device ? "device " : "") + (opened ? "open " : "") + (played ? "play" : ""));
      Note("fade from " + std::to_string(timeGetTime()));
      game->Jump(22, 0, 0);
      return;
    }
    // The fade's last tick stops the sound with a short ramp that sleeps
    // holding the sound's lock: the volume is read only well before it, and
    // once the fade's timer is gone the scene sleeps past the ramp (a timed
    // wait, so the manual clock moves on) before it looks.
    static long from = -1;
    if (from < 0) from = timeGetTime();
    long t = timeGetTime();
    if (bgm.GetVolumeFadeTimer() != 0) {
      Note("at " + std::to_string(t) + " fading" + (t - from < 850 ? " " + std::to_string(bgm.GetVolume()) : ""));
      if (n == 200) game->Quit();
      return;
    }
    for (int i = 0; i < 40; ++i) Sleep(1);
    Note("at " + std::to_string(t) + " ended " + (bgm.IsPlay() ? "playing " : "stopped ") +
         std::to_string(bgm.GetVolume()));
    game->Quit();
  };
  return game_test::RunLoopAndReport(false);
}

TEST(GameLoop, TheFadeSceneFadesTheMusicOutOverTheTimerServiceAndItEndsStopped) {
  ChildProcess child("music_fade", {});
  ASSERT_TRUE(child.Started());
  Lines all = game_test::ReadAll(child);
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_NE(std::find(all.begin(), all.end(), "music device open play"), all.end());
  long from = -1;
  std::vector<int> volumes;  // read while fading
  std::vector<std::string> ended;
  long fadingUntil = -1, endedAt = -1;
  for (const std::string& l : all) {
    if (l.rfind("fade from ", 0) == 0) from = std::stol(l.substr(10));
    if (l.rfind("at ", 0) != 0) continue;
    long t = std::stol(l.substr(3));
    std::string rest = l.substr(l.find(' ', 3) + 1);
    if (rest.rfind("fading", 0) == 0) {
      fadingUntil = t;
      if (rest.size() > 7) volumes.push_back(std::stoi(rest.substr(7)));
    } else {
      endedAt = t;
      ended.push_back(rest);
    }
  }
  ASSERT_GE(from, 0);
  // While it fades the volume only falls, through values between 800 and 0.
  ASSERT_GE(volumes.size(), 10u);
  for (size_t i = 0; i + 1 < volumes.size(); ++i) EXPECT_LE(volumes[i + 1], volumes[i]) << i;
  EXPECT_LE(volumes.front(), 800);
  EXPECT_LT(volumes.back(), 400);
  EXPECT_GT(volumes.back(), 0);
  // Then it has stopped at 0, about 1000 ms after the fade scene started (a
  // frame after the jump): the fade's ticks come 10 ms after it and every 15.
  // The manual clock goes on while the timer thread runs its last tick, so a
  // slow timer thread (under ThreadSanitizer) is seen done a few frames later.
  EXPECT_EQ(ended, std::vector<std::string>{"ended stopped 0"});
  EXPECT_GE(fadingUntil - from, 990);
  EXPECT_GE(endedAt - from, 1000);
  EXPECT_LE(endedAt - from, 1100);
}

}  // namespace
