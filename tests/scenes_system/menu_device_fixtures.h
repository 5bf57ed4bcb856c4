// A game system on a real software device for the layout-driven menus of
// this library: the test's window and Direct3D device, the renderer front,
// a recording controller, a mouse the test moves and clicks, cfg\init.ini
// and small layout and picture fixtures in a temporary current folder.
// Pictures are solid cells, so a frame read back shows which cell of a
// button or gauge was drawn. PNG frames go to MENU_SCENE_PNG when set.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "d3d/d3d_device.h"
#include "d3d/renderer_facade.h"
#include "image/draw_support.h"
#include "image/image_d3d_fixture.h"
#include "platform/raster/png_writer.h"
#include "play_scene_fixtures.h"
#include "support/bmp_fixture.h"

namespace menu_device_test {

using play_scene_test::FakeMouse;

class MenuOnDevice : public ImageOnDevice {
 protected:
  void SetUp() override {
    ImageOnDevice::SetUp();
    SetSceneControllerMaker(&game_system_test::MakeRecordingController);
    SetSystemSceneMaker(&play_scene_test::MakeScene);
    play_scene_test::Made().clear();
    game_system_test::SceneJournal().clear();
    map.Bind(0, &mouse, 1);
    map.Bind(1, &mouse, 2);
    Write("cfg/init.ini", "WindowWidth\t800\nWindowHeight\t600\n");
  }
  void TearDown() override {
    system.reset();
    renderer.reset();
    SetSystemSceneMaker(nullptr);
    SetSceneControllerMaker(nullptr);
    play_scene_test::Made().clear();
    ImageOnDevice::TearDown();
  }
  static void Write(const std::string& path, const std::string& text) {
    const std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // A picture of cols x rows cells of w x h pixels, cell (c, r) filled with
  // colour(c, r) (0xRRGGBB), opaque.
  template <class Colour>
  static void Picture(const std::string& name, int cols, int rows, int w, int h, Colour colour) {
    BmpFixture b;
    b.width = cols * w;
    b.height = rows * h;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) b.pixels.push_back(colour(x / w, y / h));
    WriteFileBytes(name, b.Bytes());
  }
  // The game system with the device, the renderer and the input.
  void Make() {
    renderer = std::make_unique<CRendererFacade>();
    ASSERT_NE(renderer->GetDevice(), nullptr);
    system = std::make_unique<CGameSystem>();
    ASSERT_TRUE(system->IsReady());
    system->SetRenderer(renderer.get());
    system->SetMouse(&mouse);
    system->SetActionMap(&map);
  }
  // One update with the mouse at (x, y), button 1 pushed (click) or held.
  std::vector<std::string> Update(int x = -1, int y = -1, bool click = false, bool held = false) {
    mouse.x = x;
    mouse.y = y;
    mouse.pushed.clear();
    mouse.down.clear();
    if (click) mouse.pushed.insert(1), mouse.down.insert(1);
    if (held) mouse.down.insert(1);
    game_system_test::SceneJournal().clear();
    system->Update();
    mouse.pushed.clear();
    mouse.down.clear();
    return game_system_test::SceneJournal();
  }
  std::vector<std::string> RightClick() {
    mouse.pushed = {2};
    game_system_test::SceneJournal().clear();
    system->Update();
    mouse.pushed.clear();
    return game_system_test::SceneJournal();
  }
  // Draws the scenes into the back buffer and reads it back.
  std::vector<uint32_t> DrawFrame(UINT* w, UINT* h) {
    CD3DDevice* device = renderer->GetDevice();
    device->BeginScene();
    renderer->Clear(0xff000000u);
    system->Draw();
    device->EndScene();
    return ReadBackBuffer(device, w, h);
  }
  void SavePng(const std::string& name, const std::vector<uint32_t>& px, UINT w, UINT h) {
    const char* folder = std::getenv("MENU_SCENE_PNG");
    if (!folder) return;
    raster::WritePng(std::string(folder) + "/" + name + ".png", px.data(), int(w), int(h), int(w) * 4, false);
  }
  static int Count(const std::vector<std::string>& lines, const std::string& line) {
    return int(std::count(lines.begin(), lines.end(), line));
  }

  // A picture w x h with pixel(x, y) (0xRRGGBB).
  template <class Pixel>
  static void PixelPicture(const std::string& name, int w, int h, Pixel pixel) {
    BmpFixture b;
    b.width = w;
    b.height = h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.pixels.push_back(pixel(x, y));
    WriteFileBytes(name, b.Bytes());
  }

  std::unique_ptr<CRendererFacade> renderer;
  std::unique_ptr<CGameSystem> system;
  FakeMouse mouse;
  CInputActionMap map;
};

}  // namespace menu_device_test
