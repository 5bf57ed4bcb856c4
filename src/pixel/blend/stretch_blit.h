// The stretch blit: a source rectangle drawn into a destination rectangle of
// another size, and the destination rectangle such a stretch affects.
//
// Geometry. The first and last columns of the two rectangles as given
// correspond, and so do their first and last rows: destination column x takes
// source column sl + round((x - dl) x (sw - 1) / (dw - 1)), halves rounded up,
// with dl, sl the given lefts and dw, sw the given widths (rows likewise).
// ClipStretchBlt cuts both rectangles in proportion to the clip rectangle and
// to both images; the rectangles must be at least two pixels wide and tall.
// A clipped stretch shows exactly the pixels of the unclipped one that lie
// inside the clipped destination rectangle; a sample is held inside the
// source image, so no pixel outside either image is read.
//
// Drawing. Every destination pixel of the clipped rectangle is blended with
// its sample by the pair's CPixelBlender operation for the mode the planes and
// the key select (as the alpha blend does: 0 plain, 1 keyed, 2 source plane,
// 3 destination plane, 4 both), with the opacity clamped to 0..255; at
// opacity 255 a source without alpha is copied, converted. The level is not
// read. Pairs with a row kernel (blend_rows.h) gather each row's samples into
// a buffer on the stack and blend it with the kernel: the same pixels.
//
// Results of BltStretch: false for a format code outside the ten or for null
// destination or source bits (nothing touched); true when the stretch drew,
// and true when clipping leaves nothing to draw. BltStretchAffectedRect gives
// the clipped destination rectangle, or (0, 0, 0, 0) when clipping leaves
// nothing or a format is outside the ten; it does not test the bits and draws
// nothing. Neither keeps state, allocates, locks or logs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/core/pixel_format.h"
#include "platform/win32/win_types.h"

// The record of a stretch: the fields of BlitParams in the same order, with a
// destination rectangle in place of the destination point.
struct StretchBlitParams {
  BYTE* dstBits = nullptr;
  const BYTE* srcBits = nullptr;
  int32_t dstFormat = 0;
  int32_t srcFormat = 0;
  BYTE* dstAlpha = nullptr;
  const BYTE* srcAlpha = nullptr;
  uint32_t useColorKey = 0;  // only the low byte counts
  uint32_t colorKey = 0;     // as BlitParams::colorKey
  int32_t dstWidth = 0;
  int32_t dstHeight = 0;
  int32_t srcWidth = 0;
  int32_t srcHeight = 0;
  ptrdiff_t dstPitch = 0;
  ptrdiff_t srcPitch = 0;
  ptrdiff_t dstAlphaPitch = 0;
  ptrdiff_t srcAlphaPitch = 0;
  RECT dstRect = {0, 0, 0, 0};   // where the source rectangle is stretched to
  RECT srcRect = {0, 0, 0, 0};
  RECT clipRect = {0, 0, 0, 0};  // destination coordinates
  int32_t opacity = 0;
  int32_t level = 0;
};

bool BltStretch(StretchBlitParams params);
RECT BltStretchAffectedRect(StretchBlitParams params);

// The clipped destination rectangle of a stretch with this record, or
// (0, 0, 0, 0); the worker of every BltStretchAffectedRect cell.
RECT CalcStretchAffectedRect(const StretchBlitParams& p);

template <class D, class S>
struct BltStretchCell {
  static bool Run(const StretchBlitParams& p);
};

#define BLT_STRETCH_NAME_(D, S) inline constexpr auto& BltStretch_##D##_##S = BltStretchCell<Fmt##D, Fmt##S>::Run;
PIXEL_PAIR_LIST(BLT_STRETCH_NAME_)
#undef BLT_STRETCH_NAME_
