// BltConvert and BltConvertFlipped: every pair in every plane mode against the
// pixel core's reference converter, round trips, the worked values, and the
// flipped copy's clipping on odd sizes.
#include <gtest/gtest.h>

#include <set>

#include "pixel/copy/blt_convert.h"
#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/pixel_pair_table.h"
#include "pixel_copy/test_image.h"
#include "pixel_core/pixel_reference.h"

namespace {

class BltConvertTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildPixelTables(); }
};

// The expected destination pixel of a copy in plane mode `mode`; the plane
// byte to write (modes 3 and 4) goes to *plane.
uint32_t ExpectedCopy(int d, int s, uint32_t v, int mode, BYTE sourcePlane, BYTE* plane) {
  ref::Wide w = ref::Widen(s, v);
  const uint32_t c = (mode == 2 || mode == 4) ? ref::Mul(sourcePlane, w.a) : w.a;
  if (mode >= 3) {
    *plane = BYTE(c);
    w.a = 255;
  } else {
    w.a = c;
  }
  if (d == s && !ref::HasAlpha(d)) return v;  // same format without alpha: all bits kept
  return ref::Narrow(d, w);
}

// Images for one mode: 0 plain, 1 keyed, 2 source plane, 3 destination plane, 4 both.
struct ModeImages {
  CTestImage src, dst;
  ModeImages(int d, int s, int mode, int srcW, int srcH, int dstW, int dstH)
      : src(srcW, srcH, s, mode == 2 || mode == 4), dst(dstW, dstH, d, mode == 3 || mode == 4) {
    src.m_Keyed = mode == 1;
    src.m_StoredKey = 0xFFFFFFFFu;
  }
};

using Family = bool (*)(BlitParams);

// Copies the whole source to (dx, dy) and checks every destination byte:
// the clipped area converted pixel by pixel (source rows reversed when
// flipped), everything else unchanged.
void CheckFamily(Family family, bool flipped, int d, int s, int mode, int dx, int dy, std::mt19937& rng) {
  ModeImages im(d, s, mode, 5, 3, 6, 7);
  im.src.Randomize(rng);
  im.dst.Randomize(rng);
  const CTestImage before = im.dst;
  const RECT srcRect{0, 0, 5, 3};
  const RECT clip{0, 0, 6, 7};
  BlitParams p = im.dst.MakeBlitParams(&im.src, dx, dy, srcRect, clip, 255, 0);
  ASSERT_TRUE(family(p));

  POINT pt{dx, dy};
  RECT r = srcRect;
  ASSERT_TRUE(ClipBlt(pt, r, clip, 6, 7, 5, 3));
  const int rows = r.bottom - r.top;
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= pt.x && x < pt.x + (r.right - r.left) && y >= pt.y && y < pt.y + rows;
      uint32_t want = before.Pixel(x, y);
      BYTE wantPlane = mode >= 3 ? const_cast<CTestImage&>(before).Plane(x, y) : 0;
      if (inside) {
        const int sx = r.left + (x - pt.x);
        const int k = y - pt.y;
        const int sy = flipped ? r.bottom - 1 - k : r.top + k;
        const BYTE sp = (mode == 2 || mode == 4) ? im.src.Plane(sx, sy) : 0;
        want = ExpectedCopy(d, s, im.src.Pixel(sx, sy), mode, sp, &wantPlane);
      }
      ASSERT_EQ(im.dst.Pixel(x, y), want) << FormatName(d) << " <- " << FormatName(s) << " mode " << mode
                                          << " at " << x << "," << y;
      if (mode >= 3) {
        ASSERT_EQ(im.dst.Plane(x, y), wantPlane) << FormatName(d) << " <- " << FormatName(s);
      }
    }
    // The spare bytes at the end of the row are never written.
    for (int i = 6 * im.dst.Bytes(); i < im.dst.m_Pitch; ++i)
      ASSERT_EQ(im.dst.m_Pixels[size_t(y) * im.dst.m_Pitch + i], before.m_Pixels[size_t(y) * before.m_Pitch + i]);
  }
}

TEST_F(BltConvertTest, EveryPairInEveryModeMatchesTheReference) {
  std::mt19937 rng(7);
  for (int d : AllFormats())
    for (int s : AllFormats())
      for (int mode = 0; mode <= 4; ++mode) {
        CheckFamily(&BltConvert, false, d, s, mode, 1, 2, rng);
        CheckFamily(&BltConvert, false, d, s, mode, -2, 5, rng);  // cut on the left and at the bottom
      }
}

TEST_F(BltConvertTest, FlippedEveryPairInEveryModeIsTheCopyWithRowsReversed) {
  std::mt19937 rng(8);
  for (int d : AllFormats())
    for (int s : AllFormats())
      for (int mode = 0; mode <= 4; ++mode) {
        CheckFamily(&BltConvertFlipped, true, d, s, mode, 0, 0, rng);
        CheckFamily(&BltConvertFlipped, true, d, s, mode, 3, -1, rng);  // cut at the top and on the right
      }
}

// Every pair converted there and back: the reference converter's round trip.
TEST_F(BltConvertTest, RoundTripsBetweenAllPairsMatchTheReference) {
  std::mt19937 rng(9);
  for (int a : AllFormats()) {
    for (int b : AllFormats()) {
      CTestImage src(7, 3, a), mid(7, 3, b), back(7, 3, a);
      src.Randomize(rng);
      ASSERT_TRUE(mid.Blt(&src, 0, 0, 0, 0, 7, 3, 255));
      ASSERT_TRUE(back.Blt(&mid, 0, 0, 0, 0, 7, 3, 255));
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
          const uint32_t v = src.Pixel(x, y);
          const uint32_t there = (a == b && !ref::HasAlpha(a)) ? v : ref::From(b, a, v);
          const uint32_t want = (a == b && !ref::HasAlpha(a)) ? v : ref::From(a, b, there);
          ASSERT_EQ(mid.Pixel(x, y), there) << FormatName(a) << " -> " << FormatName(b);
          ASSERT_EQ(back.Pixel(x, y), want) << FormatName(a) << " -> " << FormatName(b) << " -> back";
        }
    }
  }
}

struct OnePixel {
  int dst, src;
  uint32_t value, expected;
};

// One pixel in plane mode 0.
uint32_t ConvertOne(int d, int s, uint32_t v, Family family = &BltConvert) {
  CTestImage src(1, 1, s, false, 0), dst(1, 1, d, false, 0);
  src.SetPixel(0, 0, v);
  EXPECT_TRUE(family(dst.MakeBlitParams(&src, 0, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, 255, 0)));
  return dst.Pixel(0, 0);
}

TEST_F(BltConvertTest, WorkedValues) {
  const OnePixel cases[] = {
      {21, 23, 0xFFFF, 0xFFF8FCF8},     {21, 23, 0x8410, 0xFF808080},  {23, 20, 0xFF8001, 0xFC00},
      {26, 21, 0x0FFFFFFF, 0x0FFF},     {26, 21, 0x10FFFFFF, 0x1FFF},  {25, 21, 0x01000000, 0x8000},
      {25, 21, 0x00FFFFFF, 0x7FFF},     {21, 26, 0x8F00, 0x8FF00000},  {21, 26, 0x0FFF, 0x00F0F0F0},
      {21, 24, 0x7FFF, 0xFFF8F8F8},     {21, 25, 0x7FFF, 0x00F8F8F8},  {21, 27, 0xFF, 0xFFE0E0C0},
      {27, 20, 0xFFFFFF, 0xFF},         {22, 21, 0x80123456, 0x00123456}, {30, 21, 0x80123456, 0xF135},
      {29, 26, 0x1234, 0x1F25},         {22, 22, 0xAB123456, 0xAB123456}, {24, 24, 0x801F, 0x801F},
      {30, 30, 0x0123, 0x0123},         {22, 24, 0x001F, 0x000000F8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertOne(c.dst, c.src, c.value), c.expected) << FormatName(c.dst) << " <- " << FormatName(c.src);
    EXPECT_EQ(ConvertOne(c.dst, c.src, c.value, &BltConvertFlipped), c.expected) << "flipped";
  }
}

// A1R5G5B5 from A4R4G4B4 in the five modes, with plane byte 200.
TEST_F(BltConvertTest, ModesOnA1R5G5B5FromA4R4G4B4) {
  struct Case {
    uint32_t value;
    int mode;
    uint32_t pixel;
    int plane;  // -1: no destination plane
  };
  const Case cases[] = {{0x1234, 0, 0x90C8, -1}, {0x1234, 1, 0x90C8, -1}, {0x1234, 2, 0x90C8, -1},
                        {0x1234, 3, 0x90C8, 31}, {0x1234, 4, 0x90C8, 24}, {0x0234, 0, 0x10C8, -1},
                        {0x0234, 2, 0x10C8, -1}, {0x0234, 3, 0x90C8, 0},  {0x0234, 4, 0x90C8, 0}};
  for (const auto& c : cases) {
    ModeImages im(25, 26, c.mode, 1, 1, 1, 1);
    im.src.SetPixel(0, 0, c.value);
    if (c.mode == 2 || c.mode == 4) im.src.Plane(0, 0) = 200;
    ASSERT_TRUE(BltConvert(im.dst.MakeBlitParams(&im.src, 0, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, 255, 0)));
    EXPECT_EQ(im.dst.Pixel(0, 0), c.pixel) << "mode " << c.mode;
    if (c.plane >= 0) {
      EXPECT_EQ(im.dst.Plane(0, 0), c.plane) << "mode " << c.mode;
    }
  }
}

TEST_F(BltConvertTest, FormatsOutsideTheTenAndNullBitsAreRefused) {
  for (Family family : {&BltConvert, &BltConvertFlipped}) {
    for (int bad : {0, 28, 31, 103}) {
      CTestImage src(2, 2, 21), dst(2, 2, 21);
      BlitParams p = dst.MakeBlitParams(&src, 0, 0, {0, 0, 2, 2}, {0, 0, 2, 2}, 255, 0);
      const std::vector<BYTE> before = dst.m_Pixels;
      p.dstFormat = bad;
      EXPECT_FALSE(family(p));
      p.dstFormat = 21;
      p.srcFormat = bad;
      EXPECT_FALSE(family(p));
      EXPECT_EQ(dst.m_Pixels, before);
    }
    CTestImage src(2, 2, 21), dst(2, 2, 21);
    BlitParams p = dst.MakeBlitParams(&src, 0, 0, {0, 0, 2, 2}, {0, 0, 2, 2}, 255, 0);
    p.srcBits = nullptr;
    EXPECT_FALSE(family(p));
    p = dst.MakeBlitParams(&src, 0, 0, {0, 0, 2, 2}, {0, 0, 2, 2}, 255, 0);
    p.dstBits = nullptr;
    EXPECT_FALSE(family(p));
    // Nothing left after clipping: true, nothing written.
    const std::vector<BYTE> before = dst.m_Pixels;
    p = dst.MakeBlitParams(&src, 100, 0, {0, 0, 2, 2}, {0, 0, 2, 2}, 255, 0);
    EXPECT_TRUE(family(p));
    EXPECT_EQ(dst.m_Pixels, before);
  }
}

// The 5 x 6 R3G3B2 source whose pixel (r, c) holds r * 16 + c, flipped into a
// 6 x 6 destination at several points and clip rectangles.
TEST_F(BltConvertTest, FlippedCopyOfAnOddSizeClipsBeforeTurning) {
  struct Case {
    int dx, dy;
    RECT clip;
    int firstRow, rowCount;   // destination rows written
    int firstCol, colCount;   // destination columns written
    int firstSrcCol;          // source column of the first written column
    int srcRowOfFirst;        // source row that lands on the first written row
  };
  const Case cases[] = {
      {0, 0, {0, 0, 6, 6}, 0, 6, 0, 5, 0, 5},
      {-1, -2, {0, 0, 6, 6}, 0, 4, 0, 4, 1, 5},
      {0, 0, {0, 0, 6, 3}, 0, 3, 0, 5, 0, 2},
      {0, 1, {0, 0, 6, 6}, 1, 5, 0, 5, 0, 4},
  };
  for (const auto& c : cases) {
    CTestImage src(5, 6, 27), dst(6, 6, 27);
    for (int r = 0; r < 6; ++r)
      for (int col = 0; col < 5; ++col) src.SetPixel(col, r, uint32_t(r * 16 + col));
    for (auto& b : dst.m_Pixels) b = 0xEE;
    ASSERT_TRUE(BltConvertFlipped(dst.MakeBlitParams(&src, c.dx, c.dy, {0, 0, 5, 6}, c.clip, 255, 0)));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool written =
            y >= c.firstRow && y < c.firstRow + c.rowCount && x >= c.firstCol && x < c.firstCol + c.colCount;
        const uint32_t want = written ? uint32_t((c.srcRowOfFirst - (y - c.firstRow)) * 16 +
                                                 (c.firstSrcCol + x - c.firstCol))
                                      : 0xEE;
        ASSERT_EQ(dst.Pixel(x, y), want) << "point " << c.dx << "," << c.dy << " at " << x << "," << y;
      }
  }
}

// Flipped mode 2 on A8R8G8B8: each alpha from the plane row of the same reversed source row.
TEST_F(BltConvertTest, FlippedSourcePlaneFollowsTheReversedRows) {
  CTestImage src(3, 3, 21, true), dst(3, 3, 21);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      src.SetPixel(x, y, 0xC0000000u | uint32_t(y));
      src.Plane(x, y) = BYTE(100 + 50 * y);
    }
  ASSERT_TRUE(BltConvertFlipped(dst.MakeBlitParams(&src, 0, 0, {0, 0, 3, 3}, {0, 0, 3, 3}, 255, 0)));
  for (int y = 0; y < 3; ++y) {
    const int sy = 2 - y;
    EXPECT_EQ(dst.Pixel(1, y), (uint32_t(0xC0 * (100 + 50 * sy) / 255) << 24) | uint32_t(sy));
  }
}

// The names of the workers reach the cells of the dispatch table; the three
// 16-bit formats without alpha share one worker.
TEST_F(BltConvertTest, WorkerNamesAndSharing) {
  EXPECT_EQ(&BltConvert_X1R5G5B5_X1R5G5B5, &BltConvert_R5G6B5_R5G6B5);
  EXPECT_EQ(&BltConvert_X4R4G4B4_X4R4G4B4, &BltConvert_R5G6B5_R5G6B5);
  EXPECT_EQ(PixelPairTable<BltConvertCell>::Find(24, 24), &BltConvert_R5G6B5_R5G6B5);
  EXPECT_EQ(PixelPairTable<BltConvertCell>::Find(21, 23), &BltConvert_A8R8G8B8_R5G6B5);
  EXPECT_EQ(PixelPairTable<BltConvertFlippedCell>::Find(30, 30), &BltConvertFlipped_R5G6B5_R5G6B5);
  EXPECT_EQ(PixelPairTable<BltConvertFlippedCell>::Find(21, 23), &BltConvertFlipped_A8R8G8B8_R5G6B5);
  std::set<void*> copy, flipped;
  for (int d = 0; d < 10; ++d)
    for (int s = 0; s < 10; ++s) {
      copy.insert(reinterpret_cast<void*>(PixelPairTable<BltConvertCell>::At(d, s)));
      flipped.insert(reinterpret_cast<void*>(PixelPairTable<BltConvertFlippedCell>::At(d, s)));
    }
  EXPECT_EQ(copy.size(), 98u);
  EXPECT_EQ(flipped.size(), 98u);

  // A worker called by its name.
  CTestImage src(1, 1, 23, false, 0), dst(1, 1, 21, false, 0);
  src.SetPixel(0, 0, 0xFFFF);
  EXPECT_TRUE(BltConvert_A8R8G8B8_R5G6B5(dst.MakeBlitParams(&src, 0, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, 255, 0)));
  EXPECT_EQ(dst.Pixel(0, 0), 0xFFF8FCF8u);
}

}  // namespace
