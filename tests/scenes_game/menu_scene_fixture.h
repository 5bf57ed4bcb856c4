// The menu scenes' fixture: a window on the test thread with the game main
// object built on it (its renderer front owns the window's Direct3D device),
// the game's scene factory behind a scene controller with the transition
// factory, and frames run one at a time the way the main loop runs them:
// messages pumped, keyboard and mouse sampled, the controller updated, then
// drawn between BeginScene and EndScene. Input travels as desktop input
// (win32::test), so the scenes read it through the game's own action map.
// Pictures are written into the temporary current folder as the game names
// them; the user data folder is a temporary one.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/scene_controller.h"
#include "app/stage_effects.h"
#include "game/game_main.h"
#include "scenes/game_scene_factory.h"
#include "game/game_test_hooks.h"
#include "scenes/game/menu_scene_factory.h"
#include "image/image_d3d_fixture.h"
#include "image/draw_support.h"
#include "platform/raster/png_writer.h"
#include "platform/win32/input.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/user_test.h"
#include "transition/stage_effect_provider.h"
#include "transition/transition_factory.h"

// The menu scenes the factory made, by id (the last of each), so a test can
// reach the scene it runs.
inline std::map<int, CStageObject*>& MadeScenes() {
  static std::map<int, CStageObject*> made;
  return made;
}
inline CStageObject* RememberMenuScene(CGameMain* owner, int id) {
  CStageObject* scene = CreateMenuScene(owner, id);
  if (scene) MadeScenes()[id] = scene;
  return scene;
}

class MenuSceneTest : public ImageOnDevice {
 protected:
  void SetUp() override {
    ImageOnDevice::SetUp();
    win32::test::ResetInput();
    SetStageEffectProvider(&m_Effects);
    MadeScenes().clear();
    SetGameSceneMaker(&RememberMenuScene);
    m_pGame = new CGameMain;
    m_pFactory = new CGameSceneFactory(m_pGame);
    m_pController = new CSceneController;
    m_pController->SetSceneFactory(m_pFactory);
    m_pController->SetTransitionFactory(&m_Transitions);
    m_pGame->m_pSceneController = m_pController;
    // The system data's defaults (no saved settings in the fresh folder).
    m_pGame->m_SystemData.ResetSettings();
  }
  void TearDown() override {
    m_pGame->m_pSceneController = nullptr;
    m_pController->Clear();
    m_pController->Update();
    delete m_pController;  // its stage gives the last scenes back to the factory
    delete m_pFactory;
    delete m_pGame;
    SetStageEffectProvider(nullptr);
    SetGameSceneMaker(nullptr);
    MadeScenes().clear();
    win32::test::ResetInput();
    ImageOnDevice::TearDown();
  }

  // The scene of the current id as T (null when it is not one).
  template <class T>
  T* CurrentAs() {
    auto it = MadeScenes().find(m_pController->GetCurrentSceneId());
    return it == MadeScenes().end() ? nullptr : dynamic_cast<T*>(it->second);
  }

  // Starts the scene of the id at once (no transition).
  void Enter(int id) {
    m_pController->Jump(id);
    m_pController->StartTransition(0, 0);
    Frame();
  }

  void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }

  // One frame of the main loop.
  void Frame() {
    Pump();
    m_pGame->m_Keyboard.Update();
    m_pGame->m_Mouse.Update();
    m_pController->Update();
    CRendererFacade& r = m_pGame->m_Renderer;
    if (r.BeginScene()) {
      r.Clear(0xFF000000u);
      m_pController->Draw();
      r.EndScene();
    }
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until the controller's current scene is id and no transition
  // runs (at most limit); false when it never came.
  bool FramesUntilScene(int id, int limit = 400) {
    for (int i = 0; i < limit; ++i) {
      if (m_pController->GetCurrentSceneId() == id && !m_pGame->IsInTransition()) return true;
      Frame();
    }
    return false;
  }

  // Desktop input, pumped until the window's state shows it.
  void MoveMouse(int x, int y) {
    win32::test::InjectMouseMove(Hwnd(), x, y);
    for (int i = 0; i < 2000; ++i) {
      Pump();
      int mx = 0, my = 0;
      m_pGame->m_Mouse.GetPosition(&mx, &my);
      if (mx == x && my == y) return;
      Sleep(1);
    }
    ADD_FAILURE() << "the mouse never reached (" << x << ", " << y << ")";
  }
  void Button(bool down) {
    win32::test::InjectMouseButton(Hwnd(), 1, down);
    for (int i = 0; i < 200; ++i) {
      Pump();
      Sleep(1);
      if (((GetAsyncKeyState(0x01) & 0x8000) != 0) == down) break;
    }
    Pump();
  }
  // A click at (x, y): the press is seen in one frame, the release in the next.
  void Click(int x, int y) {
    MoveMouse(x, y);
    Frame();
    Button(true);
    Frame();
    Button(false);
    Frame();
  }
  void Key(int key, bool down) {
    win32::test::InjectKey(Hwnd(), key, down);
    for (int i = 0; i < 2000; ++i) {
      Pump();
      if (((GetAsyncKeyState(key) & 0x8000) != 0) == down) return;
      Sleep(1);
    }
    ADD_FAILURE() << "key " << key << " never reached " << down;
  }
  void Press(int key) {
    Key(key, true);
    Frame();
    Key(key, false);
    Frame();
  }

  // A picture of cols x rows cells of w x h, each cell one opaque colour:
  // colour(col, row).
  template <class Colour>
  void WriteSheet(const std::string& name, int cols, int rows, int w, int h, Colour colour) {
    BmpFixture b;
    b.width = cols * w;
    b.height = rows * h;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) b.pixels.push_back(colour(x / w, y / h));
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    WriteFileBytes(name, b.Bytes());
  }
  void WritePlain(const std::string& name, int w, int h, uint32_t rgb) {
    WriteSheet(name, 1, 1, w, h, [rgb](int, int) { return rgb; });
  }

  std::vector<uint32_t> BackBuffer() {
    UINT w = 0, h = 0;
    CD3DDevice* device = m_pGame->m_Renderer.GetDevice();
    return device ? ReadBackBuffer(device, &w, &h) : std::vector<uint32_t>();
  }
  static uint32_t At(const std::vector<uint32_t>& px, int x, int y) {
    return px.empty() ? 0 : px[size_t(y) * 800 + size_t(x)] & 0xFFFFFFu;
  }
  // Writes the back buffer where SCENES_GAME_PNG says (a folder), if set.
  void SavePng(const std::string& name) {
    const char* folder = std::getenv("SCENES_GAME_PNG");
    if (!folder) return;
    std::vector<uint32_t> px = BackBuffer();
    if (px.empty()) return;
    raster::WritePng(std::string(folder) + "/" + name + ".png", px.data(), 800, 600, 800 * 4, false);
  }

  CTransitionEffectProvider m_Effects;
  CTransitionFactory m_Transitions;
  CSceneController* m_pController = nullptr;
  CGameMain* m_pGame = nullptr;
  CGameSceneFactory* m_pFactory = nullptr;
};
