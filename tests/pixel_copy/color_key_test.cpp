// The shared colour-key helper: the key in an image's precision, the value a
// front end stores, and the match at the precision of the destination.
#include <gtest/gtest.h>

#include <random>

#include "pixel/core/color_key.h"
#include "pixel/core/pixel.h"
#include "pixel/core/pixel_pair_table.h"
#include "pixel_copy/test_image.h"

namespace {

TEST(ColourKeyTest, TheKeyInAnImagesPrecision) {
  struct Case {
    uint32_t stored;
    int format;
    uint32_t reported;
  };
  const Case cases[] = {
      {0xFF00FF00, 0, 0xFF00FF00},  {0xFF00FF00, 22, 0xFF00FF00}, {0xFF00FF00, 21, 0xFF00FF00},
      {0xFF00FF00, 20, 0xFF00FF00}, {0xFF00FF00, 28, 0xFF00FF00}, {0xFF00FF00, 23, 0x0000FC00},
      {0xFF00FF00, 26, 0x0000F000}, {0xFF345678, 27, 0x00204040}, {0xFF345678, 29, 0x00204040},
      {0xFFFFFFFF, 24, 0x00F8F8F8}, {0xFFFFFFFF, 25, 0x00F8F8F8}, {0xFFFFFFFF, 30, 0x00F0F0F0},
  };
  for (const auto& c : cases) EXPECT_EQ(ReduceColourKey(c.stored, c.format), c.reported) << c.format;
  EXPECT_EQ(ColourKeyForBlit(0xAA123456), 0x00123456u);
}

// For every pair: a pixel that shows the key colour once converted into the
// destination matches; one that shows another colour there does not. The
// source's alpha never matters.
TEST(ColourKeyTest, APixelShowingTheKeyColourMatchesForEveryPair) {
  std::mt19937 rng(5);
  ForEachPixelPair([&](auto d, auto s) {
    using D = decltype(d);
    using S = decltype(s);
    for (int i = 0; i < 200; ++i) {
      const uint32_t key = uint32_t(rng());
      const uint32_t v = uint32_t(rng()) & S::kValueMask;
      const uint32_t w = WidenPixel<S>(v);
      // What each shows in D, colour only.
      const uint32_t keyInS = WidenPixel<S>(NarrowPixel<S>(key | 0xFF000000u));
      const uint32_t shownKey = WidenPixel<D>(NarrowPixel<D>(keyInS)) & 0x00FFFFFFu;
      const uint32_t shownPixel = WidenPixel<D>(NarrowPixel<D>(w)) & 0x00FFFFFFu;
      const CColourKeyTest<D, S> test(key);
      ASSERT_EQ(test.Matches(w), shownKey == shownPixel) << D::kName << " <- " << S::kName;
      ASSERT_EQ(ColourKeyMatches(w, key, D::kCode, S::kCode), test.Matches(w));
      // The key's own colour in S always matches, whatever its alpha.
      const uint32_t keyPixel = NarrowPixel<S>((key & 0x00FFFFFFu) | (uint32_t(rng()) << 24));
      ASSERT_TRUE(test.Matches(WidenPixel<S>(keyPixel))) << D::kName << " <- " << S::kName;
      // So it does with the key as a destination image reports it.
      const CColourKeyTest<D, S> reported(ReduceColourKey(key, D::kCode));
      ASSERT_TRUE(reported.Matches(WidenPixel<S>(keyPixel))) << D::kName << " <- " << S::kName;
    }
  });
}

}  // namespace
