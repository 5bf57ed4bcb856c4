// A small picture made with every family: a filled background, a stretched
// badge with a round alpha edge, a translucent panel blended over both and a
// colour-only fill that keeps the panel's shape. Probed at named points and
// written as PNG (PIXEL_BLEND_PNG says where) for a developer to look at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/cpu_info.h"
#include "pixel/blend/blt_fill.h"
#include "pixel/core/alpha_mul_table.h"
#include "pixel_copy/test_image.h"
#include "platform/raster/png_writer.h"

namespace {

uint32_t Red(uint32_t v) { return (v >> 16) & 0xFF; }
uint32_t Green(uint32_t v) { return (v >> 8) & 0xFF; }
uint32_t Blue(uint32_t v) { return v & 0xFF; }

TEST(Picture, EveryFamilyInOneFrame) {
  BuildPixelTables();
  CTestImage frame(320, 240, 22, false, 0);
  // Background: a dark blue fill, the lower third green.
  const uint32_t sky = 0xFF203070, ground = 0xFF208030;
  BlitParams p;
  p.dstBits = frame.GetBits();
  p.srcBits = reinterpret_cast<const BYTE*>(&sky);
  p.dstFormat = 22;
  p.srcFormat = 21;
  p.dstWidth = p.srcWidth = 320;
  p.dstHeight = p.srcHeight = 240;
  p.dstPitch = frame.m_Pitch;
  p.srcRect = p.clipRect = {0, 0, 320, 240};
  ASSERT_TRUE(BltFill(p));
  p.srcBits = reinterpret_cast<const BYTE*>(&ground);
  p.dstY = 160;
  p.srcRect = p.clipRect = {0, 160, 320, 240};
  ASSERT_TRUE(BltFill(p));

  // A 16 x 16 badge: a red-to-yellow gradient inside a disc, transparent outside.
  CTestImage badge(16, 16, 21, false, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int dx = 2 * x - 15, dy = 2 * y - 15;
      const bool in = dx * dx + dy * dy <= 15 * 15;
      badge.SetPixel(x, y, (in ? 0xFF000000u : 0u) | 0xFF0000u | uint32_t(x * 16) << 8);
    }
  ASSERT_TRUE(frame.StretchBlt(&badge, RECT{20, 20, 148, 148}, RECT{0, 0, 16, 16}));

  // A white panel at 50 % over the badge's right half and the ground.
  CTestImage panel(160, 120, 22, false, 0);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) panel.SetPixel(x, y, 0x00FFFFFF);
  ASSERT_TRUE(frame.BlendImage(&panel, 100, 100, 128));

  // A colour-only fill of an A8R8G8B8 text-like block keeps its alpha: the
  // block's coverage is a stripe pattern, its colour set afterwards.
  CTestImage text(100, 20, 21, false, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x) text.SetPixel(x, y, ((x / 5) % 2 ? 0xFF000000u : 0u));
  const uint32_t ink = 0xFFFFE000;
  BlitParams q = text.MakeBlitParams(&text, 0, 0, {0, 0, 100, 20}, {0, 0, 100, 20}, 255, 0);
  q.srcBits = reinterpret_cast<const BYTE*>(&ink);
  q.srcFormat = 21;
  q.srcPitch = 0;
  q.srcAlpha = nullptr;
  ASSERT_TRUE(BltFillColor(q));
  ASSERT_TRUE(frame.BlendImage(&text, 190, 30, 255));

  auto at = [&](int x, int y) { return frame.Pixel(x, y); };
  EXPECT_EQ(at(5, 5), 0x00203070u);                                 // sky
  EXPECT_EQ(at(5, 230), 0x00208030u);                               // ground
  EXPECT_EQ(at(22, 22), 0x00203070u);                               // the badge's transparent corner
  EXPECT_EQ(Red(at(84, 84)), 0xFFu);                                // the badge's middle
  EXPECT_GT(Green(at(140, 84)), Green(at(30, 84)));                 // its gradient runs to the right
  // The panel over the ground and over the sky: half of each, within the
  // rounding of the same-format rectangle routine.
  EXPECT_NEAR(int(Green(at(200, 200))), (0x80 + 0xFF) / 2, 1);
  EXPECT_NEAR(int(Blue(at(150, 110))), (0x70 + 0xFF) / 2, 1);
  EXPECT_EQ(at(300, 200), 0x00208030u);  // right of the panel
  EXPECT_EQ(at(197, 35), 0x00FFE000u);                              // an inked stripe
  EXPECT_EQ(at(192, 35), 0x00203070u);                              // a clear stripe

  std::string path = ::testing::TempDir() + "pixel_blend_picture.png";
  if (const char* want = std::getenv("PIXEL_BLEND_PNG")) path = want;
  std::vector<uint32_t> px(size_t(320) * 240);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) px[size_t(y) * 320 + x] = at(x, y) | 0xFF000000u;
  EXPECT_TRUE(raster::WritePng(path, px.data(), 320, 240, 320 * 4, false));
}

}  // namespace
