#include "pixel/fade/dither_fade.h"

#include <cstddef>

#include "pixel/core/pixel_blender.h"
#include "pixel/core/pixel_pair_table.h"

// Each threshold occurs twice, at (py, px) and (py + 2, (px + 2) mod 4).
const int32_t g_DitherFadeTableA[16] = {
    256, 640, 128, 768,   //
    896, 512, 1024, 384,  //
    128, 768, 256, 640,   //
    1024, 384, 896, 512,  //
};
// The sixteen multiples of 64 along a clockwise spiral from the top-left.
const int32_t g_DitherFadeTableB[16] = {
    64, 128, 192, 256,   //
    768, 832, 896, 320,  //
    704, 1024, 960, 384, //
    640, 576, 512, 448,  //
};

uint32_t DitherFadeCellMask(const int32_t (&table)[16], int32_t level) {
  uint32_t mask = 0;
  for (int k = 0; k < 16; ++k)
    if (level >= table[k] - 64) mask |= 3u << (2 * k);
  return mask;
}

namespace {

template <class D, class S>
bool DitherFade(const BlitParams& p, const int32_t (&table)[16]) {
  if (p.dstBits == nullptr || p.srcBits == nullptr) return false;
  const int32_t opacity = ClampBlitOpacity(p.opacity);
  const int32_t level = ClampBlitLevel(p.level);
  POINT pt{p.dstX, p.dstY};
  RECT r = p.srcRect;
  if (!ClipBlt(pt, r, p.clipRect, p.dstWidth, p.dstHeight, p.srcWidth, p.srcHeight)) return true;
  CPixelBlender b = BlenderAt(p, D::kBytes, S::kBytes, pt, r);
  const uint32_t mask = DitherFadeCellMask(table, level);
  // The clipped point never lies before the given one; the phase differences
  // are taken in 64 bits, since the given point may be far outside.
  int py = int((int64_t(pt.y) - p.dstY) & 3);
  const int px0 = int((int64_t(pt.x) - p.dstX) & 3);
  const int32_t rows = r.bottom - r.top, cols = r.right - r.left;
  for (int32_t y = 0; y < rows; ++y) {
    int px = px0;
    for (int32_t i = 0; i < cols; ++i) {
      if ((mask >> (8 * py + 2 * px + 1)) & 1u) b.BlendAt<D, S>(i, i, opacity);
      px = (px + 1) & 3;
    }
    b.dstRow += b.dstPitch;
    b.srcRow += b.srcPitch;
    b.dstAlphaRow += b.dstAlphaPitch;
    b.srcAlphaRow += b.srcAlphaPitch;
    py = (py + 1) & 3;
  }
  return true;
}

}  // namespace

template <class D, class S>
bool BltDitherFadeACell<D, S>::Run(const BlitParams& p) {
  return DitherFade<D, S>(p, g_DitherFadeTableA);
}
template <class D, class S>
bool BltDitherFadeBCell<D, S>::Run(const BlitParams& p) {
  return DitherFade<D, S>(p, g_DitherFadeTableB);
}

#define BLT_DITHER_FADE_INSTANTIATE_(D, S)              \
  template struct BltDitherFadeACell<Fmt##D, Fmt##S>; \
  template struct BltDitherFadeBCell<Fmt##D, Fmt##S>;
PIXEL_PAIR_LIST(BLT_DITHER_FADE_INSTANTIATE_)
#undef BLT_DITHER_FADE_INSTANTIATE_

bool BltDitherFadeA(BlitParams params) {
  const auto fn = PixelPairTable<BltDitherFadeACell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr && fn(params);
}
bool BltDitherFadeB(BlitParams params) {
  const auto fn = PixelPairTable<BltDitherFadeBCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr && fn(params);
}
