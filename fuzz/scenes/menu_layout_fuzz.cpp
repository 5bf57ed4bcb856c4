// Feeds arbitrary text as the layout files of the menu scenes. First the
// section reader alone, reading every section as a button and as a frame
// grid; then each layout-driven scene (configuration, gallery and viewer,
// replay, music room, save and load) made by the game system's maker with
// the text as its "cfg\<scene>.ini" and as the confirmation box's layout
// (pictures named "btn.bmp" exist),
// started, run for a few frames and ended on a window's software device
// (not drawn: the rasterizer is slow in this build, and drawing reads no
// layout). Properties: a section reader that ended stays ended with empty
// fields; a frame count is 0..kMaxFrames.
#include <stdlib.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/input_action_map.h"
#include "app/keyboard.h"
#include "app/mouse.h"
#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "d3d/renderer_facade.h"
#include "foundation/text_reader.h"
#include "image/d3d_texture.h"
#include "platform/raster/thread_pool.h"
#include "scenes/system/menu_layout.h"
#include "scenes/system/system_scenes.h"
#include "scripting/game_system.h"
#include "scripting/system_scene_factory.h"
#include "support/bmp_fixture.h"
#include "support/fuzz_input.h"
#include "support/window_app.h"

namespace {

// The layout files of the scenes below and of their confirmation box.
const char* const kLayouts[] = {"cfg/ConfigScene.ini",   "cfg/CgViewScene.ini",   "cfg/CgViewSceneInner.ini",
                                "cfg/PlayViewScene.ini", "cfg/SoundViewScene.ini", "cfg/DataScene.ini",
                                "cfg/MessageBox.ini"};
const int kKinds[] = {kSceneConfig, kSceneCgView, kSceneCgViewInner, kScenePlayView, kSceneSoundView, kSceneSave,
                      kSceneLoad};
constexpr int kFrames = 3;

struct Game {
  WindowOnlyApp app;
  std::unique_ptr<CRendererFacade> renderer;
  CKeyboard keyboard;
  CMouse mouse;
  CInputActionMap map;
  std::unique_ptr<CGameSystem> system;
};
Game* g_Game = nullptr;

void ReadSections(const uint8_t* data, size_t size) {
  CTextReader reader;
  if (!reader.LoadFromMemory(data, uint32_t(size))) return;
  std::string fields[2];
  int which = 0;
  while (reader.ReadFields(2, fields)) {
    if (fields[0].empty() || fields[0][0] != '#') continue;
    CMenuSectionReader section(reader);
    if (which++ % 2 == 0) {
      MenuButtonLayout button;
      button.Read(section);
    } else {
      MenuFrameLayout frame;
      frame.Read(section);
      const int count = MenuFrameCount(frame.backCols, frame.backRows);
      if (count < 0 || count > kMaxFrames) __builtin_trap();
    }
    if (!section.IsEnded()) section.SkipRest();
    if (section.Next() || !section.Text(0).empty() || !section.Text(1).empty()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceLog();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string dir = fuzz::EnterTempFolder("menu-fuzz");
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  std::filesystem::create_directory("cfg");
  const uint8_t settings[] = "SaveSmallImageSizeW\t80\nSaveSmallImageSizeH\t60\n";
  fuzz::WriteFile("cfg/init.ini", settings, sizeof settings - 1);
  // The one picture the seed layouts name: a grid of 5 x 4 cells of 40 x 20.
  BmpFixture bmp;
  bmp.width = 200;
  bmp.height = 80;
  for (int i = 0; i < bmp.width * bmp.height; ++i) bmp.pixels.push_back(uint32_t(i * 2654435761u) & 0xFFFFFFu);
  WriteFileBytes("btn.bmp", bmp.Bytes());
  // The rasterizer's pool before the exit handler, so the devices go first.
  raster::ParallelFor(2, [](int) {});
  g_Game = new Game;
  if (!OpenWindowApp(&g_Game->app, "MenuFuzz", "menu fuzz")) __builtin_trap();
  InstallD3DTextureFactory();
  g_Game->renderer = std::make_unique<CRendererFacade>();
  if (!g_Game->renderer->GetDevice()) __builtin_trap();
  g_Game->map.Bind(0, &g_Game->mouse, 1);
  g_Game->map.Bind(1, &g_Game->mouse, 2);
  g_Game->system = std::make_unique<CGameSystem>();
  CGameSystem* system = g_Game->system.get();
  if (!system->IsReady()) __builtin_trap();
  system->SetApp(&g_Game->app);
  system->SetRenderer(g_Game->renderer.get());
  system->SetKeyboard(&g_Game->keyboard);
  system->SetMouse(&g_Game->mouse);
  system->SetActionMap(&g_Game->map);
  std::atexit([] {
    g_Game->system.reset();
    g_Game->renderer.reset();
    CDirect3D8Manager::Destroy(g_Game->app.GetHWnd());
    UnregisterThreadApp(&g_Game->app);
    g_Game->app.m_Window.Destroy();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  ReadSections(data, size);
  for (const char* layout : kLayouts) fuzz::WriteFile(layout, data, size);
  CGameSystem* system = g_Game->system.get();
  for (int kind : kKinds) {
    std::unique_ptr<CSystemSceneBase> scene(CreateSystemMenuScene(system, kind));
    if (!scene) __builtin_trap();
    scene->SetGameSystem(system);
    scene->Start();
    for (int frame = 0; frame < kFrames; ++frame) {
      g_Game->keyboard.Update();
      g_Game->mouse.Update();
      scene->Update();
    }
    scene->End();
  }
  return 0;
}
