// A picture of the software dissolves and pixelations: a striped scene half
// dissolved in random blocks into a dark frame, an ordered fade of it, and
// its rows and columns torn into runs. Probed at named points and written as
// PNG (PIXEL_FADE_PNG says where) for a developer to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/pair_random.h"
#include "pixel/fade/random_block_fade.h"
#include "pixel/runs/run_pixelate.h"
#include "pixel_copy/test_image.h"
#include "platform/raster/png_writer.h"

namespace {

// A 160 x 120 scene: a sky gradient, a sun disc, green hills, vertical posts.
uint32_t Scene(int x, int y) {
  const int dx = x - 110, dy = y - 35;
  if (dx * dx + dy * dy < 18 * 18) return 0xFFFFD040;
  if (y > 80 + (x % 40 < 20 ? x % 20 : 20 - x % 20) / 2) return (x % 24 < 4) ? 0xFF604020 : 0xFF30A040;
  return 0xFF000000u | uint32_t(60 + y) << 16 | uint32_t(90 + y) << 8 | 220;
}

TEST(FadePicture, DissolveAndPixelationsInOneFrame) {
  BuildPixelTables();
  CTestImage scene(160, 120, 22, false, 0), frame(320, 240, 22, false, 0);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) scene.SetPixel(x, y, Scene(x, y) & 0x00FFFFFF);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) frame.SetPixel(x, y, 0x00101018);
  CPairRandom<RandomBlockFadeFamily, FmtX8R8G8B8, FmtX8R8G8B8>::Get().Seed(1);
  CPairRandom<RunPixelateRowsFamily, FmtX8R8G8B8, FmtX8R8G8B8>::Get().Seed(2);
  CPairRandom<RunPixelateColumnsFamily, FmtX8R8G8B8, FmtX8R8G8B8>::Get().Seed(3);
  // Top left: random blocks at the middle level; top right: pattern B at the
  // middle level; bottom: rows and columns torn at level 960.
  ASSERT_TRUE(frame.RandomBlockFadeBlt(BlitTag{}, &scene, 0, 0, 255, 512));
  ASSERT_TRUE(frame.DitherFadeBltB(BlitTag{}, &scene, 160, 0, 255, 512));
  ASSERT_TRUE(frame.RunPixelateRowsBlt(BlitTag{}, &scene, 0, 120, 0, 0, 160, 120, 0, 120, 160, 240, 255, 960));
  ASSERT_TRUE(frame.RunPixelateColumnsBlt(BlitTag{}, &scene, 160, 120, 0, 0, 160, 120, 160, 120, 320, 240, 255, 960));

  auto at = [&](int x, int y) { return frame.Pixel(x, y); };
  auto scenePx = [&](int x, int y) { return scene.Pixel(x, y); };
  // Random blocks: every 4 x 4 block is the scene's or the frame's, about half each.
  int drawn = 0;
  for (int by = 0; by < 30; ++by)
    for (int bx = 0; bx < 40; ++bx) {
      const bool isScene = at(bx * 4, by * 4) == scenePx(bx * 4, by * 4);
      drawn += isScene;
      for (int k = 0; k < 16; ++k) {
        const int x = bx * 4 + k % 4, y = by * 4 + k / 4;
        ASSERT_EQ(at(x, y), isScene ? scenePx(x, y) : 0x00101018u) << "block " << bx << "," << by;
      }
    }
  EXPECT_NEAR(drawn, 600, 90);
  // Pattern B at 512: nine cells of sixteen (the top row, the right column,
  // the bottom row from the right to (3, 1)).
  EXPECT_EQ(at(160, 0), scenePx(0, 0));          // cell (0, 0)
  EXPECT_EQ(at(163, 2), scenePx(3, 2));          // cell (2, 3)
  EXPECT_EQ(at(161, 3), scenePx(1, 3));          // cell (3, 1), on from 512
  EXPECT_EQ(at(160, 3), 0x00101018u);            // cell (3, 0), on from 576
  EXPECT_EQ(at(161, 1), 0x00101018u);            // cell (1, 1)
  // Rows torn at 960: each pixel of a row is a scene pixel of the same row
  // at most 64 columns away; columns likewise within their column.
  for (int y = 0; y < 120; y += 7)
    for (int x = 0; x < 160; x += 5) {
      bool found = false;
      for (int sx = std::max(0, x - 64); sx < std::min(160, x + 64) && !found; ++sx)
        found = at(x, 120 + y) == scenePx(sx, y);
      EXPECT_TRUE(found || at(x, 120 + y) == 0x00101018u) << "row pixel " << x << "," << y;
      found = false;
      for (int sy = std::max(0, y - 64); sy < std::min(120, y + 64) && !found; ++sy)
        found = at(160 + x, 120 + y) == scenePx(x, sy);
      EXPECT_TRUE(found || at(160 + x, 120 + y) == 0x00101018u) << "column pixel " << x << "," << y;
    }
  // The sun is still there in both tearings, its centre row and column intact enough.
  EXPECT_EQ(at(110, 120 + 35), 0x00FFD040u);
  EXPECT_EQ(at(160 + 110, 120 + 35), 0x00FFD040u);

  std::string path = ::testing::TempDir() + "pixel_fade_picture.png";
  if (const char* want = std::getenv("PIXEL_FADE_PNG")) path = want;
  std::vector<uint32_t> px(size_t(320) * 240);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) px[size_t(y) * 320 + x] = at(x, y) | 0xFF000000u;
  EXPECT_TRUE(raster::WritePng(path, px.data(), 320, 240, 320 * 4, false));
}

}  // namespace
