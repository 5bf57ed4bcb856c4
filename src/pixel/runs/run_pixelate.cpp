#include "pixel/runs/run_pixelate.h"

#include <cstddef>

#include "pixel/core/pair_random.h"
#include "pixel/core/pixel_blender.h"
#include "pixel/core/pixel_pair_table.h"

namespace {

// One walk for both families. A "line" is a row (Columns false) or a column
// of the clipped area; "along" is the coordinate inside a line (a column of a
// row, a row of a column).
template <class D, class S, class Family, bool Columns>
bool RunPixelate(const BlitParams& p) {
  if (p.dstBits == nullptr || p.srcBits == nullptr) return false;
  const int32_t opacity = ClampBlitOpacity(p.opacity);
  const int64_t spread = 1024 - ClampBlitLevel(p.level);
  POINT pt{p.dstX, p.dstY};
  RECT r = p.srcRect;
  if (!ClipBlt(pt, r, p.clipRect, p.dstWidth, p.dstHeight, p.srcWidth, p.srcHeight)) return true;
  CPixelBlender b(p.dstBits, p.srcBits, p.dstAlpha, p.srcAlpha, p.useColorKey, p.colorKey, p.dstPitch, p.srcPitch,
                  p.dstAlphaPitch, p.srcAlphaPitch);
  CRandom& random = CPairRandom<Family, D, S>::Get();

  const int64_t half = spread / 2;
  const int32_t lines = Columns ? r.right - r.left : r.bottom - r.top;
  const int64_t limit = int64_t(Columns ? r.bottom - r.top : r.right - r.left) + spread;
  const int64_t dstStart = Columns ? pt.y : pt.x;
  const int64_t srcStart = Columns ? r.top : r.left;
  const int64_t srcEnd = Columns ? p.srcHeight : p.srcWidth;
  const int64_t dstEnd = Columns ? p.dstHeight : p.dstWidth;
  const int64_t clipStart = Columns ? p.clipRect.top : p.clipRect.left;
  const int64_t clipEnd = Columns ? p.clipRect.bottom : p.clipRect.right;
  // A destination position d is drawn when 0 <= d < the image's end and
  // clip start <= d < clip end.
  const int64_t first = clipStart > 0 ? clipStart : 0;
  const int64_t last = dstEnd < clipEnd ? dstEnd : clipEnd;

  for (int32_t k = 0; k < lines; ++k) {
    // The cursors stand at column 0 of the line's rows (rows) or at row 0 of
    // the line's columns (columns).
    if constexpr (Columns) {
      const ptrdiff_t xd = ptrdiff_t(pt.x) + k, xs = ptrdiff_t(r.left) + k;
      b.dstRow = b.dstBits + xd * D::kBytes;
      b.dstAlphaRow = b.dstAlpha + xd * b.hasDstAlpha;
      b.srcRow = b.srcBits + xs * S::kBytes;
      b.srcAlphaRow = b.srcAlpha + xs * b.hasSrcAlpha;
    } else {
      const ptrdiff_t yd = ptrdiff_t(pt.y) + k, ys = ptrdiff_t(r.top) + k;
      b.dstRow = b.dstBits + yd * b.dstPitch;
      b.dstAlphaRow = b.dstAlpha + yd * b.dstAlphaPitch;
      b.srcRow = b.srcBits + ys * b.srcPitch;
      b.srcAlphaRow = b.srcAlpha + ys * b.srcAlphaPitch;
    }
    int64_t pos = int64_t(random.Random(uint32_t(spread))) - half;
    while (pos < limit) {
      int64_t len = random.Random(uint32_t(spread));
      if (len / 2 < 1) len = 2;
      const int64_t centre = srcStart + pos + len / 2;
      if (centre >= 0 && centre < srcEnd) {
        for (int64_t i = 0; i < len; ++i) {
          const int64_t d = dstStart + pos + i;
          if (d < first || d >= last) continue;
          if constexpr (Columns)
            b.BlendAtPoint<D, S>(0, int32_t(d), 0, int32_t(centre), opacity);
          else
            b.BlendAt<D, S>(int32_t(d), int32_t(centre), opacity);
        }
      }
      pos += len;
    }
  }
  return true;
}

}  // namespace

template <class D, class S>
bool BltRunPixelateRowsCell<D, S>::Run(const BlitParams& p) {
  return RunPixelate<D, S, RunPixelateRowsFamily, false>(p);
}
template <class D, class S>
bool BltRunPixelateColumnsCell<D, S>::Run(const BlitParams& p) {
  return RunPixelate<D, S, RunPixelateColumnsFamily, true>(p);
}

#define BLT_RUN_PIXELATE_INSTANTIATE_(D, S)                \
  template struct BltRunPixelateRowsCell<Fmt##D, Fmt##S>; \
  template struct BltRunPixelateColumnsCell<Fmt##D, Fmt##S>;
PIXEL_PAIR_LIST(BLT_RUN_PIXELATE_INSTANTIATE_)
#undef BLT_RUN_PIXELATE_INSTANTIATE_

bool BltRunPixelateRows(BlitParams params) {
  const auto fn = PixelPairTable<BltRunPixelateRowsCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr && fn(params);
}
bool BltRunPixelateColumns(BlitParams params) {
  const auto fn = PixelPairTable<BltRunPixelateColumnsCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr && fn(params);
}
