// The rectangle fills: one colour, given as a one-pixel source image, stored
// into every pixel of a rectangle.
//
// Both families read the colour once, from the first pixel at the source bits
// (neither the source rectangle's position nor the source pitch moves it),
// clip a copy of the destination point and the source rectangle with ClipBlt
// (the source rectangle gives the fill's size and is cut to the source size
// like any blit's), and write only the pixels of the clipped rectangle. They
// read no opacity, level, colour key, source plane or source pitch. A worker
// returns false for null destination or source bits (nothing written), else
// true, also when clipping leaves nothing; a dispatcher returns false for a
// format code outside the ten.
//
// BltFill replaces whole pixels: the colour widened from its format to
// A8R8G8B8 (channels at the top of their byte, zero below; alpha 255 for a
// format without alpha) and narrowed into the destination (top bits kept,
// X bits with the format's fill: X8R8G8B8 byte 3 0, X1R5G5B5 bit 15 0,
// X4R4G4B4 top nibble 15). With a destination plane the plane byte takes the
// colour's alpha and the pixel's own alpha bits are set to all ones. Cells of
// the X8R8G8B8 column use the R8G8B8 worker of their row (bytes 0-2, alpha
// 255), so BltFill_<Dst>_X8R8G8B8 names BltFill_<Dst>_R8G8B8.
//
// BltFillColor replaces only red, green and blue, each channel taken from the
// colour's field and brought to the destination's width (top bits kept or
// shifted up with zeros below); the pixel's alpha or X bits are kept, except
// X1R5G5B5's bit 15, which is written 0; the destination plane is never
// touched. Sources of one layout (R8G8B8, A8R8G8B8, X8R8G8B8; X1R5G5B5 and
// A1R5G5B5; A4R4G4B4 and X4R4G4B4; R3G3B2 and A8R3G3B2) give the same result.
//
// No state, no allocation, no lock, no log.
#pragma once

#include <type_traits>

#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_format.h"

bool BltFill(BlitParams params);
bool BltFillColor(BlitParams params);

template <class D, class S>
struct BltFillRow {
  static bool Run(const BlitParams& p);
};
template <class D, class S>
struct BltFillCell : BltFillRow<D, std::conditional_t<std::is_same_v<S, FmtX8R8G8B8>, FmtR8G8B8, S>> {};

template <class D, class S>
struct BltFillColorCell {
  static bool Run(const BlitParams& p);
};

#define BLT_FILL_NAME_(D, S)                                                        \
  inline constexpr auto& BltFill_##D##_##S = BltFillCell<Fmt##D, Fmt##S>::Run;       \
  inline constexpr auto& BltFillColor_##D##_##S = BltFillColorCell<Fmt##D, Fmt##S>::Run;
PIXEL_PAIR_LIST(BLT_FILL_NAME_)
#undef BLT_FILL_NAME_
