// The frame dumper at back buffers larger than 800 x 600: the written
// 800 x 600 frame is the whole back buffer scaled, not its top-left corner.
#include <gtest/gtest.h>

#include <filesystem>

#include "d3d/reset_notify_registry.h"
#include "foundation/thread_registry.h"
#include "menu_scene_fixture.h"
#include "platform/win32/window.h"
#include "scenes/game/developer_scenes.h"
#include "support/script_fixtures.h"

namespace {

// A 24-bit bottom-up BMP's pixel (x, y) as 0xRRGGBB.
uint32_t BmpPixel(const std::vector<uint8_t>& b, int width, int height, int x, int y) {
  const size_t offset = size_t(b[10]) | size_t(b[11]) << 8 | size_t(b[12]) << 16 | size_t(b[13]) << 24;
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  const size_t at = offset + size_t(height - 1 - y) * stride + size_t(x) * 3;
  return uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 1]) << 8 | uint32_t(b[at]);
}

class FrameDumperSizeTest : public MenuSceneTest {
 protected:
  void SetUp() override {
    MenuSceneTest::SetUp();
    m_pGameFolder.reset(new GameFolder);
  }
  void TearDown() override {
    MenuSceneTest::TearDown();
    m_pGameFolder.reset();
  }
  std::unique_ptr<GameFolder> m_pGameFolder;
};

TEST_F(FrameDumperSizeTest, ALargerBackBufferIsWrittenWholeAndScaled) {
  const struct {
    UINT width, height;
  } sizes[] = {{1024, 768}, {1000, 750}};
  const uint32_t kQuarter[2][2] = {{0xC00000u, 0x0000C0u}, {0x00C000u, 0xC0C000u}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    // A background of four quarters filling the back buffer.
    WriteSheet("bg.bmp", 2, 2, int(size.width / 2), int(size.height / 2),
               [&](int col, int row) { return kQuarter[row][col]; });
    ASSERT_EQ(WriteScriptFile(*m_pGameFolder, "script.txt",
                              "1 nop\n10 bg_image s0=\"bg.bmp\"\n11 transition a0=0\n12 wait a0=100000\n"),
              "");
    // The window's client area at the size, and the device reset to it (its
    // resources told, as a mode change does).
    const HWND window = GetCurrentThreadHWnd();
    RECT outer{}, inner{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    MoveWindow(window, 0, 0, int(size.width) + (outer.right - outer.left) - inner.right,
               int(size.height) + (outer.bottom - outer.top) - inner.bottom, FALSE);
    Pump();
    CD3DDevice* device = m_pGame->m_Renderer.GetDevice();
    NotifyDeviceLost(window);
    ASSERT_TRUE(device->ResetDevice(0, 0, 0));
    NotifyDeviceReset(window);
    UINT w = 0, h = 0;
    device->GetBackBufferSize(&w, &h);
    ASSERT_EQ(w, size.width);
    ASSERT_EQ(h, size.height);
    Enter(2);
    CScriptTestScene* dumper = CurrentAs<CScriptTestScene>();
    ASSERT_NE(dumper, nullptr);
    Frames(4);
    char name[32];
    std::snprintf(name, sizeof name, "BMP/%010d.bmp", dumper->GetFrameCount() - 1);
    const std::vector<uint8_t> file = ReadFileBytes(name);
    std::filesystem::remove_all("BMP");
    ASSERT_GE(file.size(), 54u + 800u * 600u * 3u);
    // Each quarter of the written frame is a quarter of the back buffer.
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 2; ++col)
        for (int dx : {20, 380})
          for (int dy : {20, 280})
            EXPECT_EQ(BmpPixel(file, 800, 600, col * 400 + dx, row * 300 + dy), kQuarter[row][col])
                << col << "," << row << " at " << dx << "," << dy;
    m_pController->Clear();
    m_pController->Update();
  }
}

}  // namespace
