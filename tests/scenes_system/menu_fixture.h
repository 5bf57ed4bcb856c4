// The menu scenes on a real device: a window and its Direct3D device on the
// test thread, a game system with the game's mouse, keyboard and action map
// bindings, a controller that journals every command, the menu-scene maker
// (the last scene it made is kept for the test), the manual clock advanced
// 16 ms a frame, and layout and picture fixtures written into the current
// (temporary) folder. Mouse input is injected as the desktop sends it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/input_action_map.h"
#include "app/keyboard.h"
#include "app/mouse.h"
#include "app/scene_controller.h"
#include "d3d/renderer_facade.h"
#include "image/d3d_surface.h"
#include "image/image_d3d_fixture.h"
#include "platform/raster/png_writer.h"
#include "platform/win32/clock.h"
#include "platform/win32/input.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/user_test.h"
#include "scenes/system/system_scenes.h"
#include "scripting/game_system.h"
#include "scripting/game_system_test_hooks.h"
#include "scripting/system_scene_factory.h"
#include "support/bmp_fixture.h"

namespace menu_test {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> lines;
  return lines;
}

class CJournalController : public CSceneController {
 public:
  void Jump(int id) override { Pass("Jump " + std::to_string(id)), CSceneController::Jump(id); }
  void Call(int id) override { Pass("Call " + std::to_string(id)), CSceneController::Call(id); }
  void CallKeep(int id) override { Pass("CallKeep " + std::to_string(id)), CSceneController::CallKeep(id); }
  void Return() override { Pass("Return"), CSceneController::Return(); }
  void CallSequence(int count, const int* ids) override {
    std::string line = "CallSequence";
    for (int i = 0; i < count; ++i) line += " " + std::to_string(ids[i]);
    Pass(line);
    CSceneController::CallSequence(count, ids);
  }
  void StartTransition(int t, int f) override {
    Pass("StartTransition " + std::to_string(t) + " " + std::to_string(f));
    CSceneController::StartTransition(t, f);
  }
  void ClearCommands() override { Pass("ClearCommands"), CSceneController::ClearCommands(); }

 private:
  static void Pass(const std::string& line) { Journal().push_back(line); }
};

inline CSceneController* MakeJournalController() { return new CJournalController; }

inline CSystemSceneBase*& LastScene() {
  static CSystemSceneBase* scene = nullptr;
  return scene;
}
inline CSystemSceneBase* MakeAndKeep(CGameSystem* system, int kind) {
  CSystemSceneBase* scene = CreateSystemMenuScene(system, kind);
  if (scene) LastScene() = scene;
  return scene;
}

// The application of the game system: counts Quit.
class QuitCountingApp : public WindowOnlyApp {
 public:
  void Quit() override { ++quits; }
  int quits = 0;
};

// A picture of cols x rows cells, each filled with its colour (row by row).
inline void WriteCells(const std::string& path, int cellW, int cellH, int cols, int rows,
                       const std::vector<uint32_t>& colours) {
  BmpFixture bmp;
  bmp.width = cellW * cols;
  bmp.height = cellH * rows;
  bmp.pixels.resize(size_t(bmp.width) * bmp.height);
  for (int y = 0; y < bmp.height; ++y)
    for (int x = 0; x < bmp.width; ++x) {
      const size_t cell = size_t(y / cellH) * cols + size_t(x / cellW);
      bmp.pixels[size_t(y) * bmp.width + x] = cell < colours.size() ? colours[cell] : 0x808080u;
    }
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  WriteFileBytes(path, bmp.Bytes());
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A button section: image, place, a grid of 5 x 1 cells in state order, and
// optionally a tip block.
inline std::string ButtonSection(const std::string& name, const std::string& file, int x, int y,
                                 const std::string& tip = "", int tipX = 0, int tipY = 0, int kind = 0) {
  std::string s = name + "\n" + file + "\n" + std::to_string(x) + "," + std::to_string(y) + "\n5,1\n";
  for (int c = 0; c < 5; ++c) s += std::to_string(c) + ",0\n";
  if (!tip.empty())
    s += tip + "\n" + std::to_string(tipX) + "," + std::to_string(tipY) + "\n0,0\n0,0\n" + std::to_string(kind) + "\n";
  return s + "##\n";
}

// Button look colours: normal, over, held, held and over, disabled.
const std::vector<uint32_t> kLooks = {0xC00000u, 0x00C000u, 0x0000C0u, 0x00C0C0u, 0x404040u};

class MenuTest : public ImageOnDevice {
 protected:
  void SetUp() override {
    ImageOnDevice::SetUp();
    // The device measures the processor in real time when it is made: before the manual clock.
    renderer = std::make_unique<CRendererFacade>();
    clock = std::make_unique<win32::ManualClock>(1000);
    win32::test::ResetInput();
    SetSceneControllerMaker(&MakeJournalController);
    SetSystemSceneMaker(&MakeAndKeep);
    Journal().clear();
    LastScene() = nullptr;
    WriteText("cfg/init.ini", "SaveSmallImageSizeW\t80\nSaveSmallImageSizeH\t60\n");
    WriteCells("btn.bmp", 40, 20, 5, 1, kLooks);
  }
  void TearDown() override {
    // The script players' loader threads sleep on the process clock: the
    // real clock back first, so they can be stopped.
    clock.reset();
    system.reset();
    delete map;
    delete mouse;
    delete keyboard;
    SetSystemSceneMaker(nullptr);
    SetSceneControllerMaker(nullptr);
    renderer.reset();
    ImageOnDevice::TearDown();
  }
  // The game system with its devices; the tables of cfg are read now.
  void Make() {
    ASSERT_NE(renderer->GetDevice(), nullptr);
    keyboard = new CKeyboard;
    mouse = new CMouse;
    map = new CInputActionMap;
    map->Bind(0, mouse, 1);
    map->Bind(1, mouse, 2);
    map->Bind(1, keyboard, VK_ESCAPE);
    system = std::make_unique<CGameSystem>();
    ASSERT_TRUE(system->IsReady());
    system->SetApp(&app);
    system->SetRenderer(renderer.get());
    system->SetKeyboard(keyboard);
    system->SetMouse(mouse);
    system->SetActionMap(map);
  }
  // Opens the menu kind and runs frames until its transition is over.
  template <class Scene>
  Scene* Open(int kind) {
    system->JumpSystemScene(kind, 0, 0);
    for (int i = 0; i < 3; ++i) Frame();
    return dynamic_cast<Scene*>(LastScene());
  }
  void Pump() {
    MSG m;
    for (int round = 0; round < 3; ++round)
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
  }
  // One frame: the desktop's input, the devices, the game system's update.
  void Frame() {
    Pump();
    keyboard->Update();
    mouse->Update();
    system->Update();
    clock->AdvanceMs(16);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void MoveTo(int x, int y) {
    win32::test::InjectMouseMove(Hwnd(), x, y);
    Frame();
  }
  // A left (1) or right (2) click at the place: down in one frame, up in the next.
  void Click(int x, int y, int button = 1) {
    win32::test::InjectMouseMove(Hwnd(), x, y);
    win32::test::InjectMouseButton(Hwnd(), button, true);
    Frame();
    win32::test::InjectMouseButton(Hwnd(), button, false);
    Frame();
  }
  // Lines of the journal since the last call.
  std::vector<std::string> Taken() {
    std::vector<std::string> r = Journal();
    Journal().clear();
    return r;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }
  // Draws the stack into the back buffer and reads it (ARGB, w x h).
  std::vector<uint32_t> Render(UINT* w, UINT* h) {
    CD3DDevice* device = renderer->GetDevice();
    device->BeginScene();
    device->ClearTarget(0xff000000u);
    system->Draw();
    device->EndScene();
    CD3DSurface target;
    target.Attach(device->GetBackBuffer());
    return d3d8::ReadSurfaceArgb(target.GetD3DSurface(), w, h);
  }
  // Writes the frame as PNG into the folder MENU_SCENE_PNG names.
  static void WritePng(const std::string& name, const std::vector<uint32_t>& argb, UINT w, UINT h) {
    const char* dir = std::getenv("MENU_SCENE_PNG");
    if (!dir) return;
    std::filesystem::create_directories(dir);
    raster::WritePng(std::string(dir) + "/" + name, argb.data(), int(w), int(h), int(w) * 4, false);
  }
  // The game system and its devices gone (the manual clock stays).
  void Unmake() {
    std::unique_ptr<win32::ManualClock> keep = std::move(clock);
    keep.reset();
    system.reset();
    delete map;
    delete mouse;
    delete keyboard;
    map = nullptr;
    mouse = nullptr;
    keyboard = nullptr;
    clock = std::make_unique<win32::ManualClock>(1000);
  }
  CSystemData& Data() { return system->GetSystemData(); }

  std::unique_ptr<win32::ManualClock> clock;
  QuitCountingApp app;
  std::unique_ptr<CRendererFacade> renderer;
  CKeyboard* keyboard = nullptr;
  CMouse* mouse = nullptr;
  CInputActionMap* map = nullptr;
  std::unique_ptr<CGameSystem> system;
};

}  // namespace menu_test
