// The random block dissolve: every pair in every mode against a model fed by
// a generator seeded like the worker's, the block geometry and draw count of
// the worked cases, the level's clamp and chance, and the generators: one per
// pair, made from the clock on the first call past clipping, untouched by
// calls that draw nothing.
#include <gtest/gtest.h>

#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/pair_random.h"
#include "pixel/fade/random_block_fade.h"
#include "pixel_fade/fade_check.h"
#include "platform/win32/clock.h"

namespace {

using fade_test::DrawMap;
using fade_test::WithPair;

class RandomBlockFadeTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildPixelTables(); }
};

template <class D, class S>
CRandom& Generator() {
  return CPairRandom<RandomBlockFadeFamily, D, S>::Get();
}
void Seed(int d, int s, uint32_t seed) {
  WithPair(d, s, [&](auto dd, auto ss) { Generator<decltype(dd), decltype(ss)>().Seed(seed); });
}
uint32_t NextOf(int d, int s) {
  uint32_t v = 0;
  WithPair(d, s, [&](auto dd, auto ss) { v = Generator<decltype(dd), decltype(ss)>().Next(); });
  return v;
}

// The blocks of the clipped area from its top-left, bands from the top, each
// drawn when its number from `random` is at most the clamped level.
DrawMap Model(const BlitParams& p, CRandom& random) {
  DrawMap map;
  POINT pt{p.dstX, p.dstY};
  RECT r = p.srcRect;
  if (!ClipBlt(pt, r, p.clipRect, p.dstWidth, p.dstHeight, p.srcWidth, p.srcHeight)) return map;
  const int level = fade_test::ClampedLevel(p.level);
  const int w = r.right - r.left, h = r.bottom - r.top;
  for (int by = 0; by < h; by += 4)
    for (int bx = 0; bx < w; bx += 4) {
      const int n = int(random.Random(1024));
      if (n > level) continue;
      for (int y = by; y < by + 4 && y < h; ++y)
        for (int x = bx; x < bx + 4 && x < w; ++x) map[{pt.x + x, pt.y + y}] = {r.left + x, r.top + y};
    }
  return map;
}

struct Placement {
  const char* what;
  int dx, dy;
  RECT src, clip;
};
// Destination 11 x 9, source 10 x 7.
const Placement kPlacements[] = {
    {"10 x 7 inside", 1, 1, {0, 0, 10, 7}, {0, 0, 11, 9}},
    {"cut left and top by the destination", -3, -2, {0, 0, 10, 7}, {0, 0, 11, 9}},
    {"cut by the clip", 0, 0, {0, 0, 10, 7}, {1, 2, 10, 7}},
    {"source rectangle sticking out", 2, 0, {-1, -1, 9, 9}, {0, 0, 11, 9}},
    {"outside the clip", 0, 0, {0, 0, 10, 7}, {10, 8, 11, 9}},
};

TEST_F(RandomBlockFadeTest, EveryPairInEveryModeMatchesTheSeededModel) {
  std::mt19937 rng(61);
  uint32_t seed = 1;
  for (int d : AllFormats())
    for (int s : AllFormats())
      for (int mode = 0; mode <= 4; ++mode)
        for (const Placement& pl : kPlacements)
          for (int level : {0, 512, 1024, int(rng() % 1030) - 3}) {
            blend_test::ModeImages im(d, s, mode, 10, 7, 11, 9);
            im.src.Randomize(rng);
            im.dst.Randomize(rng);
            if (mode == 1) blend_test::PlantKey(im.src);
            const CTestImage before = im.dst;
            const int opacity = int(rng() % 300) - 20;
            const BlitParams p = im.dst.MakeBlitParams(&im.src, pl.dx, pl.dy, pl.src, pl.clip, opacity, level);
            Seed(d, s, ++seed);
            ASSERT_TRUE(BltRandomBlockFade(p));
            CRandom model(seed);
            ASSERT_TRUE(fade_test::MatchesModel(im.dst, before, im.src, Model(p, model), mode, p.colorKey,
                                                fade_test::ClampedOpacity(opacity)))
                << FormatName(d) << " <- " << FormatName(s) << " mode " << mode << " " << pl.what << " level "
                << level;
            // The worker took exactly the model's numbers.
            ASSERT_EQ(NextOf(d, s), model.Next()) << FormatName(d) << " <- " << FormatName(s) << " " << pl.what;
          }
}

// How many numbers one call takes, and the area it covers at level 1024.
TEST_F(RandomBlockFadeTest, BlocksAndNumbersOfTheWorkedAreas) {
  struct Case {
    const char* what;
    int dx, dy;
    RECT src;
    int numbers;
    RECT covered;  // destination area, with its source at `srcAt`
    POINT srcAt;
  };
  const Case cases[] = {
      {"10 x 7: six blocks", 0, 0, {0, 0, 10, 7}, 6, {0, 0, 10, 7}, {0, 0}},
      {"8 x 8: four blocks", 3, 3, {0, 0, 8, 8}, 4, {3, 3, 11, 11}, {0, 0}},
      {"3 x 2: one block", 5, 6, {2, 2, 5, 4}, 1, {5, 6, 8, 8}, {2, 2}},
      {"(-3, -2) with (11, 13)-(21, 20): 7 x 5 from (14, 15)", -3, -2, {11, 13, 21, 20}, 4, {0, 0, 7, 5}, {14, 15}},
  };
  for (const Case& c : cases) {
    CTestImage src(40, 40, 22), dst(40, 40, 22);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) src.SetPixel(x, y, uint32_t(y << 8 | x));
    const CTestImage before = dst;
    Seed(22, 22, 99);
    ASSERT_TRUE(BltRandomBlockFade(dst.MakeBlitParams(&src, c.dx, c.dy, c.src, {0, 0, 40, 40}, 255, 1024)));
    CRandom model(99);
    for (int i = 0; i < c.numbers; ++i) model.Next();
    EXPECT_EQ(NextOf(22, 22), model.Next()) << c.what;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool in = x >= c.covered.left && x < c.covered.right && y >= c.covered.top && y < c.covered.bottom;
        const uint32_t want = in ? uint32_t((c.srcAt.y + y - c.covered.top) << 8 | (c.srcAt.x + x - c.covered.left))
                                 : before.Pixel(x, y);
        ASSERT_EQ(dst.Pixel(x, y), want) << c.what << " at " << x << "," << y;
      }
  }
}

// The blocks a level draws out of many: level L draws a block when its number
// is at most L, so the share is about (L + 1) / 1024; -5 acts as 0 and
// 1023, 1024 and 5000 draw every block.
TEST_F(RandomBlockFadeTest, TheLevelDecidesTheShareOfBlocks) {
  struct Case {
    int level;
    double share;
  };
  const Case cases[] = {{-5, 1.0 / 1024}, {0, 1.0 / 1024}, {255, 0.25},  {511, 0.5},
                        {1022, 1023.0 / 1024}, {1023, 1.0},  {1024, 1.0}, {5000, 1.0}};
  for (const Case c : cases) {
    CTestImage src(256, 256, 20), dst(256, 256, 20);
    for (auto& b : src.m_Pixels) b = 0xFF;
    std::fill(dst.m_Pixels.begin(), dst.m_Pixels.end(), BYTE(0));
    Seed(20, 20, 7);
    ASSERT_TRUE(BltRandomBlockFade(dst.MakeBlitParams(&src, 0, 0, {0, 0, 256, 256}, {0, 0, 256, 256}, 255, c.level)));
    int drawn = 0;
    for (int by = 0; by < 64; ++by)
      for (int bx = 0; bx < 64; ++bx) drawn += dst.Pixel(bx * 4, by * 4) != 0;
    const double share = drawn / 4096.0;
    if (c.share == 1.0)
      EXPECT_EQ(drawn, 4096) << "level " << c.level;
    else
      EXPECT_NEAR(share, c.share, 0.03 + c.share * 0.1) << "level " << c.level;
  }
}

TEST_F(RandomBlockFadeTest, CallsThatDrawNothingLeaveTheGeneratorAlone) {
  CTestImage src(8, 8, 21), dst(8, 8, 23);
  const BlitParams p = dst.MakeBlitParams(&src, 0, 0, {0, 0, 8, 8}, {0, 0, 8, 8}, 255, 512);
  struct Case {
    const char* what;
    BlitParams q;
    bool result;
  };
  BlitParams nullDst = p, nullSrc = p, outside = p, emptyClip = p, far = p;
  nullDst.dstBits = nullptr;
  nullSrc.srcBits = nullptr;
  outside.dstX = 8;
  emptyClip.clipRect = {0, 0, 8, 0};
  far.dstX = -0x7FFFFFFF;
  const Case cases[] = {{"null destination bits", nullDst, false},
                        {"null source bits", nullSrc, false},
                        {"point right of the destination", outside, true},
                        {"empty clip", emptyClip, true},
                        {"point far left", far, true}};
  const std::vector<BYTE> before = dst.m_Pixels;
  for (const Case& c : cases) {
    Seed(23, 21, 5);
    EXPECT_EQ(BltRandomBlockFade(c.q), c.result) << c.what;
    EXPECT_EQ(NextOf(23, 21), CRandom(5).Next()) << c.what;
    EXPECT_EQ(dst.m_Pixels, before) << c.what;
  }
}

TEST_F(RandomBlockFadeTest, EachPairKeepsItsOwnSequence) {
  CTestImage src(8, 8, 21), a(8, 8, 21), b(8, 8, 20);
  Seed(21, 21, 11);
  Seed(20, 21, 12);
  ASSERT_TRUE(BltRandomBlockFade(a.MakeBlitParams(&src, 0, 0, {0, 0, 8, 8}, {0, 0, 8, 8}, 255, 512)));
  ASSERT_TRUE(BltRandomBlockFade(a.MakeBlitParams(&src, 0, 0, {0, 0, 8, 8}, {0, 0, 8, 8}, 255, 512)));
  // Two calls of one pair continue one sequence (4 + 4 numbers); the other pair is untouched.
  CRandom model(11);
  for (int i = 0; i < 8; ++i) model.Next();
  EXPECT_EQ(NextOf(21, 21), model.Next());
  EXPECT_EQ(NextOf(20, 21), CRandom(12).Next());
}

// The generator of a pair no other test uses: made by the first call past
// clipping, seeded from the clock at that moment.
TEST_F(RandomBlockFadeTest, TheGeneratorIsMadeFromTheClockByTheFirstCallPastClipping) {
  using Gen = CPairRandom<RandomBlockFadeFamily, FmtA8R3G3B2, FmtX1R5G5B5>;
  if (Gen::IsCreated()) GTEST_SKIP() << "the pair's generator was made earlier in this process";
  win32::ManualClock clock(123456);
  CTestImage src(8, 4, 24), dst(8, 4, 29);
  BlitParams p = dst.MakeBlitParams(&src, 0, 0, {0, 0, 8, 4}, {0, 0, 8, 4}, 255, 512);
  BlitParams nothing = p;
  nothing.dstBits = nullptr;
  EXPECT_FALSE(BltRandomBlockFade(nothing));
  nothing = p;
  nothing.dstX = 100;
  EXPECT_TRUE(BltRandomBlockFade(nothing));
  EXPECT_FALSE(Gen::IsCreated());
  clock.AdvanceMs(1000);
  EXPECT_TRUE(BltRandomBlockFade(p));
  ASSERT_TRUE(Gen::IsCreated());
  clock.AdvanceMs(1000);  // never seeded again
  EXPECT_TRUE(BltRandomBlockFade(p));
  CRandom model(124456);
  for (int i = 0; i < 4; ++i) model.Next();
  EXPECT_EQ(Gen::Get().Next(), model.Next());
}

TEST_F(RandomBlockFadeTest, RefusedFormatsAndNames) {
  CTestImage src(4, 4, 21), dst(4, 4, 22);
  const std::vector<BYTE> before = dst.m_Pixels;
  const BlitParams p = dst.MakeBlitParams(&src, 0, 0, {0, 0, 4, 4}, {0, 0, 4, 4}, 255, 1024);
  for (int bad : {0, 19, 28, 31, 103, -1}) {
    BlitParams q = p;
    q.dstFormat = bad;
    EXPECT_FALSE(BltRandomBlockFade(q)) << bad;
    q = p;
    q.srcFormat = bad;
    EXPECT_FALSE(BltRandomBlockFade(q)) << bad;
  }
  EXPECT_EQ(dst.m_Pixels, before);
  using Fn = bool (*)(const BlitParams&);
  const Fn a = &BltRandomBlockFade_R5G6B5_A8R8G8B8, b = &BltRandomBlockFade_A8R8G8B8_R5G6B5;
  EXPECT_EQ(a, (&BltRandomBlockFadeCell<FmtR5G6B5, FmtA8R8G8B8>::Run));
  EXPECT_NE(a, b);
}

}  // namespace
