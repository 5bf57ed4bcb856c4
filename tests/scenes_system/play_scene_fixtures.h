// A game system in a temporary game folder (the scripting tests' fixture:
// recording controller, journal, own user folder) whose factory makes the
// real scenes of this library through CreateSystemMenuScene; kinds not built here
// are journalling stand-ins. The Normal scene's sandbox records its sounds.
// Input is a mouse and an application of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/app_base.h"
#include "app/input_action_map.h"
#include "app/mouse.h"
#include "scenes/system/normal_scene.h"
#include "scenes/system/system_scenes.h"
#include "scripting/game_system_fixtures.h"
#include "scripting/sandbox_fixtures.h"

namespace play_scene_test {

using namespace game_system_test;

// A mouse whose position and buttons the test sets (buttons 1 left, 2 right).
class FakeMouse : public CMouse {
 public:
  bool Update() override { return true; }
  bool IsDown(int b) override { return down.count(b) != 0; }
  bool IsPushed(int b) override { return pushed.count(b) != 0; }
  bool IsReleased(int) override { return false; }
  bool GetPosition(POINT* p) override {
    if (p) *p = POINT{x, y};
    return true;
  }
  bool GetPosition(int* px, int* py) override {
    if (px) *px = x;
    if (py) *py = y;
    return true;
  }
  bool IsLeftDown() override { return IsDown(1); }
  bool IsRightDown() override { return IsDown(2); }
  bool IsMiddleDown() override { return false; }
  bool IsLeftPushed() override { return IsPushed(1); }
  bool IsRightPushed() override { return IsPushed(2); }
  bool IsMiddlePushed() override { return false; }
  bool IsLeftReleased() override { return false; }
  bool IsRightReleased() override { return false; }
  bool IsMiddleReleased() override { return false; }
  bool IsLocked() override { return false; }
  bool IsAvailable() override { return true; }
  bool IsGuard() override { return false; }

  int x = -1, y = -1;
  std::set<int> down, pushed;
};

// Counts the quit requests.
class FakeApp : public IApp {
 public:
  void Main() override {}
  bool Run() override { return true; }
  void Close() override {}
  void Quit() override { ++quits; }
  bool IsAlive() override { return true; }
  void RequestStop() override {}
  CWindowBase* GetWindow() override { return nullptr; }
  HWND GetHWnd() override { return nullptr; }
  CTimerThread* GetTimerThread() override { return nullptr; }

  int quits = 0;
};

class CRecordingNormalScene : public CNormalScene {
 protected:
  std::unique_ptr<CScriptSandbox> CreateSandbox() override { return std::make_unique<CRecordingSandbox>(); }
};

// The last scene made of each kind.
inline std::map<int, CSystemSceneBase*>& Made() {
  static std::map<int, CSystemSceneBase*> made;
  return made;
}

inline CSystemSceneBase* MakeScene(CGameSystem* system, int kind) {
  CSystemSceneBase* scene = nullptr;
  if (kind == kSceneNormal) {
    auto* normal = new CRecordingNormalScene;
    normal->SetScript(system->GetCurrentScriptFile(), system->GetCurrentFunction());
    scene = normal;
  } else {
    scene = CreateSystemMenuScene(system, kind);
  }
  if (!scene && kind != kSceneClearJumpInit && kind != kSceneClearJumpTitle) scene = new CStandInScene(kind);
  if (scene) Made()[kind] = scene;
  return scene;
}

class PlaySceneTest : public GameSystemTest {
 protected:
  void SetUp() override {
    GameSystemTest::SetUp();
    SetSystemSceneMaker(&MakeScene);
    Made().clear();
    map.Bind(0, &mouse, 1);
    map.Bind(1, &mouse, 2);
  }
  void TearDown() override {
    GameSystemTest::TearDown();
    Made().clear();
  }
  // The game system with the test's devices (and so with script players).
  void MakeWithDevices(const char* settings = kSettings) {
    Make(settings);
    system->SetApp(&app);
    system->SetMouse(&mouse);
    system->SetActionMap(&map);
  }
  // One frame with the buttons pushed in it.
  std::vector<std::string> FrameWith(std::set<int> pushed) {
    mouse.pushed = std::move(pushed);
    std::vector<std::string> j = Frame();
    mouse.pushed.clear();
    if (clock) clock->AdvanceMs(16);
    return j;
  }
  template <class T>
  T* Scene(int kind) {
    auto it = Made().find(kind);
    return it == Made().end() ? nullptr : dynamic_cast<T*>(it->second);
  }

  FakeMouse mouse;
  CInputActionMap map;
  FakeApp app;
};

}  // namespace play_scene_test
