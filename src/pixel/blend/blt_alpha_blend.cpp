#include "pixel/blend/blt_alpha_blend.h"

#include <type_traits>

#include "pixel/blend/blend_walk.h"
#include "pixel/core/blend_rect.h"
#include "pixel/core/pixel_pair_table.h"

namespace {

template <class F>
constexpr bool kHasRectRoutines = std::is_same_v<F, FmtR8G8B8> || std::is_same_v<F, FmtX8R8G8B8> ||
                                  std::is_same_v<F, FmtR5G6B5> || std::is_same_v<F, FmtX1R5G5B5>;

}  // namespace

template <class D, class S>
bool BltAlphaBlendCell<D, S>::Run(const BlitParams& p) {
  if (p.dstBits == nullptr || p.srcBits == nullptr) return false;
  POINT pt{p.dstX, p.dstY};
  RECT r = p.srcRect;
  if (!ClipBlt(pt, r, p.clipRect, p.dstWidth, p.dstHeight, p.srcWidth, p.srcHeight)) return true;
  const int32_t opacity = ClampBlitOpacity(p.opacity);
  if constexpr (std::is_same_v<D, S> && kHasRectRoutines<D>) {
    BlitParams clipped = p;
    clipped.dstX = pt.x;
    clipped.dstY = pt.y;
    clipped.srcRect = r;
    clipped.opacity = opacity;
    if (TryBlendRectFast<D>(clipped)) return true;
  }
  CPixelBlender b = BlenderAt(p, D::kBytes, S::kBytes, pt, r);
  pixel_blend::Walk<D, S>(b, r.bottom - r.top, r.right - r.left, opacity);
  return true;
}

#define BLT_ALPHA_BLEND_INSTANTIATE_(D, S) template struct BltAlphaBlendCell<Fmt##D, Fmt##S>;
PIXEL_PAIR_LIST(BLT_ALPHA_BLEND_INSTANTIATE_)
#undef BLT_ALPHA_BLEND_INSTANTIATE_

bool BltAlphaBlend(BlitParams params) {
  const auto fn = PixelPairTable<BltAlphaBlendCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr && fn(params);
}
