#include "pixel/blend/blt_fill.h"

#include <cstring>

#include "pixel/core/pixel_pair_table.h"

namespace {

// Stores pixel value v of D into n pixels from p.
template <class D>
void StoreRun(BYTE* p, int n, uint32_t v) {
  if constexpr (D::kBytes == 1) {
    std::memset(p, int(v & 0xFF), size_t(n));
  } else if constexpr (D::kBytes == 3) {
    for (int x = 0; x < n; ++x, p += 3) StorePixelValue<D>(p, v);
  } else {
    using Word = std::conditional_t<D::kBytes == 2, uint16_t, uint32_t>;
    const Word w = Word(v);
    for (int x = 0; x < n; ++x) std::memcpy(p + size_t(x) * D::kBytes, &w, sizeof w);
  }
}

// The colour fields of D (red, green and blue bits of the pixel value).
template <class D>
constexpr uint32_t ColourBitsOf() {
  return ((1u << D::kRBits) - 1) << D::kRShift | ((1u << D::kGBits) - 1) << D::kGShift |
         ((1u << D::kBBits) - 1) << D::kBShift;
}

// The bits a colour-only fill keeps: everything but the colour, except
// X1R5G5B5, whose spare bit is written 0.
template <class D>
constexpr uint32_t KeptBitsOf() {
  if constexpr (std::is_same_v<D, FmtX1R5G5B5>) {
    return 0;
  } else {
    return D::kValueMask & ~ColourBitsOf<D>();
  }
}

// The clipped area of a fill, or false when nothing is left.
bool ClipFill(const BlitParams& p, POINT& pt, RECT& r) {
  pt = {p.dstX, p.dstY};
  r = p.srcRect;
  return ClipBlt(pt, r, p.clipRect, p.dstWidth, p.dstHeight, p.srcWidth, p.srcHeight);
}

}  // namespace

template <class D, class S>
bool BltFillRow<D, S>::Run(const BlitParams& p) {
  if (p.dstBits == nullptr || p.srcBits == nullptr) return false;
  POINT pt;
  RECT r;
  if (!ClipFill(p, pt, r)) return true;
  const uint32_t wide = WidenPixel<S>(LoadPixelValue<S>(p.srcBits));
  const bool plane = p.dstAlpha != nullptr;
  const uint32_t value = NarrowPixel<D>(wide) | (plane ? OpaqueAlphaBits<D>() : 0u);
  const int rows = r.bottom - r.top, cols = r.right - r.left;
  BYTE* row = p.dstBits + ptrdiff_t(pt.y) * p.dstPitch + ptrdiff_t(pt.x) * D::kBytes;
  BYTE* planeRow = plane ? p.dstAlpha + ptrdiff_t(pt.y) * p.dstAlphaPitch + pt.x : nullptr;
  for (int y = 0; y < rows; ++y, row += p.dstPitch) {
    StoreRun<D>(row, cols, value);
    if (plane) {
      std::memset(planeRow, int(WideAlpha(wide)), size_t(cols));
      planeRow += p.dstAlphaPitch;
    }
  }
  return true;
}

template <class D, class S>
bool BltFillColorCell<D, S>::Run(const BlitParams& p) {
  if (p.dstBits == nullptr || p.srcBits == nullptr) return false;
  POINT pt;
  RECT r;
  if (!ClipFill(p, pt, r)) return true;
  const uint32_t colour = NarrowPixel<D>(WidenPixel<S>(LoadPixelValue<S>(p.srcBits))) & ColourBitsOf<D>();
  const int rows = r.bottom - r.top, cols = r.right - r.left;
  BYTE* row = p.dstBits + ptrdiff_t(pt.y) * p.dstPitch + ptrdiff_t(pt.x) * D::kBytes;
  for (int y = 0; y < rows; ++y, row += p.dstPitch) {
    if constexpr (D::kBytes >= 3) {
      // Blue, green and red bytes stored without reading the pixel.
      BYTE* px = row;
      for (int x = 0; x < cols; ++x, px += D::kBytes) {
        px[0] = BYTE(colour);
        px[1] = BYTE(colour >> 8);
        px[2] = BYTE(colour >> 16);
      }
    } else if constexpr (KeptBitsOf<D>() == 0) {
      StoreRun<D>(row, cols, colour);
    } else {
      BYTE* px = row;
      for (int x = 0; x < cols; ++x, px += D::kBytes)
        StorePixelValue<D>(px, (LoadPixelValue<D>(px) & KeptBitsOf<D>()) | colour);
    }
  }
  return true;
}

#define BLT_FILL_INSTANTIATE_(D, S)            \
  template struct BltFillRow<Fmt##D, Fmt##S>; \
  template struct BltFillColorCell<Fmt##D, Fmt##S>;
PIXEL_PAIR_LIST(BLT_FILL_INSTANTIATE_)
#undef BLT_FILL_INSTANTIATE_

bool BltFill(BlitParams params) {
  const auto fn = PixelPairTable<BltFillCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr && fn(params);
}

bool BltFillColor(BlitParams params) {
  const auto fn = PixelPairTable<BltFillColorCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr && fn(params);
}
