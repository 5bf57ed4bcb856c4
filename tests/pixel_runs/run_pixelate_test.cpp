// The run pixelations: every pair in every mode against models fed by a
// generator seeded like the worker's (the row model and the column model
// written each from its own description, the column one as given for the
// five destinations R8G8B8 .. X1R5G5B5 and applied to all ten), the worked
// levels 1022 to 1024, the reach of runs past the clipped area, clamps, the
// generators and the dispatchers' refusals.
#include <gtest/gtest.h>

#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/pair_random.h"
#include "pixel/runs/run_pixelate.h"
#include "pixel_fade/fade_check.h"
#include "platform/win32/clock.h"

namespace {

using fade_test::DrawMap;
using fade_test::WithPair;

class RunPixelateTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildPixelTables(); }
};

using Dispatcher = bool (*)(BlitParams);

template <class Family>
void Seed(int d, int s, uint32_t seed) {
  WithPair(d, s, [&](auto dd, auto ss) { CPairRandom<Family, decltype(dd), decltype(ss)>::Get().Seed(seed); });
}
template <class Family>
uint32_t NextOf(int d, int s) {
  uint32_t v = 0;
  WithPair(d, s, [&](auto dd, auto ss) { v = CPairRandom<Family, decltype(dd), decltype(ss)>::Get().Next(); });
  return v;
}

// Rows: each row of the clipped area, top to bottom, cut into runs from a
// random start column; a run takes the source pixel at its centre column of
// the same row when that column lies in the source image; its destination
// columns are drawn inside the destination and the clip's left and right.
DrawMap RowModel(const BlitParams& p, CRandom& rnd) {
  DrawMap map;
  POINT pt{p.dstX, p.dstY};
  RECT r = p.srcRect;
  if (!ClipBlt(pt, r, p.clipRect, p.dstWidth, p.dstHeight, p.srcWidth, p.srcHeight)) return map;
  const int m = 1024 - fade_test::ClampedLevel(p.level);
  const int w = r.right - r.left;
  for (int row = r.top; row < r.bottom; ++row) {
    const int y = pt.y + row - r.top;
    int start = int(rnd.Random(m)) - m / 2;
    while (start < w + m) {
      int len = int(rnd.Random(m));
      if (len < 2) len = 2;
      const int c = r.left + start + len / 2;
      if (c >= 0 && c < p.srcWidth)
        for (int i = 0; i < len; ++i) {
          const int d = pt.x + start + i;
          if (d >= 0 && d < p.dstWidth && d >= p.clipRect.left && d < p.clipRect.right) map[{d, y}] = {c, row};
        }
      start += len;
    }
  }
  return map;
}

// Columns, as described for the column family: each column k of the clipped
// area, left to right, from destination column X0 + k and source column
// L0 + k; J = Random(M) - half; while J < H + M: len = Random(M) (0 or 1 make
// 2); centre row c = T0 + J + len / 2; inside the source height, rows
// y = Y0 + J + j drawn where 0 <= y < destination height and clip top <= y <
// clip bottom; J += len.
DrawMap ColumnModel(const BlitParams& p, CRandom& rnd) {
  DrawMap map;
  POINT pt{p.dstX, p.dstY};
  RECT r = p.srcRect;
  if (!ClipBlt(pt, r, p.clipRect, p.dstWidth, p.dstHeight, p.srcWidth, p.srcHeight)) return map;
  const int M = 1024 - fade_test::ClampedLevel(p.level), half = M / 2, H = r.bottom - r.top;
  for (int k = 0; k < r.right - r.left; ++k) {
    const int x = pt.x + k, s = r.left + k;
    int J = int(rnd.Random(M)) - half;
    while (J < H + M) {
      int len = int(rnd.Random(M));
      if (len == 0 || len == 1) len = 2;
      const int c = r.top + J + len / 2;
      if (0 <= c && c < p.srcHeight)
        for (int j = 0; j < len; ++j) {
          const int y = pt.y + J + j;
          if (0 <= y && y < p.dstHeight && p.clipRect.top <= y && y < p.clipRect.bottom) map[{x, y}] = {s, c};
        }
      J += len;
    }
  }
  return map;
}

struct Family {
  const char* name;
  Dispatcher blit;
  DrawMap (*model)(const BlitParams&, CRandom&);
  void (*seed)(int, int, uint32_t);
  uint32_t (*next)(int, int);
};
const Family kFamilies[] = {
    {"rows", &BltRunPixelateRows, &RowModel, &Seed<RunPixelateRowsFamily>, &NextOf<RunPixelateRowsFamily>},
    {"columns", &BltRunPixelateColumns, &ColumnModel, &Seed<RunPixelateColumnsFamily>,
     &NextOf<RunPixelateColumnsFamily>},
};

struct Placement {
  const char* what;
  int dx, dy;
  RECT src, clip;
};
// Destination 13 x 11, source 9 x 7: the clipped area usually leaves room
// around it for runs to reach into.
const Placement kPlacements[] = {
    {"odd size inside", 2, 2, {0, 0, 9, 7}, {0, 0, 13, 11}},
    {"inner source rectangle", 3, 3, {2, 1, 7, 6}, {0, 0, 13, 11}},
    {"cut by the destination", -3, -2, {0, 0, 9, 7}, {0, 0, 13, 11}},
    {"cut by the clip", 1, 1, {0, 0, 9, 7}, {3, 2, 9, 7}},
    {"source rectangle sticking out", 2, 1, {-1, -2, 8, 9}, {0, 0, 13, 11}},
    {"outside the clip", 0, 0, {0, 0, 9, 7}, {12, 10, 13, 11}},
};

TEST_F(RunPixelateTest, EveryPairInEveryModeMatchesTheSeededModels) {
  std::mt19937 rng(71);
  uint32_t seed = 100;
  for (const Family& f : kFamilies)
    for (int d : AllFormats())
      for (int s : AllFormats())
        for (int mode = 0; mode <= 4; ++mode)
          for (const Placement& pl : kPlacements)
            for (int level : {0, 1000, 1022, 1023, 1024, int(rng() % 1100) - 40}) {
              blend_test::ModeImages im(d, s, mode, 9, 7, 13, 11);
              im.src.Randomize(rng);
              im.dst.Randomize(rng);
              if (mode == 1) blend_test::PlantKey(im.src);
              const CTestImage before = im.dst;
              const int opacity = int(rng() % 300) - 20;
              const BlitParams p = im.dst.MakeBlitParams(&im.src, pl.dx, pl.dy, pl.src, pl.clip, opacity, level);
              f.seed(d, s, ++seed);
              ASSERT_TRUE(f.blit(p));
              CRandom model(seed);
              ASSERT_TRUE(fade_test::MatchesModel(im.dst, before, im.src, f.model(p, model), mode, p.colorKey,
                                                  fade_test::ClampedOpacity(opacity)))
                  << f.name << " " << FormatName(d) << " <- " << FormatName(s) << " mode " << mode << " " << pl.what
                  << " level " << level;
              ASSERT_EQ(f.next(d, s), model.Next()) << f.name << " " << FormatName(d) << " <- " << FormatName(s);
            }
}

// The source column (rows) that each destination column of one row takes at
// the levels that draw runs of two, for an area of `width` columns at x = 2 in
// a destination 12 wide, from a source rectangle starting at column 1 of a
// source `srcWidth` wide; -1 for a column left as it was.
std::vector<int> RowOfTwoRuns(int level, int width, int srcWidth, uint32_t seed) {
  CTestImage src(srcWidth, 1, 22), dst(12, 1, 22);
  for (int x = 0; x < srcWidth; ++x) src.SetPixel(x, 0, uint32_t(x + 1));
  std::fill(dst.m_Pixels.begin(), dst.m_Pixels.end(), BYTE(0));
  Seed<RunPixelateRowsFamily>(22, 22, seed);
  EXPECT_TRUE(BltRunPixelateRows(dst.MakeBlitParams(&src, 2, 0, {1, 0, 1 + width, 1}, {0, 0, 12, 1}, 255, level)));
  std::vector<int> got;
  for (int x = 0; x < 12; ++x) got.push_back(int(dst.Pixel(x, 0)) - 1);
  return got;
}

TEST_F(RunPixelateTest, LevelsThatGiveRunsOfTwo) {
  struct Case {
    const char* what;
    int level, width, srcWidth;
    std::vector<int> columns;  // the source column of destination columns 0..11
  };
  const Case cases[] = {
      {"1024, width 4: pairs take columns 2 and 4", 1024, 4, 10, {-1, -1, 2, 2, 4, 4, -1, -1, -1, -1, -1, -1}},
      {"2000 acts as 1024", 2000, 4, 10, {-1, -1, 2, 2, 4, 4, -1, -1, -1, -1, -1, -1}},
      {"1024, width 5: the last run reaches one column past the area", 1024, 5, 10,
       {-1, -1, 2, 2, 4, 4, 6, 6, -1, -1, -1, -1}},
      {"1024, width 5, its centre outside the source: skipped", 1024, 5, 6,
       {-1, -1, 2, 2, 4, 4, -1, -1, -1, -1, -1, -1}},
      {"1023, width 4: one more run just past the area", 1023, 4, 10, {-1, -1, 2, 2, 4, 4, 6, 6, -1, -1, -1, -1}},
      {"1023, width 5: as 1024", 1023, 5, 10, {-1, -1, 2, 2, 4, 4, 6, 6, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) EXPECT_EQ(RowOfTwoRuns(c.level, c.width, c.srcWidth, 3), c.columns) << c.what;
  // Level 1024 draws no number; 1023 draws one per run (0 each time).
  Seed<RunPixelateRowsFamily>(22, 22, 8);
  CTestImage src(10, 1, 22), dst(12, 1, 22);
  ASSERT_TRUE(BltRunPixelateRows(dst.MakeBlitParams(&src, 2, 0, {1, 0, 5, 1}, {0, 0, 12, 1}, 255, 1024)));
  EXPECT_EQ((NextOf<RunPixelateRowsFamily>(22, 22)), CRandom(8).Next());
  Seed<RunPixelateRowsFamily>(22, 22, 8);
  ASSERT_TRUE(BltRunPixelateRows(dst.MakeBlitParams(&src, 2, 0, {1, 0, 5, 1}, {0, 0, 12, 1}, 255, 1023)));
  CRandom model(8);
  for (int i = 0; i < 1 + 3; ++i) model.Next();  // the start and runs at 0, 2 and 4
  EXPECT_EQ((NextOf<RunPixelateRowsFamily>(22, 22)), model.Next());
  // Level 1022: the row starts at column -1 or 0 of the area, runs of two up
  // to the limit of width + 2.
  bool sawEarly = false, sawAligned = false;
  for (uint32_t seed = 1; seed < 40; ++seed) {
    const std::vector<int> got = RowOfTwoRuns(1022, 4, 10, seed);
    if (got == std::vector<int>{-1, 1, 1, 3, 3, 5, 5, 7, 7, -1, -1, -1}) sawEarly = true;
    else if (got == std::vector<int>{-1, -1, 2, 2, 4, 4, 6, 6, -1, -1, -1, -1}) sawAligned = true;
    else ADD_FAILURE() << "seed " << seed << ": a row of runs of two starting elsewhere";
  }
  EXPECT_TRUE(sawEarly && sawAligned);
}

TEST_F(RunPixelateTest, ColumnsAtLevel1024TakeTheLowerMiddleRow) {
  // Area of 5 rows at y = 1 from source rows 0..4 of a 5-row source: rows
  // (1, 2) take source row 1, (3, 4) row 3; the last run's centre is row 5,
  // outside the source, so destination row 5 keeps its pixels.
  for (int d : {20, 21, 22, 23, 24, 26}) {
    CTestImage src(2, 5, 21), dst(2, 8, d);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 2; ++x) src.SetPixel(x, y, 0xFF000000u | uint32_t(y * 40) << 8 | uint32_t(x * 200));
    const CTestImage before = dst;
    ASSERT_TRUE(BltRunPixelateColumns(dst.MakeBlitParams(&src, 0, 1, {0, 0, 2, 5}, {0, 0, 2, 8}, 255, 1024)));
    for (int x = 0; x < 2; ++x) {
      const int want[8] = {-1, 1, 1, 3, 3, -1, -1, -1};
      for (int y = 0; y < 8; ++y) {
        const uint32_t expect = want[y] < 0 ? before.Pixel(x, y) : ref::From(d, 21, src.Pixel(x, want[y]));
        EXPECT_EQ(dst.Pixel(x, y), expect) << FormatName(d) << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(RunPixelateTest, OpacityIsClampedAndEveryPixelStillHandedOn) {
  std::mt19937 rng(9);
  for (const Family& f : kFamilies)
    for (const auto& [given, same] : {std::pair{-5, 0}, std::pair{300, 255}}) {
      CTestImage src(7, 6, 21), a(9, 8, 23), b(9, 8, 23);
      src.Randomize(rng);
      a.Randomize(rng);
      b.m_Pixels = a.m_Pixels;
      f.seed(23, 21, 4);
      ASSERT_TRUE(f.blit(a.MakeBlitParams(&src, 1, 1, {0, 0, 7, 6}, {0, 0, 9, 8}, given, 600)));
      f.seed(23, 21, 4);
      ASSERT_TRUE(f.blit(b.MakeBlitParams(&src, 1, 1, {0, 0, 7, 6}, {0, 0, 9, 8}, same, 600)));
      EXPECT_EQ(a.m_Pixels, b.m_Pixels) << f.name << " opacity " << given;
    }
}

TEST_F(RunPixelateTest, CallsThatDrawNothingLeaveTheGeneratorAlone) {
  for (const Family& f : kFamilies) {
    CTestImage src(8, 8, 21), dst(8, 8, 24);
    const BlitParams p = dst.MakeBlitParams(&src, 0, 0, {0, 0, 8, 8}, {0, 0, 8, 8}, 255, 100);
    BlitParams nullDst = p, nullSrc = p, outside = p, emptyClip = p, far = p;
    nullDst.dstBits = nullptr;
    nullSrc.srcBits = nullptr;
    outside.dstY = 8;
    emptyClip.clipRect = {3, 0, 3, 8};
    far.dstY = 0x7FFFFFFF;
    struct Case {
      const char* what;
      BlitParams q;
      bool result;
    };
    const Case cases[] = {{"null destination bits", nullDst, false},
                          {"null source bits", nullSrc, false},
                          {"point below the destination", outside, true},
                          {"empty clip", emptyClip, true},
                          {"point at the 32-bit limit", far, true}};
    const std::vector<BYTE> before = dst.m_Pixels;
    for (const Case& c : cases) {
      f.seed(24, 21, 5);
      EXPECT_EQ(f.blit(c.q), c.result) << f.name << " " << c.what;
      EXPECT_EQ(f.next(24, 21), CRandom(5).Next()) << f.name << " " << c.what;
      EXPECT_EQ(dst.m_Pixels, before) << f.name << " " << c.what;
    }
  }
}

TEST_F(RunPixelateTest, EachPairAndFamilyKeepsItsOwnSequence) {
  CTestImage src(8, 8, 21), a(8, 8, 21);
  Seed<RunPixelateRowsFamily>(21, 21, 1);
  Seed<RunPixelateColumnsFamily>(21, 21, 2);
  Seed<RunPixelateRowsFamily>(22, 21, 3);
  const BlitParams p = a.MakeBlitParams(&src, 0, 0, {0, 0, 8, 8}, {0, 0, 8, 8}, 255, 0);
  ASSERT_TRUE(BltRunPixelateRows(p));
  const std::vector<BYTE> first = a.m_Pixels;
  ASSERT_TRUE(BltRunPixelateRows(p));  // continues the sequence: other runs
  CRandom model(1);
  RowModel(p, model);
  RowModel(p, model);
  EXPECT_EQ((NextOf<RunPixelateRowsFamily>(21, 21)), model.Next());
  EXPECT_EQ((NextOf<RunPixelateColumnsFamily>(21, 21)), CRandom(2).Next());
  EXPECT_EQ((NextOf<RunPixelateRowsFamily>(22, 21)), CRandom(3).Next());
}

TEST_F(RunPixelateTest, TheGeneratorsAreMadeFromTheClockByTheFirstCallPastClipping) {
  using Rows = CPairRandom<RunPixelateRowsFamily, FmtA8R3G3B2, FmtX1R5G5B5>;
  using Columns = CPairRandom<RunPixelateColumnsFamily, FmtA8R3G3B2, FmtX1R5G5B5>;
  if (Rows::IsCreated() || Columns::IsCreated()) GTEST_SKIP() << "made earlier in this process";
  win32::ManualClock clock(5000);
  CTestImage src(6, 4, 24), dst(6, 4, 29);
  const BlitParams p = dst.MakeBlitParams(&src, 0, 0, {0, 0, 6, 4}, {0, 0, 6, 4}, 255, 700);
  BlitParams nothing = p;
  nothing.srcBits = nullptr;
  EXPECT_FALSE(BltRunPixelateRows(nothing));
  EXPECT_FALSE(BltRunPixelateColumns(nothing));
  EXPECT_FALSE(Rows::IsCreated() || Columns::IsCreated());
  clock.AdvanceMs(10);
  EXPECT_TRUE(BltRunPixelateRows(p));
  clock.AdvanceMs(10);
  EXPECT_TRUE(BltRunPixelateColumns(p));
  CRandom rows(5010), columns(5020);
  RowModel(p, rows);
  ColumnModel(p, columns);
  EXPECT_EQ(Rows::Get().Next(), rows.Next());
  EXPECT_EQ(Columns::Get().Next(), columns.Next());
}

TEST_F(RunPixelateTest, RefusedFormatsAndNames) {
  for (const Family& f : kFamilies) {
    CTestImage src(4, 4, 21), dst(4, 4, 22);
    const std::vector<BYTE> before = dst.m_Pixels;
    const BlitParams p = dst.MakeBlitParams(&src, 0, 0, {0, 0, 4, 4}, {0, 0, 4, 4}, 255, 1024);
    for (int bad : {0, 19, 28, 31, 103, -1}) {
      BlitParams q = p;
      q.dstFormat = bad;
      EXPECT_FALSE(f.blit(q)) << f.name << " " << bad;
      q = p;
      q.srcFormat = bad;
      EXPECT_FALSE(f.blit(q)) << f.name << " " << bad;
    }
    EXPECT_EQ(dst.m_Pixels, before);
  }
  using Fn = bool (*)(const BlitParams&);
  const Fn a = &BltRunPixelateRows_R5G6B5_A8R8G8B8, b = &BltRunPixelateRows_A8R8G8B8_R5G6B5;
  EXPECT_EQ(a, (&BltRunPixelateRowsCell<FmtR5G6B5, FmtA8R8G8B8>::Run));
  EXPECT_NE(a, b);
  const Fn c = &BltRunPixelateColumns_A1R5G5B5_R8G8B8, e = &BltRunPixelateRows_A1R5G5B5_R8G8B8;
  EXPECT_EQ(c, (&BltRunPixelateColumnsCell<FmtA1R5G5B5, FmtR8G8B8>::Run));
  EXPECT_NE(c, e);
}

}  // namespace
