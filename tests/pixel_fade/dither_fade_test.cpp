// The ordered dither fades: every pair in every mode against a model written
// from the unclipped blit (which cells a level switches on, where the pattern
// is anchored), the worked levels of both patterns, anchoring under
// clipping, clamps, and the dispatchers' refusals.
#include <gtest/gtest.h>

#include <set>

#include "pixel/core/alpha_mul_table.h"
#include "pixel/fade/dither_fade.h"
#include "pixel_fade/fade_check.h"

namespace {

using fade_test::DrawMap;

class DitherFadeTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildPixelTables(); }
};

using Dispatcher = bool (*)(BlitParams);

// Which destination pixels take which source pixels, walked over the whole
// unclipped source rectangle: a pixel is drawn when it lies inside both
// images and the clip rectangle and its cell, counted from the given point,
// is on at the clamped level.
DrawMap Model(const int32_t (&table)[16], const BlitParams& p) {
  DrawMap map;
  const int level = fade_test::ClampedLevel(p.level);
  for (int sy = p.srcRect.top; sy < p.srcRect.bottom; ++sy)
    for (int sx = p.srcRect.left; sx < p.srcRect.right; ++sx) {
      const int x = p.dstX + (sx - p.srcRect.left), y = p.dstY + (sy - p.srcRect.top);
      if (sx < 0 || sy < 0 || sx >= p.srcWidth || sy >= p.srcHeight) continue;
      if (x < 0 || y < 0 || x >= p.dstWidth || y >= p.dstHeight) continue;
      if (x < p.clipRect.left || x >= p.clipRect.right || y < p.clipRect.top || y >= p.clipRect.bottom) continue;
      const int py = ((y - p.dstY) % 4 + 4) % 4, px = ((x - p.dstX) % 4 + 4) % 4;
      if (level >= table[py * 4 + px] - 64) map[{x, y}] = {sx, sy};
    }
  return map;
}

struct Placement {
  const char* what;
  int dx, dy;
  RECT src, clip;
};
// Destination 9 x 7, source 7 x 6.
const Placement kPlacements[] = {
    {"inside, odd size", 1, 1, {0, 0, 7, 6}, {0, 0, 9, 7}},
    {"cut left and top by the destination", -3, -1, {0, 0, 7, 6}, {0, 0, 9, 7}},
    {"cut on all edges by the clip", 0, 0, {0, 0, 7, 6}, {2, 1, 6, 5}},
    {"source rectangle sticking out of its image", 2, 1, {-1, -2, 5, 7}, {0, 0, 9, 7}},
    {"wholly outside the clip", 0, 0, {0, 0, 7, 6}, {8, 6, 9, 7}},
};

void CheckPair(Dispatcher fade, const int32_t (&table)[16], int d, int s, int mode, const Placement& pl, int level,
               int opacity, std::mt19937& rng) {
  blend_test::ModeImages im(d, s, mode, 7, 6, 9, 7);
  im.src.Randomize(rng);
  im.dst.Randomize(rng);
  if (mode == 1) blend_test::PlantKey(im.src);
  const CTestImage before = im.dst;
  const BlitParams p = im.dst.MakeBlitParams(&im.src, pl.dx, pl.dy, pl.src, pl.clip, opacity, level);
  ASSERT_TRUE(fade(p));
  ASSERT_TRUE(fade_test::MatchesModel(im.dst, before, im.src, Model(table, p), mode, p.colorKey,
                                      fade_test::ClampedOpacity(opacity)))
      << FormatName(d) << " <- " << FormatName(s) << " mode " << mode << " " << pl.what << " level " << level
      << " opacity " << opacity;
}

TEST_F(DitherFadeTest, EveryPairInEveryModeMatchesTheModel) {
  struct Family {
    const char* name;
    Dispatcher fade;
    const int32_t (&table)[16];
  };
  const Family families[] = {{"A", &BltDitherFadeA, g_DitherFadeTableA}, {"B", &BltDitherFadeB, g_DitherFadeTableB}};
  std::mt19937 rng(41);
  for (const Family& f : families)
    for (int d : AllFormats())
      for (int s : AllFormats())
        for (int mode = 0; mode <= 4; ++mode)
          for (const Placement& pl : kPlacements) {
            const int level = int(rng() % 1100) - 30;
            CheckPair(f.fade, f.table, d, s, mode, pl, level, int(rng() % 300) - 20, rng);
            if (HasFailure()) return;
          }
}

// The cells (py * 4 + px) a fade at (0, 0) draws in a 4 x 4 destination.
std::set<int> CellsDrawn(Dispatcher fade, int d, int level) {
  CTestImage src(4, 4, 20), dst(4, 4, d);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.SetPixel(x, y, 0xFFFFFF);
  std::fill(dst.m_Pixels.begin(), dst.m_Pixels.end(), BYTE(0));
  const CTestImage before = dst;
  EXPECT_TRUE(fade(dst.MakeBlitParams(&src, 0, 0, {0, 0, 4, 4}, {0, 0, 4, 4}, 255, level)));
  std::set<int> cells;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if (dst.Pixel(x, y) != before.Pixel(x, y)) cells.insert(y * 4 + x);
  return cells;
}

std::set<int> All16() {
  std::set<int> s;
  for (int k = 0; k < 16; ++k) s.insert(k);
  return s;
}
std::set<int> AllBut(std::set<int> out) {
  std::set<int> s = All16();
  for (int k : out) s.erase(k);
  return s;
}

TEST_F(DitherFadeTest, WorkedLevelsOfBothPatternsOnEveryDestination) {
  struct Case {
    const char* pattern;
    int level;
    std::set<int> cells;
  };
  const Case cases[] = {
      {"A", -5, {}},
      {"A", 0, {}},
      {"A", 63, {}},
      {"A", 64, {2, 8}},
      {"A", 191, {2, 8}},
      {"A", 192, {0, 2, 8, 10}},
      {"A", 959, AllBut({6, 12})},
      {"A", 960, All16()},
      {"A", 1023, All16()},
      {"A", 1024, All16()},
      {"A", 5000, All16()},
      {"B", -5, {0}},
      {"B", 63, {0}},
      {"B", 64, {0, 1}},
      {"B", 255, {0, 1, 2, 3}},
      {"B", 256, {0, 1, 2, 3, 7}},
      {"B", 704, AllBut({5, 6, 9, 10})},
      {"B", 767, AllBut({5, 6, 9, 10})},
      {"B", 959, AllBut({9})},
      {"B", 960, All16()},
      {"B", 1024, All16()},
      {"B", 2000, All16()},
  };
  for (int d : AllFormats())
    for (const Case& c : cases) {
      const Dispatcher fade = c.pattern[0] == 'A' ? &BltDitherFadeA : &BltDitherFadeB;
      EXPECT_EQ(CellsDrawn(fade, d, c.level), c.cells) << c.pattern << " level " << c.level << " " << FormatName(d);
    }
}

TEST_F(DitherFadeTest, PatternBAddsOneCellEvery64LevelsAlongTheSpiral) {
  const int kSpiral[16] = {0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 5, 6, 10, 9};
  std::set<int> want;
  for (int step = 0; step < 16; ++step) {
    want.insert(kSpiral[step]);
    EXPECT_EQ(CellsDrawn(&BltDitherFadeB, 22, step * 64), want) << "level " << step * 64;
    EXPECT_EQ(CellsDrawn(&BltDitherFadeB, 22, step * 64 + 63), want) << "level " << step * 64 + 63;
  }
}

// The level from which destination pixel (x, y) is drawn by a fade of a 12 x 12
// source at (dx, dy), clipped to clip: the first level of 0..1024 that draws it.
int FirstLevelDrawing(Dispatcher fade, int dx, int dy, RECT clip, int x, int y) {
  for (int level = 0; level <= 1024; level += 64) {
    CTestImage src(12, 12, 21), dst(12, 12, 21);
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 12; ++j) src.SetPixel(i, j, 0xFF00FF00);
    std::fill(dst.m_Pixels.begin(), dst.m_Pixels.end(), BYTE(0));
    EXPECT_TRUE(fade(dst.MakeBlitParams(&src, dx, dy, {0, 0, 12, 12}, clip, 255, level)));
    if (dst.Pixel(x, y) != 0) return level;
  }
  return -1;
}

TEST_F(DitherFadeTest, ThePatternIsAnchoredAtTheGivenPointWhateverClippingRemoves) {
  struct Case {
    const char* what;
    char pattern;
    int dx, dy;
    RECT clip;
    int x, y, firstLevel;
  };
  const RECT whole{0, 0, 12, 12};
  const Case cases[] = {
      {"B at (5, 2): (5, 2) is cell (0, 0)", 'B', 5, 2, whole, 5, 2, 0},
      {"B at (5, 2): (6, 3) is cell (1, 1)", 'B', 5, 2, whole, 6, 3, 768},
      {"B at (-1, -2): (0, 0) is cell (2, 1)", 'B', -1, -2, whole, 0, 0, 960},
      {"A at (-1, -2): (0, 0) is cell (2, 1)", 'A', -1, -2, whole, 0, 0, 704},
      {"B clipped three columns and a row in: cell (1, 3)", 'B', 0, 0, {3, 1, 12, 12}, 3, 1, 256},
      {"A at (1, 0) is A at (0, 0) one column on: cell (0, 2)", 'A', 1, 0, whole, 3, 0, 64},
      {"A at (0, 0): cell (0, 2)", 'A', 0, 0, whole, 2, 0, 64},
      {"A: a width of 6 repeats columns 0 and 1 at 4 and 5", 'A', 0, 0, {0, 0, 6, 12}, 4, 2, 64},
  };
  for (const Case& c : cases) {
    const Dispatcher fade = c.pattern == 'A' ? &BltDitherFadeA : &BltDitherFadeB;
    EXPECT_EQ(FirstLevelDrawing(fade, c.dx, c.dy, c.clip, c.x, c.y), c.firstLevel) << c.what;
  }
}

TEST_F(DitherFadeTest, OpacityIsClampedAndDoesNotChangeThePattern) {
  std::mt19937 rng(5);
  for (Dispatcher fade : {&BltDitherFadeA, &BltDitherFadeB})
    for (int d : {20, 23, 26})
      for (const auto& [given, same] : {std::pair{-5, 0}, std::pair{1000, 255}, std::pair{-100000, 0}}) {
        CTestImage src(6, 5, 21), a(7, 6, d), b(7, 6, d);
        src.Randomize(rng);
        a.Randomize(rng);
        b.m_Pixels = a.m_Pixels;
        ASSERT_TRUE(fade(a.MakeBlitParams(&src, 1, 1, {0, 0, 6, 5}, {0, 0, 7, 6}, given, 500)));
        ASSERT_TRUE(fade(b.MakeBlitParams(&src, 1, 1, {0, 0, 6, 5}, {0, 0, 7, 6}, same, 500)));
        EXPECT_EQ(a.m_Pixels, b.m_Pixels) << "opacity " << given;
      }
}

TEST_F(DitherFadeTest, RefusalsAndNothingLeftAfterClipping) {
  for (Dispatcher fade : {&BltDitherFadeA, &BltDitherFadeB}) {
    CTestImage src(4, 4, 21), dst(4, 4, 22);
    const std::vector<BYTE> before = dst.m_Pixels;
    const BlitParams p = dst.MakeBlitParams(&src, 0, 0, {0, 0, 4, 4}, {0, 0, 4, 4}, 255, 1024);
    for (int bad : {0, 19, 28, 31, 103, -1}) {
      BlitParams q = p;
      q.dstFormat = bad;
      EXPECT_FALSE(fade(q)) << bad;
      q = p;
      q.srcFormat = bad;
      EXPECT_FALSE(fade(q)) << bad;
    }
    BlitParams q = p;
    q.dstBits = nullptr;
    EXPECT_FALSE(fade(q));
    q = p;
    q.srcBits = nullptr;
    q.level = 0;
    EXPECT_FALSE(fade(q));
    // Clipping that leaves nothing: true, nothing drawn.
    for (RECT clip : {RECT{0, 0, 0, 4}, RECT{4, 0, 8, 4}, RECT{2, 2, 1, 4}}) {
      q = p;
      q.clipRect = clip;
      EXPECT_TRUE(fade(q));
    }
    q = p;
    q.dstX = 0x7FFFFFF0;  // far right: nothing, without wrapping
    EXPECT_TRUE(fade(q));
    EXPECT_EQ(dst.m_Pixels, before);
    // A point and a rectangle near the 32-bit limits that still cover the
    // image: the edges and the pattern phase are computed without wrapping,
    // so the fade equals the one at (0, 0) (the phase differs by a multiple of 4).
    CTestImage a(4, 4, 22), b(4, 4, 22);
    std::mt19937 rng(2);
    src.Randomize(rng);
    q = a.MakeBlitParams(&src, -0x7FFFFFF0, 0, {-0x7FFFFFF0, 0, 0x7FFFFFF0, 4}, {0, 0, 4, 4}, 255, 500);
    EXPECT_TRUE(fade(q));
    EXPECT_TRUE(fade(b.MakeBlitParams(&src, 0, 0, {0, 0, 4, 4}, {0, 0, 4, 4}, 255, 500)));
    EXPECT_EQ(a.m_Pixels, b.m_Pixels);
    EXPECT_NE(a.m_Pixels, before);
  }
}

TEST_F(DitherFadeTest, SystemNamesReachTheirOwnCells) {
  using Fn = bool (*)(const BlitParams&);
  const Fn a = &BltDitherFadeA_R5G6B5_A8R8G8B8, b = &BltDitherFadeA_A8R8G8B8_R5G6B5;
  EXPECT_EQ(a, (&BltDitherFadeACell<FmtR5G6B5, FmtA8R8G8B8>::Run));
  EXPECT_NE(a, b);
  const Fn c = &BltDitherFadeB_X4R4G4B4_X4R4G4B4;
  EXPECT_EQ(c, (&BltDitherFadeBCell<FmtX4R4G4B4, FmtX4R4G4B4>::Run));
  const Fn e = &BltDitherFadeA_R3G3B2_R3G3B2, f = &BltDitherFadeB_R3G3B2_R3G3B2;
  EXPECT_NE(e, f);
}

}  // namespace
