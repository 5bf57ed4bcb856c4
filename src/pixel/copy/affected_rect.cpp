#include "pixel/copy/affected_rect.h"

#include "pixel/core/pixel_pair_table.h"

namespace {

template <class D, class S>
struct AffectedRectCell {
  static RECT Run(const BlitParams& p) { return CalcAffectedRect(p); }
};

}  // namespace

RECT CalcAffectedRect(const BlitParams& p) {
  POINT pt{p.dstX, p.dstY};
  RECT r = p.srcRect;
  if (!ClipBlt(pt, r, p.clipRect, p.dstWidth, p.dstHeight, p.srcWidth, p.srcHeight)) return {0, 0, 0, 0};
  // A clipped area lies inside the destination, so these sums cannot wrap.
  return {pt.x, pt.y, pt.x + (r.right - r.left), pt.y + (r.bottom - r.top)};
}

RECT BltAffectedRect(BlitParams params) {
  const auto fn = PixelPairTable<AffectedRectCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr ? fn(params) : RECT{0, 0, 0, 0};
}
