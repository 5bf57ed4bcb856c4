// The parameter record of every software blit, and the two clipping routines
// that every blit worker calls first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win_types.h"

// Filled by a blit front end and passed by value to a per-format dispatcher,
// which hands the other fields unchanged to the worker of its format pair.
// Pitches are byte distances (ptrdiff_t) so that row offsets are computed in
// the pointer's width.
struct BlitParams {
  BYTE* dstBits = nullptr;        // first byte of destination pixel row 0
  const BYTE* srcBits = nullptr;  // first byte of source pixel row 0
  int32_t dstFormat = 0;          // D3DFORMAT code of the destination
  int32_t srcFormat = 0;          // D3DFORMAT code of the source
  BYTE* dstAlpha = nullptr;       // destination 8-bit alpha plane, or null
  const BYTE* srcAlpha = nullptr; // source 8-bit alpha plane, or null
  uint32_t useColorKey = 0;       // only the low byte counts
  uint32_t colorKey = 0;          // A8R8G8B8 value: bytes B, G, R, A
  int32_t dstWidth = 0;
  int32_t dstHeight = 0;
  int32_t srcWidth = 0;
  int32_t srcHeight = 0;
  ptrdiff_t dstPitch = 0;
  ptrdiff_t srcPitch = 0;
  ptrdiff_t dstAlphaPitch = 0;
  ptrdiff_t srcAlphaPitch = 0;
  int32_t dstX = 0;               // destination column of the source rectangle's left edge
  int32_t dstY = 0;               // destination row of its top edge
  RECT srcRect = {0, 0, 0, 0};    // the part of the source to draw
  RECT clipRect = {0, 0, 0, 0};   // destination area outside of which nothing is written
  int32_t opacity = 0;            // 0..255; workers clamp it
  int32_t level = 0;              // dissolve and run progress, 0..1024
};

// The clamps of the dissolve and run-pixelation workers (signed tests): the
// opacity to 0..255; the level below 0 to 0 and above 1023 to 1024.
inline int32_t ClampBlitOpacity(int32_t o) { return o < 0 ? 0 : o > 255 ? 255 : o; }
inline int32_t ClampBlitLevel(int32_t level) { return level < 0 ? 0 : level > 1023 ? 1024 : level; }

// Clips a plain blit: the source rectangle placed at dstPoint is cut to the
// clip rectangle, the source image and the destination image, each cut moving
// the matching edge of the other rectangle by the same amount. True when a
// non-empty area is left; then (and only then) dstPoint and srcRect hold the
// clipped values. An empty or inverted rectangle leaves nothing.
bool ClipBlt(POINT& dstPoint, RECT& srcRect, LONG clipLeft, LONG clipTop, LONG clipRight, LONG clipBottom,
             LONG dstWidth, LONG dstHeight, LONG srcWidth, LONG srcHeight);
inline bool ClipBlt(POINT& dstPoint, RECT& srcRect, const RECT& clip, LONG dstWidth, LONG dstHeight,
                    LONG srcWidth, LONG srcHeight) {
  return ClipBlt(dstPoint, srcRect, clip.left, clip.top, clip.right, clip.bottom, dstWidth, dstHeight, srcWidth,
                 srcHeight);
}

// Clips a stretch blit of srcRect onto dstRect, moving source edges by the
// scale between the two rectangles. Rectangles of width or height 1 or less
// leave nothing. True when a non-empty pair is left; only then are both
// rectangles overwritten.
bool ClipStretchBlt(RECT& dstRect, RECT& srcRect, LONG clipLeft, LONG clipTop, LONG clipRight, LONG clipBottom,
                    LONG dstWidth, LONG dstHeight, LONG srcWidth, LONG srcHeight);
inline bool ClipStretchBlt(RECT& dstRect, RECT& srcRect, const RECT& clip, LONG dstWidth, LONG dstHeight,
                           LONG srcWidth, LONG srcHeight) {
  return ClipStretchBlt(dstRect, srcRect, clip.left, clip.top, clip.right, clip.bottom, dstWidth, dstHeight,
                        srcWidth, srcHeight);
}
