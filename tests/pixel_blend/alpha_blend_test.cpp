// BltAlphaBlend: every pair in every mode against the reference operators,
// clipping at all four edges, the same-format fast cells and their choice by
// the processor features, clamps, refusals and the worker names.
#include <gtest/gtest.h>

#include <set>

#include "foundation/cpu_info.h"
#include "pixel/blend/blt_alpha_blend.h"
#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/blend_rect.h"
#include "pixel/core/pixel.h"
#include "pixel/core/pixel_pair_table.h"
#include "pixel_blend/blend_reference.h"

namespace {

using blend_test::Expected;
using blend_test::ModeImages;
using blend_test::OutsideUnchanged;

class AlphaBlendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildPixelTables();
    SetCpuFeaturesOverride(0);  // the per-pixel walk in every cell unless a test says otherwise
  }
  void TearDown() override { ClearCpuFeaturesOverride(); }
};

struct Placement {
  const char* what;
  int dx, dy;
  RECT src, clip;
};

// Destination 7 x 6, source 6 x 5.
const Placement kPlacements[] = {
    {"inside", 1, 1, {0, 0, 6, 5}, {0, 0, 7, 6}},
    {"cut left and top by the destination", -2, -1, {0, 0, 6, 5}, {0, 0, 7, 6}},
    {"cut right and bottom by the destination", 3, 4, {0, 0, 6, 5}, {0, 0, 7, 6}},
    {"cut on all four edges by the clip", 0, 0, {0, 0, 6, 5}, {1, 1, 5, 4}},
    {"source rectangle reaching left of and above its image", 2, 1, {-1, -2, 4, 5}, {0, 0, 7, 6}},
};

// Blends with the record of the front end and checks every destination byte:
// the clipped area pixel by pixel against the reference, everything else unchanged.
void CheckPair(int d, int s, int mode, const Placement& pl, int opacity, std::mt19937& rng) {
  ModeImages im(d, s, mode, 6, 5, 7, 6);
  im.src.Randomize(rng);
  im.dst.Randomize(rng);
  if (mode == 1) blend_test::PlantKey(im.src);
  const CTestImage before = im.dst;
  const BlitParams p = im.dst.MakeBlitParams(&im.src, pl.dx, pl.dy, pl.src, pl.clip, opacity, 0);
  ASSERT_TRUE(BltAlphaBlend(p));

  POINT pt{pl.dx, pl.dy};
  RECT r = pl.src;
  ASSERT_TRUE(ClipBlt(pt, r, pl.clip, 7, 6, 6, 5));
  const RECT area{pt.x, pt.y, pt.x + (r.right - r.left), pt.y + (r.bottom - r.top)};
  int keyedOut = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const int sx = r.left + x - pt.x, sy = r.top + y - pt.y;
      BYTE plane = mode >= 3 ? before.m_Plane[size_t(y) * before.m_AlphaPitch + x] : 0;
      const BYTE sp = (mode == 2 || mode == 4) ? im.src.Plane(sx, sy) : 0;
      const uint32_t want = Expected(d, s, before.Pixel(x, y), im.src.Pixel(sx, sy), mode, p.colorKey, plane, sp,
                                     opacity);
      if (mode == 1 && (sx + sy) % 3 == 0) {
        ++keyedOut;
        ASSERT_EQ(im.dst.Pixel(x, y), before.Pixel(x, y)) << "a key pixel was drawn";
      }
      ASSERT_EQ(im.dst.Pixel(x, y), want) << FormatName(d) << " <- " << FormatName(s) << " mode " << mode << " "
                                          << pl.what << " opacity " << opacity << " at " << x << "," << y;
      if (mode >= 3) {
        ASSERT_EQ(im.dst.Plane(x, y), plane) << FormatName(d) << " <- " << FormatName(s) << " mode " << mode;
      }
    }
  if (mode == 1) {
    ASSERT_GT(keyedOut, 0);
  }
  ASSERT_TRUE(OutsideUnchanged(im.dst, before, area)) << FormatName(d) << " <- " << FormatName(s) << " " << pl.what;
}

TEST_F(AlphaBlendTest, EveryPairInEveryModeMatchesTheReference) {
  std::mt19937 rng(17);
  for (int d : AllFormats())
    for (int s : AllFormats())
      for (int mode = 0; mode <= 4; ++mode)
        for (const Placement& pl : kPlacements)
          for (int opacity : {255, 0, int(rng() % 254) + 1}) CheckPair(d, s, mode, pl, opacity, rng);
}

TEST_F(AlphaBlendTest, OpacityIsClampedAndTheLevelIgnored) {
  std::mt19937 rng(3);
  for (int d : AllFormats())
    for (int s : {20, 21, 23}) {
      struct Pair {
        int given, same;
      };
      for (const Pair c : {Pair{-1, 0}, Pair{-100000, 0}, Pair{256, 255}, Pair{1000, 255}}) {
        CTestImage src(4, 3, s), a(5, 4, d), b(5, 4, d);
        src.Randomize(rng);
        a.Randomize(rng);
        b.m_Pixels = a.m_Pixels;
        ASSERT_TRUE(BltAlphaBlend(a.MakeBlitParams(&src, 1, 1, {0, 0, 4, 3}, {0, 0, 5, 4}, c.given, 77)));
        ASSERT_TRUE(BltAlphaBlend(b.MakeBlitParams(&src, 1, 1, {0, 0, 4, 3}, {0, 0, 5, 4}, c.same, -5)));
        ASSERT_EQ(a.m_Pixels, b.m_Pixels) << FormatName(d) << " <- " << FormatName(s) << " opacity " << c.given;
      }
    }
}

TEST_F(AlphaBlendTest, RefusalsAndNothingLeftAfterClipping) {
  CTestImage src(4, 4, 21), dst(4, 4, 22);
  const std::vector<BYTE> before = dst.m_Pixels;
  BlitParams p = dst.MakeBlitParams(&src, 0, 0, {0, 0, 4, 4}, {0, 0, 4, 4}, 255, 0);
  for (int bad : {0, 28, 103, 31}) {
    BlitParams q = p;
    q.dstFormat = bad;
    EXPECT_FALSE(BltAlphaBlend(q)) << bad;
    q = p;
    q.srcFormat = bad;
    EXPECT_FALSE(BltAlphaBlend(q)) << bad;
  }
  BlitParams q = p;
  q.srcBits = nullptr;
  EXPECT_FALSE(BltAlphaBlend(q));
  q = p;
  q.dstBits = nullptr;
  EXPECT_FALSE(BltAlphaBlend(q));
  struct Empty {
    const char* what;
    int dx, dy;
    RECT src, clip;
    int dstW;
  };
  const Empty empties[] = {
      {"right equal to left", 0, 0, {2, 0, 2, 4}, {0, 0, 4, 4}, 4},
      {"inverted", 0, 0, {3, 0, 1, 4}, {0, 0, 4, 4}, 4},
      {"outside the destination", 4, 0, {0, 0, 4, 4}, {0, 0, 4, 4}, 4},
      {"outside the clip", 0, 0, {0, 0, 2, 2}, {2, 2, 4, 4}, 4},
      {"clip right 0", 0, 0, {0, 0, 4, 4}, {-4, 0, 0, 4}, 4},
      {"destination width 0", 0, 0, {0, 0, 4, 4}, {0, 0, 4, 4}, 0},
  };
  for (const Empty& e : empties) {
    q = dst.MakeBlitParams(&src, e.dx, e.dy, e.src, e.clip, 255, 0);
    q.dstWidth = e.dstW;
    EXPECT_TRUE(BltAlphaBlend(q)) << e.what;
  }
  EXPECT_EQ(dst.m_Pixels, before);
}

// The four same-format cells with the processor features of MMX only, SSE
// only and both: the clipped area goes to the rectangle routine the core
// chooses, with the clipped point, rectangle and clamped opacity; a
// destination plane, or a key without a source plane, keeps the walk.
TEST_F(AlphaBlendTest, FastCellsHandTheClippedAreaToTheChosenRoutine) {
  struct Routines {
    int code;
    void (*mmx)(const BlitParams&);
    void (*sse)(const BlitParams&);
    void (*planeMmx)(const BlitParams&);
    void (*planeSse)(const BlitParams&);
  };
  const Routines cells[] = {
      {20, &BlendRectMmx_R8G8B8, &BlendRectSse_R8G8B8, &BlendRectPlaneMmx_R8G8B8, &BlendRectPlaneSse_R8G8B8},
      {22, &BlendRectMmx_X8R8G8B8, &BlendRectSse_X8R8G8B8, &BlendRectPlaneMmx_X8R8G8B8, &BlendRectPlaneSse_X8R8G8B8},
      {23, &BlendRectMmx_R5G6B5, &BlendRectSse_R5G6B5, &BlendRectPlaneMmx_R5G6B5, &BlendRectPlaneSse_R5G6B5},
      {24, &BlendRectMmx_X1R5G5B5, &BlendRectSse_X1R5G5B5, &BlendRectPlaneMmx_X1R5G5B5, &BlendRectPlaneSse_X1R5G5B5},
  };
  std::mt19937 rng(5);
  for (const Routines& c : cells)
    for (DWORD features : {DWORD(CPU_FEATURE_MMX), DWORD(CPU_FEATURE_SSE), DWORD(CPU_FEATURE_MMX | CPU_FEATURE_SSE)})
      for (int mode = 0; mode <= 4; ++mode)
        for (const Placement& pl : kPlacements)
          for (int opacity : {200, 1000}) {
            ModeImages im(c.code, c.code, mode, 6, 5, 7, 6);
            im.src.Randomize(rng);
            im.dst.Randomize(rng);
            if (mode == 1) blend_test::PlantKey(im.src);
            CTestImage want = im.dst;
            const BlitParams p = im.dst.MakeBlitParams(&im.src, pl.dx, pl.dy, pl.src, pl.clip, opacity, 0);
            POINT pt{pl.dx, pl.dy};
            RECT r = pl.src;
            ASSERT_TRUE(ClipBlt(pt, r, pl.clip, 7, 6, 6, 5));
            BlitParams clipped = want.MakeBlitParams(&im.src, pt.x, pt.y, r, pl.clip, opacity > 255 ? 255 : opacity, 0);
            if (mode == 0 || mode == 2) {
              // The routine of the core, as the cell must call it.
              const bool mmx = features == CPU_FEATURE_MMX;
              (mode == 2 ? (mmx ? c.planeMmx : c.planeSse) : (mmx ? c.mmx : c.sse))(clipped);
            } else {
              // The walk: the features must not matter.
              SetCpuFeaturesOverride(0);
              clipped.opacity = opacity;
              clipped.dstX = pl.dx, clipped.dstY = pl.dy, clipped.srcRect = pl.src;
              ASSERT_TRUE(BltAlphaBlend(clipped));
            }
            SetCpuFeaturesOverride(features);
            ASSERT_TRUE(BltAlphaBlend(p));
            ASSERT_EQ(im.dst.m_Pixels, want.m_Pixels)
                << FormatName(c.code) << " features " << features << " mode " << mode << " " << pl.what;
            ASSERT_EQ(im.dst.m_Plane, want.m_Plane);
          }
}

// A key flag with a source plane is mode 2 (the key plays no part) and takes
// the plane routine; a flag of 256 counts as not set.
TEST_F(AlphaBlendTest, KeyFlagLowByteAndKeyWithSourcePlane) {
  std::mt19937 rng(6);
  for (uint32_t flag : {1u, 256u}) {
    CTestImage src(8, 2, 22, flag == 1), a(8, 2, 22), b(8, 2, 22);
    src.Randomize(rng);
    blend_test::PlantKey(src);
    a.Randomize(rng);
    b.m_Pixels = a.m_Pixels;
    BlitParams p = a.MakeBlitParams(&src, 0, 0, {0, 0, 8, 2}, {0, 0, 8, 2}, 255, 0);
    p.useColorKey = flag;
    SetCpuFeaturesOverride(CPU_FEATURE_SSE);
    ASSERT_TRUE(BltAlphaBlend(p));
    BlitParams q = b.MakeBlitParams(&src, 0, 0, {0, 0, 8, 2}, {0, 0, 8, 2}, 255, 0);
    q.useColorKey = 0;
    (flag == 1 ? &BlendRectPlaneSse_X8R8G8B8 : &BlendRectSse_X8R8G8B8)(q);
    EXPECT_EQ(a.m_Pixels, b.m_Pixels) << "flag " << flag;
  }
}

// Plane byte 127 at opacity 128 in a same-format cell: weight
// max(0, 127 + 128 - 255) = 0 on the fast path, AlphaMul(127, 128) = 63 in the walk.
TEST_F(AlphaBlendTest, SourcePlaneWeightOnTheFastPathAndInTheWalk) {
  CTestImage src(1, 1, 22, true), dst(1, 1, 22);
  src.SetPixel(0, 0, 0x00FFFFFF);
  src.Plane(0, 0) = 127;
  dst.SetPixel(0, 0, 0x00000000);
  SetCpuFeaturesOverride(CPU_FEATURE_SSE);
  ASSERT_TRUE(BltAlphaBlend(dst.MakeBlitParams(&src, 0, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, 128, 0)));
  EXPECT_EQ(dst.Pixel(0, 0), 0x00000000u);
  SetCpuFeaturesOverride(0);
  ASSERT_TRUE(BltAlphaBlend(dst.MakeBlitParams(&src, 0, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, 128, 0)));
  EXPECT_EQ(dst.Pixel(0, 0), 0x003F3F3Fu);  // 255 x 63 / 255 per channel
}

// Opacity 0 changes no colour channel and no plane byte in any cell, mode or path.
TEST_F(AlphaBlendTest, OpacityZeroChangesNothingOnAnyPath) {
  std::mt19937 rng(8);
  for (DWORD features : {0u, 1u, 2u, 3u}) {
    SetCpuFeaturesOverride(features);
    for (int d : AllFormats())
      for (int s : AllFormats())
        for (int mode = 0; mode <= 4; ++mode) {
          ModeImages im(d, s, mode, 9, 3, 9, 3);
          im.src.Randomize(rng);
          im.dst.Randomize(rng);
          const CTestImage before = im.dst;
          ASSERT_TRUE(BltAlphaBlend(im.dst.MakeBlitParams(&im.src, 0, 0, {0, 0, 9, 3}, {0, 0, 9, 3}, 0, 0)));
          for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x) {
              const uint32_t mask = ref::ColourBits(d);
              ASSERT_EQ(ref::ToValue(ref::Widen(d, im.dst.Pixel(x, y))) & mask,
                        ref::ToValue(ref::Widen(d, before.Pixel(x, y))) & mask);
            }
          ASSERT_EQ(im.dst.m_Plane, before.m_Plane);
        }
  }
}

TEST_F(AlphaBlendTest, EveryCellHasItsOwnNamedWorker) {
  std::set<void*> workers;
  for (int d = 0; d < 10; ++d)
    for (int s = 0; s < 10; ++s) workers.insert(reinterpret_cast<void*>(PixelPairTable<BltAlphaBlendCell>::At(d, s)));
  EXPECT_EQ(workers.size(), 100u);
  EXPECT_EQ(PixelPairTable<BltAlphaBlendCell>::Find(20, 23), &BltAlphaBlend_R8G8B8_R5G6B5);
  EXPECT_EQ(PixelPairTable<BltAlphaBlendCell>::Find(30, 29), &BltAlphaBlend_X4R4G4B4_A8R3G3B2);
  // A 1 x 1 blend called by its name.
  CTestImage src(1, 1, 21, false, 0), dst(1, 1, 20, false, 0);
  src.SetPixel(0, 0, 0x80FF0000);
  dst.SetPixel(0, 0, 0x000000FF);
  EXPECT_TRUE(BltAlphaBlend_R8G8B8_A8R8G8B8(dst.MakeBlitParams(&src, 0, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, 255, 0)));
  EXPECT_EQ(dst.Pixel(0, 0), ref::Blend(20, 21, 0x000000FF, 0x80FF0000, 255));
}

}  // namespace

namespace {

// The four-at-a-time walk of A8R8G8B8 onto X8R8G8B8 against the per-pixel
// operator, for every source alpha, several opacities, rows of every length
// from 1 to 9 (the partial last group) and pixels equal to their source.
TEST_F(AlphaBlendTest, FourAtATimeWalkEqualsTheOperator) {
  std::mt19937 rng(44);
  for (int opacity : {1, 77, 128, 254, 255})
    for (int width = 1; width <= 9; ++width) {
      CTestImage src(width, 256, 21), dst(width, 256, 22);
      src.Randomize(rng);
      dst.Randomize(rng);
      for (int y = 0; y < 256; ++y) {
        src.SetPixel(0, y, (src.Pixel(0, y) & 0x00FFFFFF) | uint32_t(y) << 24);
        if (y % 7 == 0) dst.SetPixel(width - 1, y, src.Pixel(width - 1, y) | 0xFF000000u);  // equal pixels
        if (y % 5 == 0) src.SetPixel(width - 1, y, src.Pixel(width - 1, y) | 0xFF000000u);
      }
      const CTestImage before = dst;
      ASSERT_TRUE(BltAlphaBlend(dst.MakeBlitParams(&src, 0, 0, {0, 0, width, 256}, {0, 0, width, 256}, opacity, 0)));
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < width; ++x) {
          CPixelX8R8G8B8 want;
          want.SetValue(before.Pixel(x, y));
          CPixelA8R8G8B8 s;
          s.SetValue(src.Pixel(x, y));
          want.Blend_A8R8G8B8(s, BYTE(opacity));
          ASSERT_EQ(dst.Pixel(x, y), want.Value()) << "opacity " << opacity << " width " << width << " at " << x << ","
                                                   << y;
        }
      ASSERT_TRUE(OutsideUnchanged(dst, before, {0, 0, width, 256}));
    }
}

}  // namespace

namespace {

// Coordinates near the 32-bit limits are clipped in 64 bits: a source
// rectangle reaching two billion pixels left of its image at a point as far
// left draws the image at (0, 0); sums that would wrap leave nothing.
TEST_F(AlphaBlendTest, FarCoordinatesDoNotWrap) {
  std::mt19937 rng(12);
  CTestImage src(4, 4, 21), a(6, 6, 22), b(6, 6, 22);
  src.Randomize(rng);
  a.Randomize(rng);
  b.m_Pixels = a.m_Pixels;
  const LONG far = -2147483638;
  ASSERT_TRUE(BltAlphaBlend(a.MakeBlitParams(&src, far, far, {far, far, 4, 4}, {0, 0, 6, 6}, 200, 0)));
  ASSERT_TRUE(BltAlphaBlend(b.MakeBlitParams(&src, 0, 0, {0, 0, 4, 4}, {0, 0, 6, 6}, 200, 0)));
  EXPECT_EQ(a.m_Pixels, b.m_Pixels);
  const std::vector<BYTE> before = a.m_Pixels;
  const LONG kMin = -2147483647 - 1, kMax = 2147483647;
  const struct {
    LONG dx, dy;
    RECT src;
  } wraps[] = {{0, 0, {kMin, 0, kMax, 4}}, {kMax, 0, {0, 0, 4, 4}}, {kMax - 2, kMax - 2, {kMin, kMin, kMax, kMax}}};
  for (const auto& w : wraps) EXPECT_TRUE(BltAlphaBlend(a.MakeBlitParams(&src, w.dx, w.dy, w.src, {0, 0, 6, 6}, 255, 0)));
  EXPECT_EQ(a.m_Pixels, before);
}

}  // namespace
