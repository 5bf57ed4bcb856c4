#include "pixel/blend/stretch_blit.h"

#include <cstring>

#include "pixel/blend/blend_walk.h"
#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_pair_table.h"

namespace {

// Source positions along one axis: index k (0, 1, ... from the first drawn
// destination column or row) gives gs + round((first - gd + k) x (sn - 1) /
// (dn - 1)), held to [lo, hi). Stepped exactly in integers; the start is
// computed in 128 bits since the given rectangles may span the whole 32-bit
// range.
class CStretchAxis {
 public:
  CStretchAxis(int64_t gd, int64_t gs, int64_t dn, int64_t sn, int64_t first, int64_t lo, int64_t hi)
      : m_Lo(lo), m_Hi(hi) {
    // round(t x num / den) = floor((2 t num + den) / (2 den)), den = 2 (dn - 1).
    const int64_t num = 2 * (sn - 1);
    m_Den = 2 * (dn - 1);
    const __int128 n = __int128(first - gd) * num + (dn - 1);
    m_Pos = gs + int64_t(n / m_Den);
    m_Rem = int64_t(n % m_Den);
    m_StepWhole = num / m_Den;
    m_StepRem = num % m_Den;
  }
  int64_t Current() const { return m_Pos < m_Lo ? m_Lo : m_Pos >= m_Hi ? m_Hi - 1 : m_Pos; }
  void Next() {
    m_Pos += m_StepWhole;
    m_Rem += m_StepRem;
    if (m_Rem >= m_Den) {
      m_Rem -= m_Den;
      ++m_Pos;
    }
  }

 private:
  int64_t m_Lo, m_Hi;
  int64_t m_Den = 1, m_Pos = 0, m_Rem = 0, m_StepWhole = 0, m_StepRem = 0;
};

// The stretch through the pair's row kernel: each destination row's samples
// (and their source plane bytes) gathered into a buffer of source pixels,
// which the kernel blends as a row of the plain walk would be blended. When
// the whole width fits the buffer, the sample columns are found once for all
// rows and a sample row that repeats the row before it is not gathered again.
// False (nothing drawn) when the pair has no kernel for Mode or the processor
// features leave the kernels off.
template <class D, class S, int Mode>
bool StretchRowsInMode(CPixelBlender& b, const StretchBlitParams& p, const RECT& d, int32_t opacity) {
  if constexpr (!kHasBlendRows<D, S, Mode>) {
    return false;
  } else {
    if (!BlendRowsEnabled()) return false;
    constexpr int32_t kChunk = 1024;
    constexpr bool kSrcPlane = Mode == CPixelBlender::kModeSrcPlane || Mode == CPixelBlender::kModeBothPlanes;
    constexpr bool kDstPlane = Mode >= CPixelBlender::kModeDstPlane;
    alignas(32) BYTE samples[kChunk * S::kBytes];
    alignas(32) BYTE samplePlane[kChunk];
    int32_t columns[kChunk];  // sample column of each destination column of the piece
    const RECT& g = p.dstRect;
    const RECT& gs = p.srcRect;
    const int64_t dw = int64_t(g.right) - g.left, sw = int64_t(gs.right) - gs.left;
    auto findColumns = [&](int32_t x0, int32_t n) {
      CStretchAxis cols(g.left, gs.left, dw, sw, x0, 0, p.srcWidth);
      for (int32_t k = 0; k < n; ++k, cols.Next()) columns[k] = int32_t(cols.Current());
    };
    const bool oneChunk = int64_t(d.right) - d.left <= kChunk;
    if (oneChunk) findColumns(d.left, d.right - d.left);
    int64_t gathered = -1;  // the sample row in the buffer (one-piece rows only)
    CStretchAxis rows(g.top, gs.top, int64_t(g.bottom) - g.top, int64_t(gs.bottom) - gs.top, d.top, 0, p.srcHeight);
    for (int y = d.top; y < d.bottom; ++y, rows.Next()) {
      const int64_t sy = rows.Current();
      b.PlaceRows(0, y, 0, ptrdiff_t(sy), D::kBytes, S::kBytes);
      for (int32_t x0 = d.left; x0 < d.right; x0 += kChunk) {
        const int32_t n = d.right - x0 < kChunk ? d.right - x0 : kChunk;
        if (!oneChunk) findColumns(x0, n);
        if (!oneChunk || sy != gathered) {
          for (int32_t k = 0; k < n; ++k)
            std::memcpy(samples + ptrdiff_t(k) * S::kBytes, b.srcRow + ptrdiff_t(columns[k]) * S::kBytes, S::kBytes);
          if constexpr (kSrcPlane)
            for (int32_t k = 0; k < n; ++k) samplePlane[k] = b.srcAlphaRow[columns[k]];
          gathered = sy;
        }
        const BlendRowsJob job{b.dstRow + ptrdiff_t(x0) * D::kBytes,
                               samples,
                               kSrcPlane ? samplePlane : nullptr,
                               0,
                               0,
                               0,
                               1,
                               n,
                               uint32_t(opacity),
                               b.colorKey,
                               kDstPlane ? b.dstAlphaRow + x0 : nullptr,
                               0};
        if (!BlendRows<D, S, Mode>(job)) {
          // The features changed since the test above: this piece pixel by pixel.
          for (int32_t k = 0; k < n; ++k) b.BlendAtMode<D, S, Mode>(x0 + k, columns[k], opacity);
        }
      }
    }
    return true;
  }
}

template <class D, class S, int Mode>
void StretchInMode(CPixelBlender& b, const StretchBlitParams& p, const RECT& d, int32_t opacity) {
  if (StretchRowsInMode<D, S, Mode>(b, p, d, opacity)) return;
  const RECT& g = p.dstRect;
  const RECT& gs = p.srcRect;
  CStretchAxis rows(g.top, gs.top, int64_t(g.bottom) - g.top, int64_t(gs.bottom) - gs.top, d.top, 0, p.srcHeight);
  for (int y = d.top; y < d.bottom; ++y, rows.Next()) {
    const ptrdiff_t sy = ptrdiff_t(rows.Current());
    // Row cursors at column 0 of both rows, so that columns are image columns.
    b.PlaceRows(0, y, 0, sy, D::kBytes, S::kBytes);
    CStretchAxis cols(g.left, gs.left, int64_t(g.right) - g.left, int64_t(gs.right) - gs.left, d.left, 0,
                      p.srcWidth);
    for (int x = d.left; x < d.right; ++x, cols.Next())
      b.BlendAtMode<D, S, Mode>(x, int32_t(cols.Current()), opacity);
  }
}

// Copies the record's rectangles and clips them; false when nothing is left.
bool ClipStretch(const StretchBlitParams& p, RECT& d, RECT& s) {
  d = p.dstRect;
  s = p.srcRect;
  return ClipStretchBlt(d, s, p.clipRect, p.dstWidth, p.dstHeight, p.srcWidth, p.srcHeight);
}

template <class D, class S>
struct AffectedCell {
  static RECT Run(const StretchBlitParams& p) { return CalcStretchAffectedRect(p); }
};

}  // namespace

template <class D, class S>
bool BltStretchCell<D, S>::Run(const StretchBlitParams& p) {
  if (p.dstBits == nullptr || p.srcBits == nullptr) return false;
  RECT d, s;
  if (!ClipStretch(p, d, s)) return true;
  CPixelBlender b(p.dstBits, p.srcBits, p.dstAlpha, p.srcAlpha, p.useColorKey, p.colorKey, p.dstPitch, p.srcPitch,
                  p.dstAlphaPitch, p.srcAlphaPitch);
  const int32_t o = ClampBlitOpacity(p.opacity);
  switch (b.mode) {
    case CPixelBlender::kModePlain: StretchInMode<D, S, CPixelBlender::kModePlain>(b, p, d, o); break;
    case CPixelBlender::kModeColorKey: StretchInMode<D, S, CPixelBlender::kModeColorKey>(b, p, d, o); break;
    case CPixelBlender::kModeSrcPlane: StretchInMode<D, S, CPixelBlender::kModeSrcPlane>(b, p, d, o); break;
    case CPixelBlender::kModeDstPlane: StretchInMode<D, S, CPixelBlender::kModeDstPlane>(b, p, d, o); break;
    case CPixelBlender::kModeBothPlanes: StretchInMode<D, S, CPixelBlender::kModeBothPlanes>(b, p, d, o); break;
    default: break;
  }
  return true;
}

#define BLT_STRETCH_INSTANTIATE_(D, S) template struct BltStretchCell<Fmt##D, Fmt##S>;
PIXEL_PAIR_LIST(BLT_STRETCH_INSTANTIATE_)
#undef BLT_STRETCH_INSTANTIATE_

RECT CalcStretchAffectedRect(const StretchBlitParams& p) {
  RECT d, s;
  if (!ClipStretch(p, d, s)) return {0, 0, 0, 0};
  return d;
}

bool BltStretch(StretchBlitParams params) {
  const auto fn = PixelPairTable<BltStretchCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr && fn(params);
}

RECT BltStretchAffectedRect(StretchBlitParams params) {
  const auto fn = PixelPairTable<AffectedCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr ? fn(params) : RECT{0, 0, 0, 0};
}
