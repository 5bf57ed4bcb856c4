// The run pixelations: a source rectangle drawn so that every row (the row
// family) or every column (the column family) of the clipped area is cut
// into runs of random length, each pixel of a run taking the source pixel at
// the run's centre, from the same row (column).
//
// Described for rows; columns are the same with x and y exchanged. With the
// level clamped (below 0 to 0, above 1023 to 1024), M = 1024 - level,
// half = M / 2, (X0, Y0) the clipped point, (L0, T0, R0, B0) the clipped
// source rectangle and W = R0 - L0, for each source row r = T0 .. B0 - 1
// (destination row Y0 + r - T0), top to bottom:
//   P = Random(M) - half;
//   while P < W + M:
//     len = Random(M), made 2 when len / 2 < 1;
//     c = L0 + P + len / 2;                the run's centre source column
//     if 0 <= c < source width: each destination column d = X0 + P + i
//       (i < len) with 0 <= d < destination width and
//       clip left <= d < clip right takes source pixel (c, r);
//     P += len.
// Random(0) is 0 and draws nothing, so levels 1023 and 1024 give runs of 2
// everywhere. A run's centre may lie outside the source rectangle (inside the
// source image), and runs reach past the clipped area's left and right edges
// inside the destination and the clip rectangle; rows outside the clipped
// area are never drawn. Pixels go through the pair's CPixelBlender (BlendAt
// for rows, BlendAtPoint for columns), so the key, the planes and the
// opacity (clamped to 0..255) act as in every blend.
//
// Each of the 100 (destination, source) cells of each family has its worker
// BltRunPixelateRows_<Dst>_<Src> / BltRunPixelateColumns_<Dst>_<Src> with a
// generator of its own (CPairRandom<RunPixelateRowsFamily, D, S> and
// <RunPixelateColumnsFamily, D, S>, pair_random.h), made and seeded from the
// clock by the worker's first call that gets past clipping. Draw order: per
// row one draw for the start, then one per run (skipped runs included). A
// worker returns false for null destination or source bits (nothing touched,
// no number drawn), else true, also when clipping leaves nothing (no number
// drawn). Run positions are computed in 64 bits. Window thread only (the
// generators are not guarded); no allocation, no log.
#pragma once

#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_format.h"

// The worker of the record's format pair; false for a format code outside the
// ten (no worker called, nothing touched).
bool BltRunPixelateRows(BlitParams params);
bool BltRunPixelateColumns(BlitParams params);

// Name the two families' generators.
struct RunPixelateRowsFamily {};
struct RunPixelateColumnsFamily {};

template <class D, class S>
struct BltRunPixelateRowsCell {
  static bool Run(const BlitParams& p);
};
template <class D, class S>
struct BltRunPixelateColumnsCell {
  static bool Run(const BlitParams& p);
};

#define BLT_RUN_PIXELATE_NAME_(D, S)                                                                   \
  inline constexpr auto& BltRunPixelateRows_##D##_##S = BltRunPixelateRowsCell<Fmt##D, Fmt##S>::Run; \
  inline constexpr auto& BltRunPixelateColumns_##D##_##S = BltRunPixelateColumnsCell<Fmt##D, Fmt##S>::Run;
PIXEL_PAIR_LIST(BLT_RUN_PIXELATE_NAME_)
#undef BLT_RUN_PIXELATE_NAME_
