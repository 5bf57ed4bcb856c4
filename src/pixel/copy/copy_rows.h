// Row walks shared by the copy and upload families (internal to pixel/copy).
//
// Every conversion goes through the wide (A8R8G8B8) form of the pixel core:
// the source widened, its alpha replaced by the value the family decides,
// then narrowed into the destination format. A pixel copied onto its own
// format without alpha keeps all its bits (X bits included).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_format.h"

namespace pixel_copy {

// The conversion kernels' instruction set for one blit: PixelSimdLevel()
// (pixel/core/simd_level.h) as an int.
int ConvertRowsSimdLevel();

// Plane modes of the copy families, chosen once per blit.
enum PlaneMode : int { kPlain = 0, kColourKey = 1, kSrcPlane = 2, kDstPlane = 3, kBothPlanes = 4 };

inline int PlaneModeOf(const BlitParams& p) {
  if (p.dstAlpha) return p.srcAlpha ? kBothPlanes : kDstPlane;
  if (p.srcAlpha) return kSrcPlane;
  return (p.useColorKey & 0xFF) ? kColourKey : kPlain;
}

template <class D, class S>
inline constexpr bool kSameWithoutAlpha = std::is_same_v<D, S> && !D::kHasAlpha;

// Source pixel value v converted into D with alpha a (0..255).
template <class D, class S>
inline uint32_t ConvertPixel(uint32_t v, uint32_t a) {
  if constexpr (kSameWithoutAlpha<D, S>) {
    return v;
  } else {
    return NarrowPixel<D>(WithWideAlpha(WidenPixel<S>(v), a));
  }
}

// Copies n pixels between rows of one format without alpha. Rows of one
// image may overlap; then the pixels go one by one, left to right, so that a
// pixel already written is read again as the copy reaches it.
template <class F>
inline void CopySameRow(BYTE* d, const BYTE* s, int n) {
  const size_t bytes = size_t(n) * F::kBytes;
  if (d + bytes <= s || s + bytes <= d) {
    std::memcpy(d, s, bytes);
    return;
  }
  for (int x = 0; x < n; ++x, d += F::kBytes, s += F::kBytes) StorePixelValue<F>(d, LoadPixelValue<F>(s));
}

// Calls fn(x, value) for the n pixels of a source row, left to right.
// Three-byte pixels are read four at a time (three 32-bit words) when
// ReadAhead: rows of two formats never belong to one image, so only a copy
// between rows of one format (which may overlap) reads each pixel just
// before it is written.
template <class S, bool ReadAhead = true, class Fn>
inline void ForEachSourcePixel(const BYTE* s, int n, Fn&& fn) {
  int x = 0;
  if constexpr (S::kBytes == 3 && ReadAhead) {
    for (; x + 4 <= n; x += 4, s += 12) {
      uint32_t w0, w1, w2;
      std::memcpy(&w0, s, 4);
      std::memcpy(&w1, s + 4, 4);
      std::memcpy(&w2, s + 8, 4);
      fn(x, w0 & 0xFFFFFFu);
      fn(x + 1, (w0 >> 24 | w1 << 8) & 0xFFFFFFu);
      fn(x + 2, (w1 >> 16 | w2 << 16) & 0xFFFFFFu);
      fn(x + 3, w2 >> 8);
    }
  }
  for (; x < n; ++x, s += S::kBytes) fn(x, LoadPixelValue<S>(s));
}

// Stores pixel value v of D at p (one store for two- and four-byte pixels).
template <class D>
inline void StoreValue(BYTE* p, uint32_t v) {
  if constexpr (D::kBytes == 4) {
    std::memcpy(p, &v, 4);
  } else if constexpr (D::kBytes == 2) {
    const uint16_t h = uint16_t(v);
    std::memcpy(p, &h, 2);
  } else {
    StorePixelValue<D>(p, v);
  }
}

// One clipped area of the copy families: `rows` rows of `cols` pixels; the
// source row start moves by srcStep (negative for the flipped copy), the
// source plane row by srcPlaneStep.
struct CopyArea {
  BYTE* dst;
  const BYTE* src;
  BYTE* dstPlane;
  const BYTE* srcPlane;
  ptrdiff_t dstStep, srcStep, dstPlaneStep, srcPlaneStep;
  int rows, cols;
};

// A8R8G8B8 or X8R8G8B8 values narrowed to R5G6B5 (the top 5, 6, 5 bits).
template <class D, class S>
inline constexpr bool kTo565FromRgb32 =
    std::is_same_v<D, FmtR5G6B5> && (std::is_same_v<S, FmtA8R8G8B8> || std::is_same_v<S, FmtX8R8G8B8>);

// One row of n 32-bit pixels into R5G6B5, sixteen at a time at AVX2 and
// eight at SSE2 (simd: a ConvertRowsSimdLevel() value); the same values as
// NarrowPixel<FmtR5G6B5>.
void ConvertRowsTo565(BYTE* d, const BYTE* s, int n, int simd);

// The per-pixel step of BltConvert in mode M, over a whole area.
template <class D, class S, int M>
void CopyAreaInMode(const CopyArea& a) {
  [[maybe_unused]] int simd = 0;
  if constexpr (kTo565FromRgb32<D, S> && (M == kPlain || M == kSrcPlane)) simd = ConvertRowsSimdLevel();
  if constexpr ((kSameWithoutAlpha<D, S> && M <= kSrcPlane) || (std::is_same_v<D, S> && M == kPlain)) {
    // Rows that follow one another without padding on both sides, and areas
    // that do not overlap: one copy of the whole area.
    const size_t bytes = size_t(a.cols) * D::kBytes * size_t(a.rows);
    if (a.rows > 1 && a.dstStep == ptrdiff_t(a.cols) * D::kBytes && a.srcStep == a.dstStep &&
        (a.dst + bytes <= a.src || a.src + bytes <= a.dst)) {
      std::memcpy(a.dst, a.src, bytes);
      return;
    }
  }
  for (int y = 0; y < a.rows; ++y) {
    // Row starts are computed, not stepped, so that no cursor is ever moved
    // past the first or last row (the flipped walk goes backwards).
    BYTE* dRow = a.dst + y * a.dstStep;
    const BYTE* sRow = a.src + y * a.srcStep;
    [[maybe_unused]] BYTE* dpRow = a.dstPlane + y * a.dstPlaneStep;
    [[maybe_unused]] const BYTE* spRow = a.srcPlane + y * a.srcPlaneStep;
    if constexpr ((kSameWithoutAlpha<D, S> && M <= kSrcPlane) || (std::is_same_v<D, S> && M == kPlain)) {
      // The pixel is copied whole; no plane is written in these modes. A
      // format with alpha keeps its own alpha in the plain mode, and every
      // format's widening and narrowing give back the same value.
      CopySameRow<D>(dRow, sRow, a.cols);
    } else if constexpr (kTo565FromRgb32<D, S> && (M == kPlain || M == kSrcPlane)) {
      // R5G6B5 keeps no alpha, so the source plane plays no part either.
      ConvertRowsTo565(dRow, sRow, a.cols, simd);
    } else {
      ForEachSourcePixel<S, !std::is_same_v<D, S>>(sRow, a.cols, [&](int x, uint32_t v) {
        BYTE* d = dRow + ptrdiff_t(x) * D::kBytes;
        uint32_t c = WidenAlpha<S>(v);
        if constexpr (M == kSrcPlane || M == kBothPlanes) c = AlphaMul(spRow[x], c);
        if constexpr (M == kDstPlane || M == kBothPlanes) {
          StoreValue<D>(d, ConvertPixel<D, S>(v, 255));
          dpRow[x] = BYTE(c);
        } else {
          StoreValue<D>(d, ConvertPixel<D, S>(v, c));
        }
      });
    }
  }
}

// The worker frame of the copy and flipped-copy families: null test,
// clipping, plane mode, cursors, then the rows (bottom-up on the source side
// when Flipped).
template <class D, class S, bool Flipped>
bool CopyWorker(const BlitParams& p) {
  if (p.dstBits == nullptr || p.srcBits == nullptr) return false;
  POINT pt{p.dstX, p.dstY};
  RECT r = p.srcRect;
  if (!ClipBlt(pt, r, p.clipRect, p.dstWidth, p.dstHeight, p.srcWidth, p.srcHeight)) return true;
  const int mode = PlaneModeOf(p);

  CopyArea a;
  a.rows = r.bottom - r.top;
  a.cols = r.right - r.left;
  const ptrdiff_t firstSrcRow = Flipped ? ptrdiff_t(r.bottom) - 1 : ptrdiff_t(r.top);
  a.dst = p.dstBits + ptrdiff_t(pt.y) * p.dstPitch + ptrdiff_t(pt.x) * D::kBytes;
  a.src = p.srcBits + firstSrcRow * p.srcPitch + ptrdiff_t(r.left) * S::kBytes;
  a.dstStep = p.dstPitch;
  a.srcStep = Flipped ? -p.srcPitch : p.srcPitch;
  a.dstPlane = p.dstAlpha ? p.dstAlpha + ptrdiff_t(pt.y) * p.dstAlphaPitch + pt.x : nullptr;
  a.srcPlane = p.srcAlpha ? p.srcAlpha + firstSrcRow * p.srcAlphaPitch + r.left : nullptr;
  a.dstPlaneStep = p.dstAlpha ? p.dstAlphaPitch : 0;
  a.srcPlaneStep = p.srcAlpha ? (Flipped ? -p.srcAlphaPitch : p.srcAlphaPitch) : 0;

  switch (mode) {
    case kPlain:
    case kColourKey:  // this family never compares with the key
      CopyAreaInMode<D, S, kPlain>(a);
      break;
    case kSrcPlane:
      CopyAreaInMode<D, S, kSrcPlane>(a);
      break;
    case kDstPlane:
      CopyAreaInMode<D, S, kDstPlane>(a);
      break;
    default:
      CopyAreaInMode<D, S, kBothPlanes>(a);
      break;
  }
  return true;
}

// The row walk of the upload families: the whole source, stored bottom row
// first, lands top row first at the destination's top-left corner. Row(d, s,
// y) converts one row of srcWidth pixels.
template <class RowFn>
inline bool ForEachUploadRow(const BlitParams& p, RowFn&& row) {
  for (int32_t y = 0; y < p.srcHeight; ++y) {
    const BYTE* s = p.srcBits + (ptrdiff_t(p.srcHeight) - 1 - y) * p.srcPitch;
    BYTE* d = p.dstBits + ptrdiff_t(y) * p.dstPitch;
    row(d, s, y);
  }
  return true;
}

}  // namespace pixel_copy
