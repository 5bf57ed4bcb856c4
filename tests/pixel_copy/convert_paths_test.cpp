// BltConvert on the rows that have their own kernels (A8R8G8B8 and X8R8G8B8
// into R5G6B5, same-format copies with alpha going whole) on every processor
// feature setting, against the reference converter; and same-format copies
// inside one image, which overlap.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "foundation/cpu_info.h"
#include "pixel/copy/blt_convert.h"
#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/simd_level.h"
#include "pixel_copy/test_image.h"
#include "pixel_core/pixel_reference.h"

namespace {

// The paths: no SSE2 (per pixel), SSE2 with AVX2 held back, the processor's best.
struct Path {
  DWORD features;
  bool holdBackAvx2;
};
const Path kPaths[] = {{CPU_FEATURE_MMX | CPU_FEATURE_SSE, false},
                       {CPU_FEATURE_SSE2, true},
                       {CPU_FEATURE_MMX | CPU_FEATURE_SSE | CPU_FEATURE_SSE2, false}};

// The converted pixel and plane byte of plane mode `mode` (0 plain, 1 keyed,
// 2 source plane, 3 destination plane, 4 both).
uint32_t Expected(int d, int s, uint32_t v, int mode, BYTE sourcePlane, BYTE* plane) {
  ref::Wide w = ref::Widen(s, v);
  const uint32_t c = (mode == 2 || mode == 4) ? ref::Mul(sourcePlane, w.a) : w.a;
  if (mode >= 3) {
    *plane = BYTE(c);
    w.a = 255;
  } else {
    w.a = c;
  }
  if (d == s && !ref::HasAlpha(d)) return v;
  return ref::Narrow(d, w);
}

TEST(ConvertPaths, KernelPairsMatchTheReferenceOnEveryFeatureSetting) {
  BuildPixelTables();
  std::mt19937 rng(37);
  struct Pair {
    int d, s;
  };
  const Pair pairs[] = {{23, 21}, {23, 22}, {21, 21}, {22, 22}, {25, 25}, {26, 26}, {29, 29}};
  for (const Pair& pr : pairs)
    for (int mode = 0; mode <= 4; ++mode)
      for (int width : {1, 7, 8, 9, 15, 16, 17, 24, 37})
        for (int flippedSpare = 0; flippedSpare < 4; ++flippedSpare) {
          // Rows without spare bytes on both sides are copied as one block.
          const bool flipped = flippedSpare & 1;
          const int spare = (flippedSpare & 2) ? 0 : 3;
          const bool srcPlane = mode == 2 || mode == 4, dstPlane = mode >= 3;
          CTestImage src(width, 3, pr.s, srcPlane, spare), start(width, 3, pr.d, dstPlane, spare);
          src.Randomize(rng);
          start.Randomize(rng);
          src.m_Keyed = mode == 1;
          CTestImage want = start;
          for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
              const int sy = flipped ? 2 - y : y;
              BYTE plane = 0;
              want.SetPixel(x, y, Expected(pr.d, pr.s, src.Pixel(x, sy), mode, srcPlane ? src.Plane(x, sy) : 0, &plane));
              if (dstPlane) want.Plane(x, y) = plane;
            }
          for (const Path& path : kPaths) {
            CTestImage dst = start;
            SetCpuFeaturesOverride(path.features);
            HoldBackPixelAvx2(path.holdBackAvx2);
            const BlitParams p = dst.MakeBlitParams(&src, 0, 0, {0, 0, width, 3}, {0, 0, width, 3}, 255, 0);
            const bool ok = (flipped ? BltConvertFlipped : BltConvert)(p);
            ClearCpuFeaturesOverride();
            HoldBackPixelAvx2(false);
            ASSERT_TRUE(ok);
            ASSERT_EQ(dst.m_Pixels, want.m_Pixels) << FormatName(pr.d) << " <- " << FormatName(pr.s) << " mode " << mode
                                                   << " width " << width << " flipped " << flipped << " spare " << spare << " features "
                                                   << path.features << " hold " << path.holdBackAvx2;
            ASSERT_EQ(dst.m_Plane, want.m_Plane);
          }
        }
}

// A copy within one image to the right by a few pixels reads each pixel just
// before it is written, left to right, in every format.
TEST(ConvertPaths, SameFormatCopyInsideOneImageGoesLeftToRight) {
  BuildPixelTables();
  std::mt19937 rng(8);
  for (int f : AllFormats())
    for (int shift : {1, 3, 8, 24}) {
      // Spare bytes 0: the rows follow one another, and a shift of 24 moves
      // the area down one whole row.
      CTestImage im(24, 3, f, false, 0);
      im.Randomize(rng);
      CTestImage want = im;
      const int w = shift == 24 ? 24 : 16, dx = shift == 24 ? 0 : shift, dy = shift == 24 ? 1 : 0;
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < w; ++x) want.SetPixel(x + dx, y + dy, want.Pixel(x, y));
      const BlitParams p = im.MakeBlitParams(&im, dx, dy, {0, 0, w, 2}, {0, 0, 24, 3}, 255, 0);
      ASSERT_TRUE(BltConvert(p));
      ASSERT_EQ(im.m_Pixels, want.m_Pixels) << FormatName(f) << " shift " << shift;
    }
}

}  // namespace
