// The ordered dither fades: a source rectangle blended onto the destination
// through a 4 x 4 on/off pattern repeated over the blit, the level choosing
// which of the 16 cells are on.
//
// Cell k = 4 * py + px (pattern row py, column px) is on when
// level >= table[k] - 64 (signed). The pattern is anchored at the destination
// point as given, before clipping: destination pixel (x, y) lies in cell
// ((y - dy) mod 4, (x - dx) mod 4) whatever part clipping removes, and every
// row of the area starts again at the first column's phase.
//   Pattern A (g_DitherFadeTableA): cells on in pairs two rows and two
//   columns apart at 64, 192, ..., 960; below 64 nothing is drawn, from 960
//   every pixel.
//   Pattern B (g_DitherFadeTableB): cell (0, 0) always on, one more cell
//   every 64 levels along a clockwise spiral inwards; from 960 every pixel.
//
// Each of the 100 (destination, source) cells has its worker
// BltDitherFadeA_<Dst>_<Src> / BltDitherFadeB_<Dst>_<Src>. A worker returns
// false for null destination or source bits (nothing touched), else true,
// also when clipping leaves nothing. It clamps the opacity to 0..255 and the
// level (below 0 to 0, above 1023 to 1024), clips a copy of the point and
// the source rectangle with ClipBlt, and blends each pixel of an on cell with
// the pair's CPixelBlender::BlendAt in the mode the planes and the key
// select. Only destination pixels and plane bytes of the clipped area are
// written. No state, no allocation, no lock, no log.
#pragma once

#include <cstdint>

#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_format.h"

extern const int32_t g_DitherFadeTableA[16];
extern const int32_t g_DitherFadeTableB[16];

// The 32-bit cell mask of a table at a clamped level: bits 2k and 2k + 1 set
// for every on cell k (a pixel tests bit 8 * py + 2 * px + 1).
uint32_t DitherFadeCellMask(const int32_t (&table)[16], int32_t level);

// The worker of the record's format pair; false for a format code outside the
// ten (no worker called, nothing touched).
bool BltDitherFadeA(BlitParams params);
bool BltDitherFadeB(BlitParams params);

template <class D, class S>
struct BltDitherFadeACell {
  static bool Run(const BlitParams& p);
};
template <class D, class S>
struct BltDitherFadeBCell {
  static bool Run(const BlitParams& p);
};

#define BLT_DITHER_FADE_NAME_(D, S)                                                    \
  inline constexpr auto& BltDitherFadeA_##D##_##S = BltDitherFadeACell<Fmt##D, Fmt##S>::Run; \
  inline constexpr auto& BltDitherFadeB_##D##_##S = BltDitherFadeBCell<Fmt##D, Fmt##S>::Run;
PIXEL_PAIR_LIST(BLT_DITHER_FADE_NAME_)
#undef BLT_DITHER_FADE_NAME_
