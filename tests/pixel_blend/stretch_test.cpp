// BltStretch and BltStretchAffectedRect: the worked cases, drawing against a
// plain model for every pair and mode, clipping that does not change what is
// drawn, and the results of the refusals.
#include <gtest/gtest.h>

#include "foundation/cpu_info.h"
#include "pixel/blend/stretch_blit.h"
#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/blit_params.h"
#include "pixel/core/simd_level.h"
#include "pixel_blend/blend_reference.h"

namespace {

using blend_test::Expected;
using blend_test::ModeImages;
using blend_test::OutsideUnchanged;
using blend_test::SameRect;

StretchBlitParams StretchRecord(CTestImage& dst, CTestImage& src, RECT dstRect, RECT srcRect, RECT clip,
                                int opacity = 255) {
  const BlitParams b = dst.MakeBlitParams(&src, 0, 0, srcRect, clip, opacity, 0);
  StretchBlitParams p;
  p.dstBits = b.dstBits, p.srcBits = b.srcBits, p.dstFormat = b.dstFormat, p.srcFormat = b.srcFormat;
  p.dstAlpha = b.dstAlpha, p.srcAlpha = b.srcAlpha, p.useColorKey = b.useColorKey, p.colorKey = b.colorKey;
  p.dstWidth = b.dstWidth, p.dstHeight = b.dstHeight, p.srcWidth = b.srcWidth, p.srcHeight = b.srcHeight;
  p.dstPitch = b.dstPitch, p.srcPitch = b.srcPitch, p.dstAlphaPitch = b.dstAlphaPitch;
  p.srcAlphaPitch = b.srcAlphaPitch;
  p.dstRect = dstRect, p.srcRect = srcRect, p.clipRect = clip, p.opacity = opacity;
  return p;
}

// The source position of destination position x: the first and the last
// positions of the given rectangles correspond, halves rounded up, held to
// the source image.
int Sample(int x, LONG dl, LONG dr, LONG sl, LONG sr, int size) {
  const long long dw = dr - dl, sw = sr - sl;
  long long v = sl + ((long long)(x - dl) * 2 * (sw - 1) + (dw - 1)) / (2 * (dw - 1));
  return int(v < 0 ? 0 : v >= size ? size - 1 : v);
}

// The worked cases: a 640 x 480 destination, a 100 x 100 source (60 x 100
// where said), clip (0, 0, 640, 480) unless said.
TEST(Stretch, AffectedRectanglesAndResultsOfTheWorkedCases) {
  struct Case {
    const char* what;
    RECT dst, src, clip;
    int srcW;
    RECT affected;
  };
  const Case cases[] = {
      {"inside", {10, 10, 210, 210}, {0, 0, 100, 100}, {0, 0, 640, 480}, 100, {10, 10, 210, 210}},
      {"right of the destination", {540, 10, 740, 210}, {0, 0, 100, 100}, {0, 0, 640, 480}, 100, {540, 10, 640, 210}},
      {"clip edges below 0 act as 0", {-50, -50, 150, 150}, {0, 0, 100, 100}, {-100, -100, 640, 480}, 100,
       {0, 0, 150, 150}},
      {"source left of its image", {10, 10, 210, 210}, {-50, 0, 50, 100}, {0, 0, 640, 480}, 100, {110, 10, 210, 210}},
      {"source beyond a 60-wide image", {10, 10, 210, 210}, {0, 0, 100, 100}, {0, 0, 640, 480}, 60,
       {10, 10, 129, 210}},
      {"two pixels each way", {10, 10, 12, 12}, {0, 0, 2, 2}, {0, 0, 640, 480}, 100, {10, 10, 12, 12}},
      {"one pixel wide", {10, 10, 11, 210}, {0, 0, 100, 100}, {0, 0, 640, 480}, 100, {0, 0, 0, 0}},
      {"source one pixel tall", {10, 10, 210, 210}, {0, 0, 100, 1}, {0, 0, 640, 480}, 100, {0, 0, 0, 0}},
      {"outside the clip", {0, 0, 100, 100}, {0, 0, 100, 100}, {100, 0, 200, 100}, 100, {0, 0, 0, 0}},
      {"clip right 0", {0, 0, 100, 100}, {0, 0, 100, 100}, {-10, 0, 0, 480}, 100, {0, 0, 0, 0}},
      {"clip bottom 0", {0, 0, 100, 100}, {0, 0, 100, 100}, {0, -10, 640, 0}, 100, {0, 0, 0, 0}},
      {"rectangles spanning the 32-bit range", {-2147483647 - 1, 0, 2147483647, 100}, {0, 0, 100, 100},
       {0, 0, 640, 480}, 100, {0, 0, 640, 100}},
  };
  std::mt19937 rng(1);
  for (const Case& c : cases) {
    CTestImage dst(640, 480, 22, false, 0), src(c.srcW, 100, 21, false, 0);
    src.Randomize(rng);
    const StretchBlitParams p = StretchRecord(dst, src, c.dst, c.src, c.clip);
    const RECT got = BltStretchAffectedRect(p);
    EXPECT_TRUE(SameRect(got, c.affected)) << c.what << ": " << got.left << "," << got.top << "," << got.right << ","
                                           << got.bottom;
    EXPECT_TRUE(SameRect(CalcStretchAffectedRect(p), c.affected)) << c.what;
    const CTestImage before = dst;
    EXPECT_TRUE(BltStretch(p)) << c.what;
    EXPECT_TRUE(OutsideUnchanged(dst, before, c.affected)) << c.what;
    // Whatever it drew, it drew only opaque source pixels into the affected area.
    if (c.affected.right > c.affected.left) {
      EXPECT_NE(dst.Pixel(c.affected.left, c.affected.top), 0xCDCDCDCDu) << c.what;
      EXPECT_NE(dst.Pixel(c.affected.right - 1, c.affected.bottom - 1), 0xCDCDCDCDu) << c.what;
    }
  }
}

TEST(Stretch, RefusalsOfTheDispatchers) {
  CTestImage dst(64, 64, 21), src(32, 32, 21);
  StretchBlitParams p = StretchRecord(dst, src, {0, 0, 64, 64}, {0, 0, 32, 32}, {0, 0, 64, 64});
  const std::vector<BYTE> before = dst.m_Pixels;
  for (int bad : {28, 103}) {
    StretchBlitParams q = p;
    q.dstFormat = bad;
    EXPECT_FALSE(BltStretch(q));
    EXPECT_TRUE(SameRect(BltStretchAffectedRect(q), {0, 0, 0, 0}));
    q = p;
    q.srcFormat = bad;
    EXPECT_FALSE(BltStretch(q));
    EXPECT_TRUE(SameRect(BltStretchAffectedRect(q), {0, 0, 0, 0}));
  }
  // Null bits: false, while the affected rectangle does not look at the bits.
  StretchBlitParams q = p;
  q.dstBits = nullptr;
  EXPECT_FALSE(BltStretch(q));
  EXPECT_TRUE(SameRect(BltStretchAffectedRect(q), {0, 0, 64, 64}));
  q = p;
  q.srcBits = nullptr;
  EXPECT_FALSE(BltStretch(q));
  EXPECT_EQ(dst.m_Pixels, before);
}

// Every pair in every mode, stretched up and down with the rectangles cut by
// the clip, both images and source overhangs: each drawn pixel is the
// reference blend of its sample, nothing outside the clipped rectangle changes.
TEST(Stretch, EveryPairInEveryModeDrawsItsSamples) {
  BuildPixelTables();
  struct Geometry {
    const char* what;
    RECT dst, src, clip;
  };
  // Destination 9 x 7, source 5 x 4.
  const Geometry shapes[] = {
      {"up", {1, 1, 9, 7}, {0, 0, 5, 4}, {0, 0, 9, 7}},
      {"down and flat", {0, 2, 3, 4}, {0, 0, 5, 4}, {0, 0, 9, 7}},
      {"cut by all edges", {-3, -2, 12, 9}, {-1, 0, 6, 5}, {1, 1, 8, 6}},
      {"mirrored sizes", {2, 0, 6, 7}, {1, 1, 5, 3}, {0, 0, 9, 7}},
  };
  std::mt19937 rng(21);
  for (int d : AllFormats())
    for (int s : AllFormats())
      for (int mode = 0; mode <= 4; ++mode)
        for (const Geometry& g : shapes)
          for (int opacity : {255, 90}) {
            ModeImages im(d, s, mode, 5, 4, 9, 7);
            im.src.Randomize(rng);
            im.dst.Randomize(rng);
            if (mode == 1) blend_test::PlantKey(im.src);
            const CTestImage before = im.dst;
            const StretchBlitParams p = StretchRecord(im.dst, im.src, g.dst, g.src, g.clip, opacity);
            ASSERT_TRUE(BltStretch(p));
            RECT cd = g.dst, cs = g.src;
            ASSERT_TRUE(ClipStretchBlt(cd, cs, g.clip, 9, 7, 5, 4)) << g.what;
            for (int y = cd.top; y < cd.bottom; ++y)
              for (int x = cd.left; x < cd.right; ++x) {
                const int sx = Sample(x, g.dst.left, g.dst.right, g.src.left, g.src.right, 5);
                const int sy = Sample(y, g.dst.top, g.dst.bottom, g.src.top, g.src.bottom, 4);
                BYTE plane = mode >= 3 ? before.m_Plane[size_t(y) * before.m_AlphaPitch + x] : 0;
                const BYTE sp = (mode == 2 || mode == 4) ? im.src.Plane(sx, sy) : 0;
                const uint32_t want = Expected(d, s, before.Pixel(x, y), im.src.Pixel(sx, sy), mode, p.colorKey,
                                               plane, sp, opacity);
                ASSERT_EQ(im.dst.Pixel(x, y), want) << FormatName(d) << " <- " << FormatName(s) << " mode " << mode
                                                    << " " << g.what << " at " << x << "," << y;
                if (mode >= 3) {
                  ASSERT_EQ(im.dst.Plane(x, y), plane);
                }
              }
            ASSERT_TRUE(OutsideUnchanged(im.dst, before, cd)) << g.what;
          }
}

// The pairs with row kernels over wide rows (past the kernels' gather buffer
// of 1024 pixels, rows repeated and not, odd widths, cut by the clip), in
// every mode: each drawn pixel and plane byte is the reference blend of its
// sample, on the processor's kernels and with them held back to SSE2. Source
// alphas and both planes take 0 and 255 often.
TEST(Stretch, KernelPairsOverWideRowsDrawTheirSamples) {
  BuildPixelTables();
  struct Geometry {
    const char* what;
    int dstW, dstH, srcW, srcH;
    RECT dst, src, clip;
  };
  const Geometry shapes[] = {
      {"up past the buffer", 1203, 7, 41, 3, {-5, 0, 1200, 7}, {0, 0, 41, 3}, {2, 1, 1201, 7}},
      {"down", 61, 5, 397, 13, {0, 0, 61, 5}, {3, 1, 390, 13}, {0, 0, 60, 5}},
  };
  const int kFormats[] = {21, 22, 23, 20};
  std::mt19937 rng(77);
  auto pick = [&] {
    const uint32_t r = rng() % 4;
    return BYTE(r == 0 ? 0 : r == 1 ? 255 : rng());
  };
  for (int d : {22, 23, 20, 21})
    for (int s : kFormats)
      for (int mode = 0; mode <= 4; ++mode)
        for (const Geometry& g : shapes)
          for (int opacity : {255, 200, 1}) {
            ModeImages im(d, s, mode, g.srcW, g.srcH, g.dstW, g.dstH);
            im.src.Randomize(rng);
            im.dst.Randomize(rng);
            for (BYTE& b : im.src.m_Plane) b = pick();
            for (BYTE& b : im.dst.m_Plane) b = pick();
            if (s == 21)
              for (int y = 0; y < g.srcH; ++y)
                for (int x = 0; x < g.srcW; ++x) im.src.m_Pixels[size_t(y) * im.src.m_Pitch + size_t(x) * 4 + 3] = pick();
            if (mode == 1) blend_test::PlantKey(im.src);
            const CTestImage before = im.dst;
            for (bool holdBack : {false, true}) {
              HoldBackPixelAvx2(holdBack);
              im.dst = before;
              const StretchBlitParams p = StretchRecord(im.dst, im.src, g.dst, g.src, g.clip, opacity);
              ASSERT_TRUE(BltStretch(p));
              HoldBackPixelAvx2(false);
              RECT cd = g.dst, cs = g.src;
              ASSERT_TRUE(ClipStretchBlt(cd, cs, g.clip, g.dstW, g.dstH, g.srcW, g.srcH)) << g.what;
              for (int y = cd.top; y < cd.bottom; ++y)
                for (int x = cd.left; x < cd.right; ++x) {
                  const int sx = Sample(x, g.dst.left, g.dst.right, g.src.left, g.src.right, g.srcW);
                  const int sy = Sample(y, g.dst.top, g.dst.bottom, g.src.top, g.src.bottom, g.srcH);
                  BYTE plane = mode >= 3 ? before.m_Plane[size_t(y) * before.m_AlphaPitch + x] : 0;
                  const BYTE sp = (mode == 2 || mode == 4) ? im.src.Plane(sx, sy) : 0;
                  const uint32_t want = Expected(d, s, before.Pixel(x, y), im.src.Pixel(sx, sy), mode, p.colorKey,
                                                 plane, sp, opacity);
                  ASSERT_EQ(im.dst.Pixel(x, y), want) << FormatName(d) << " <- " << FormatName(s) << " mode " << mode
                                                      << " " << g.what << " opacity " << opacity << " at " << x << ","
                                                      << y << " hold " << holdBack;
                  if (mode >= 3) {
                    ASSERT_EQ(im.dst.Plane(x, y), plane) << FormatName(d) << " <- " << FormatName(s) << " mode "
                                                         << mode << " at " << x << "," << y;
                  }
                }
              ASSERT_TRUE(OutsideUnchanged(im.dst, before, cd)) << g.what;
            }
          }
}

// Known samples: a 2 x 2 source over 3 x 3 (the middle takes the half
// rounded up) and 4 x 1 rows over 2 columns (the two ends).
TEST(Stretch, SamplesOfSmallStretches) {
  CTestImage src(4, 2, 27, false, 0), dst(3, 3, 27, false, 0);
  for (int x = 0; x < 4; ++x) {
    src.SetPixel(x, 0, uint32_t(x));
    src.SetPixel(x, 1, uint32_t(0x10 + x));
  }
  ASSERT_TRUE(BltStretch(StretchRecord(dst, src, {0, 0, 3, 3}, {0, 0, 2, 2}, {0, 0, 3, 3})));
  const uint32_t up[3][3] = {{0x00, 0x01, 0x01}, {0x10, 0x11, 0x11}, {0x10, 0x11, 0x11}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.Pixel(x, y), up[y][x]) << x << "," << y;
  CTestImage narrow(2, 2, 27, false, 0);
  ASSERT_TRUE(BltStretch(StretchRecord(narrow, src, {0, 0, 2, 2}, {0, 0, 4, 2}, {0, 0, 2, 2})));
  EXPECT_EQ(narrow.Pixel(0, 0), 0x00u);
  EXPECT_EQ(narrow.Pixel(1, 0), 0x03u);
  EXPECT_EQ(narrow.Pixel(1, 1), 0x13u);
}

// Cutting by the clip rectangle or by the destination's edge shows the pixels
// the whole stretch shows there, also where a clip edge and a source overhang
// fall on the same side (the edge is the tighter of the two, not moved twice).
TEST(Stretch, ClippingDoesNotChangeWhatIsDrawn) {
  struct Case {
    const char* what;
    RECT dst, src;
    RECT clip;
  };
  // A 30 x 30 source; destination 200 x 120.
  const Case cases[] = {
      {"clip and overhang on the left", {-10, 0, 100, 100}, {-50, 0, 40, 40}, {0, 0, 200, 120}},
      {"clip and overhang on the right", {100, 0, 220, 100}, {0, 0, 45, 30}, {0, 0, 190, 120}},
      {"clip on all sides", {5, 5, 150, 110}, {-3, -4, 33, 35}, {20, 15, 90, 70}},
      {"clip at the bottom with an overhang", {0, 30, 60, 140}, {0, 0, 30, 50}, {0, 0, 200, 100}},
  };
  std::mt19937 rng(9);
  for (const Case& c : cases) {
    CTestImage src(30, 30, 23, false, 0);
    src.Randomize(rng);
    // The whole stretch into an image large enough to hold it.
    CTestImage whole(400, 300, 21, false, 0);
    const LONG ox = 100, oy = 100;
    const RECT shifted{c.dst.left + ox, c.dst.top + oy, c.dst.right + ox, c.dst.bottom + oy};
    ASSERT_TRUE(BltStretch(StretchRecord(whole, src, shifted, c.src, {0, 0, 400, 300})));
    CTestImage cut(200, 120, 21, false, 0);
    const StretchBlitParams p = StretchRecord(cut, src, c.dst, c.src, c.clip);
    ASSERT_TRUE(BltStretch(p));
    const RECT area = BltStretchAffectedRect(p);
    ASSERT_LT(area.left, area.right) << c.what;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x) {
        const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
        // Inside the clip, a pixel is drawn exactly where the whole stretch drew one.
        const bool inClip = x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
        const uint32_t w = whole.Pixel(x + ox, y + oy);
        if (inClip) {
          ASSERT_EQ(cut.Pixel(x, y), w) << c.what << " at " << x << "," << y;
        }
        if (!inside) {
          ASSERT_EQ(cut.Pixel(x, y), 0xCDCDCDCDu) << c.what << " at " << x << "," << y;
        }
      }
  }
}

}  // namespace
