// The alpha summary answers yes exactly when every texel of the blocks a
// query touches (up to the texture's right edge) is transparent / opaque,
// and no for queries reaching outside the texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/raster/alpha_runs.h"

namespace {

constexpr uint32_t kA8R8G8B8 = 21, kX8R8G8B8 = 22;

TEST(AlphaRunsTest, AnswersAsTheTexelsOfTheBlocksQueried) {
  // Widths around a block and a 64-block word; rows of blocks wholly
  // transparent, wholly opaque, and mixed by a single texel.
  for (int width : {5, 8, 37, 512, 520}) {
    const int height = 6, pitch = width * 4 + 12;
    std::vector<uint8_t> bytes((size_t)pitch * height, 0x5A);
    std::mt19937 random(width);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int block = x / raster::AlphaRuns::kBlock + y;
        uint32_t alpha = block % 3 == 0 ? 0 : (block % 3 == 1 ? 255 : random() % 256);
        if (random() % 97 == 0) alpha = alpha == 0 ? 1 : (alpha == 255 ? 254 : alpha);
        const uint32_t v = alpha << 24 | (random() & 0xFFFFFF);
        std::memcpy(&bytes[(size_t)y * pitch + (size_t)x * 4], &v, 4);
      }
    raster::AlphaRuns runs;
    runs.Build({bytes.data(), pitch, width, height, kA8R8G8B8});
    auto alphaAt = [&](int x, int y) { return bytes[(size_t)y * pitch + (size_t)x * 4 + 3]; };
    for (int y = -1; y <= height; ++y)
      for (int x = -2; x <= width + 1; ++x)
        for (int n = 0; n <= 70 && x + n <= width + 2; ++n) {
          bool inside = n > 0 && x >= 0 && y >= 0 && y < height && x + n <= width;
          bool clear = inside, solid = inside;
          if (inside) {
            const int b0 = x / raster::AlphaRuns::kBlock * raster::AlphaRuns::kBlock;
            const int b1 = std::min(width, ((x + n - 1) / raster::AlphaRuns::kBlock + 1) * raster::AlphaRuns::kBlock);
            for (int i = b0; i < b1; ++i) {
              clear = clear && alphaAt(i, y) == 0;
              solid = solid && alphaAt(i, y) == 255;
            }
          }
          ASSERT_EQ(runs.Transparent(x, y, n), clear) << "width " << width << " at " << x << "," << y << " n " << n;
          ASSERT_EQ(runs.Opaque(x, y, n), solid) << "width " << width << " at " << x << "," << y << " n " << n;
        }
  }
}

TEST(AlphaRunsTest, OtherFormatsAndNoTexelsGiveNoSummary) {
  std::vector<uint32_t> texels(64, 0xFF000000u);
  raster::AlphaRuns runs;
  runs.Build({reinterpret_cast<const uint8_t*>(texels.data()), 32, 8, 8, kA8R8G8B8});
  EXPECT_TRUE(runs.Opaque(0, 0, 8));
  runs.Build({reinterpret_cast<const uint8_t*>(texels.data()), 32, 8, 8, kX8R8G8B8});
  EXPECT_TRUE(runs.Empty());
  EXPECT_FALSE(runs.Opaque(0, 0, 8));
  runs.Build({nullptr, 32, 8, 8, kA8R8G8B8});
  EXPECT_TRUE(runs.Empty());
  EXPECT_FALSE(runs.Transparent(0, 0, 1));
}

}  // namespace
