// The copy-and-convert blit between any two of the ten pixel formats, and its
// twin that walks the source rows bottom-up (for BMP rows).
//
// Per pixel: the source is widened to 8-bit channels (low bits zero), its
// alpha a8 taken from the pixel (255 for formats without alpha), and packed
// into the destination with an alpha c chosen by the plane mode: 0 plain and
// 1 colour key (the key is never compared here): c = a8; 2 source plane:
// c = AlphaMul(plane, a8); 3 destination plane: the pixel is written opaque
// and the plane byte gets a8; 4 both planes: opaque, plane byte
// AlphaMul(source plane, a8). Opacity and level are not read.
//
// Each cell of the 10 x 10 grid has a worker named BltConvert_<Dst>_<Src>
// (BltConvertFlipped_<Dst>_<Src>); the cells (X1R5G5B5, X1R5G5B5) and
// (X4R4G4B4, X4R4G4B4) share BltConvert_R5G6B5_R5G6B5, which copies the
// 16-bit value whole, and their names are aliases of it.
#pragma once

#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_format.h"

// True when a worker ran (also when clipping left nothing); false for a
// format code outside the ten or null bits.
bool BltConvert(BlitParams params);
// As BltConvert, with destination row k receiving source row bottom - 1 - k
// of the clipped source rectangle (and the source plane likewise).
bool BltConvertFlipped(BlitParams params);

// The worker of one pair.
template <class D, class S>
struct BltConvertRow {
  static bool Run(const BlitParams& p);
};
template <class D, class S>
struct BltConvertFlippedRow {
  static bool Run(const BlitParams& p);
};

// The worker each cell uses.
template <class D, class S>
struct BltConvertCell : BltConvertRow<D, S> {};
template <>
struct BltConvertCell<FmtX1R5G5B5, FmtX1R5G5B5> : BltConvertRow<FmtR5G6B5, FmtR5G6B5> {};
template <>
struct BltConvertCell<FmtX4R4G4B4, FmtX4R4G4B4> : BltConvertRow<FmtR5G6B5, FmtR5G6B5> {};

template <class D, class S>
struct BltConvertFlippedCell : BltConvertFlippedRow<D, S> {};
template <>
struct BltConvertFlippedCell<FmtX1R5G5B5, FmtX1R5G5B5> : BltConvertFlippedRow<FmtR5G6B5, FmtR5G6B5> {};
template <>
struct BltConvertFlippedCell<FmtX4R4G4B4, FmtX4R4G4B4> : BltConvertFlippedRow<FmtR5G6B5, FmtR5G6B5> {};

// BltConvert_<Dst>_<Src> and BltConvertFlipped_<Dst>_<Src> for every pair.
#define BLT_CONVERT_NAME_(D, S)                                                                        \
  inline constexpr auto& BltConvert_##D##_##S = BltConvertCell<Fmt##D, Fmt##S>::Run;                   \
  inline constexpr auto& BltConvertFlipped_##D##_##S = BltConvertFlippedCell<Fmt##D, Fmt##S>::Run;
PIXEL_PAIR_LIST(BLT_CONVERT_NAME_)
#undef BLT_CONVERT_NAME_
