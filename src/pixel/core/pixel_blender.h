// The blend cursor: what a blending walk over a clipped rectangle needs (both
// images' pixels and alpha planes, pitches, colour key, the four row cursors)
// and the blend mode chosen once from which planes are present.
//
// Per-pair operations, each blending one source pixel into one destination
// pixel with the pair's operator for the mode (Blend_<Src>, BlendKeyed_<Src>,
// BlendToPlane_<Src>, BlendPlanes_<Src>; mode 2 weights the opacity by
// AlphaMul(source plane byte, opacity)); none tests a bound, the caller keeps
// every pixel it addresses inside the images:
//   BlendAt_<Dst>_<Src>(dstX, srcX, o)   columns counted from the row cursors;
//   BlendAtCursor_<Dst>_<Src>(o)          the pixels under the cursors;
//   BlendAtPoint_<Dst>_<Src>(x, y, sx, sy, o)
//                                         x columns and y rows from the
//                                         destination cursors, sx, sy from the
//                                         source cursors (offsets may be
//                                         negative); the four cursors are moved
//                                         for the call and put back, also when
//                                         nothing is drawn.
//   BlendBlock_<Dst>_<Src>(dstX, srcX, o, w, h)
//                                         w x h pixels: for each of the h rows
//                                         below the cursors, columns dstX + c
//                                         and srcX + c (c < w) blended as
//                                         BlendAt does; the cursors step one
//                                         pitch per row and are put back on
//                                         return. w or h of 0 or less draws
//                                         nothing.
// A mode outside 0..4 draws nothing. Only the low byte of the opacity counts.
// The (Dst, X8R8G8B8) operations of destinations other than R8G8B8 and
// X8R8G8B8 step the source by 4 bytes and blend with the (Dst, R8G8B8)
// operators (bytes 0-2, alpha 255).
//
// Walkers keep this contract: clip with ClipBlt, construct the cursor, place
// the four row cursors on the first clipped row (an absent plane's cursor
// stays null because its base, pitch and step are 0), call BlendAt for the
// columns of a row, then advance each cursor by its own pitch. A walker that
// knows the mode for the whole call may call BlendAtMode<D, S, Mode> instead,
// which is BlendAt without the per-pixel switch, or BlendBlock for whole
// rows, which also takes the pair's row kernel where one exists
// (blend_rows.h).
//
// A cursor serves one blit on one thread (BlendAtPoint moves the cursors
// during its call); it owns nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/core/blend_rows.h"
#include "pixel/core/blit_params.h"
#include "pixel/core/pixel.h"

class CPixelBlender {
 public:
  enum {
    kModePlain = 0,     // Blend_<Src> with the opacity
    kModeColorKey = 1,  // BlendKeyed_<Src> with colorKey and the opacity
    kModeSrcPlane = 2,  // Blend_<Src> with AlphaMul(source plane byte, opacity)
    kModeDstPlane = 3,  // BlendToPlane_<Src> with the destination plane byte
    kModeBothPlanes = 4 // BlendPlanes_<Src> with both plane bytes
  };

  int32_t mode;
  BYTE* dstBits;
  const BYTE* srcBits;
  BYTE* dstAlpha;
  const BYTE* srcAlpha;
  ptrdiff_t dstPitch;
  ptrdiff_t srcPitch;
  ptrdiff_t dstAlphaPitch;  // 0 without a destination plane
  ptrdiff_t srcAlphaPitch;  // 0 without a source plane
  uint32_t colorKey;        // A8R8G8B8 value compared by the keyed operator
  BYTE* dstRow;
  const BYTE* srcRow;
  BYTE* dstAlphaRow;
  const BYTE* srcAlphaRow;
  int32_t hasDstAlpha;  // 1 with a destination plane (its bytes per pixel), else 0
  int32_t hasSrcAlpha;

  // The ten values come straight from BlitParams; only the low byte of
  // useColorKey counts, and a key counts only when neither image has a plane.
  CPixelBlender(BYTE* dstBits_, const BYTE* srcBits_, BYTE* dstAlpha_, const BYTE* srcAlpha_, uint32_t useColorKey,
                uint32_t colorKey_, ptrdiff_t dstPitch_, ptrdiff_t srcPitch_, ptrdiff_t dstAlphaPitch_,
                ptrdiff_t srcAlphaPitch_)
      : dstBits(dstBits_),
        srcBits(srcBits_),
        dstAlpha(dstAlpha_),
        srcAlpha(srcAlpha_),
        dstPitch(dstPitch_),
        srcPitch(srcPitch_),
        dstAlphaPitch(dstAlpha_ ? dstAlphaPitch_ : 0),
        srcAlphaPitch(srcAlpha_ ? srcAlphaPitch_ : 0),
        colorKey(colorKey_),
        dstRow(dstBits_),
        srcRow(srcBits_),
        dstAlphaRow(dstAlpha_),
        srcAlphaRow(srcAlpha_),
        hasDstAlpha(dstAlpha_ ? 1 : 0),
        hasSrcAlpha(srcAlpha_ ? 1 : 0) {
    mode = dstAlpha_ ? (srcAlpha_ ? kModeBothPlanes : kModeDstPlane)
                     : (srcAlpha_ ? kModeSrcPlane : ((useColorKey & 0xFF) != 0 ? kModeColorKey : kModePlain));
  }

  // Places the four row cursors on destination (dstX, dstY) and source
  // (srcX, srcY), for pixels of dstBytes and srcBytes; the planes take one
  // byte a pixel.
  void PlaceRows(ptrdiff_t dstX, ptrdiff_t dstY, ptrdiff_t srcX, ptrdiff_t srcY, int dstBytes, int srcBytes) {
    dstRow = dstBits + dstY * dstPitch + dstX * dstBytes;
    srcRow = srcBits + srcY * srcPitch + srcX * srcBytes;
    dstAlphaRow = dstAlpha + dstY * dstAlphaPitch + dstX * hasDstAlpha;
    srcAlphaRow = srcAlpha + srcY * srcAlphaPitch + srcX * hasSrcAlpha;
  }

  // Blends the source pixel at column srcX of srcRow into the destination
  // pixel at column dstX of dstRow. Columns are not tested against any bound.
  template <class D, class S>
  void BlendAt(int32_t dstX, int32_t srcX, int32_t opacity) {
    switch (mode) {
      case kModePlain: BlendAtMode<D, S, kModePlain>(dstX, srcX, opacity); break;
      case kModeColorKey: BlendAtMode<D, S, kModeColorKey>(dstX, srcX, opacity); break;
      case kModeSrcPlane: BlendAtMode<D, S, kModeSrcPlane>(dstX, srcX, opacity); break;
      case kModeDstPlane: BlendAtMode<D, S, kModeDstPlane>(dstX, srcX, opacity); break;
      case kModeBothPlanes: BlendAtMode<D, S, kModeBothPlanes>(dstX, srcX, opacity); break;
      default: break;
    }
  }

  // BlendAt for a mode fixed by the caller (one of the five; it must be the
  // cursor's own mode, since the planes it reads exist only in that mode).
  template <class D, class S, int Mode>
  void BlendAtMode(int32_t dstX, int32_t srcX, int32_t opacity) {
    CPixel<D>& d = CPixel<D>::At(dstRow + ptrdiff_t(dstX) * D::kBytes);
    const CPixel<S>& s = CPixel<S>::At(srcRow + ptrdiff_t(srcX) * S::kBytes);
    const BYTE o = BYTE(opacity);
    if constexpr (Mode == kModePlain) {
      d.Blend(s, o);
    } else if constexpr (Mode == kModeColorKey) {
      d.BlendKeyed(s, colorKey, o);
    } else if constexpr (Mode == kModeSrcPlane) {
      d.Blend(s, AlphaMul(srcAlphaRow[srcX], o));
    } else if constexpr (Mode == kModeDstPlane) {
      d.BlendToPlane(s, dstAlphaRow[dstX], o);
    } else if constexpr (Mode == kModeBothPlanes) {
      d.BlendPlanes(s, dstAlphaRow[dstX], srcAlphaRow[srcX], o);
    }
  }

  // Blends the source pixel under srcRow (and its plane byte under
  // srcAlphaRow) into the destination pixel under dstRow; moves no cursor.
  template <class D, class S>
  void BlendAtCursor(int32_t opacity) {
    BlendAt<D, typename PixelOperatorSource<D, S>::Type>(0, 0, opacity);
  }

  // BlendAtCursor at (x, y) from the destination cursors and (sx, sy) from the
  // source cursors; the cursors hold their values again when it returns.
  template <class D, class S>
  void BlendAtPoint(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t opacity) {
    BYTE* const d0 = dstRow;
    const BYTE* const s0 = srcRow;
    BYTE* const dp0 = dstAlphaRow;
    const BYTE* const sp0 = srcAlphaRow;
    // An absent plane has pitch 0 and step 0, so its cursor does not move.
    dstRow += ptrdiff_t(y) * dstPitch + ptrdiff_t(x) * D::kBytes;
    dstAlphaRow += ptrdiff_t(y) * dstAlphaPitch + ptrdiff_t(x) * hasDstAlpha;
    srcRow += ptrdiff_t(sy) * srcPitch + ptrdiff_t(sx) * S::kBytes;
    srcAlphaRow += ptrdiff_t(sy) * srcAlphaPitch + ptrdiff_t(sx) * hasSrcAlpha;
    BlendAtCursor<D, S>(opacity);
    dstRow = d0;
    srcRow = s0;
    dstAlphaRow = dp0;
    srcAlphaRow = sp0;
  }

  // BlendAt over a block of w x h pixels from columns dstX and srcX of the
  // current rows; the four cursors are stepped by their pitches for each row
  // and hold their values again when it returns. The mode is taken once.
  template <class D, class S>
  void BlendBlock(int32_t dstX, int32_t srcX, int32_t opacity, int32_t w, int32_t h) {
    switch (mode) {
      case kModePlain: BlendBlockInMode<D, S, kModePlain>(dstX, srcX, opacity, w, h); break;
      case kModeColorKey: BlendBlockInMode<D, S, kModeColorKey>(dstX, srcX, opacity, w, h); break;
      case kModeSrcPlane: BlendBlockInMode<D, S, kModeSrcPlane>(dstX, srcX, opacity, w, h); break;
      case kModeDstPlane: BlendBlockInMode<D, S, kModeDstPlane>(dstX, srcX, opacity, w, h); break;
      case kModeBothPlanes: BlendBlockInMode<D, S, kModeBothPlanes>(dstX, srcX, opacity, w, h); break;
      default: break;
    }
  }

  template <class D, class S, int Mode>
  void BlendBlockInMode(int32_t dstX, int32_t srcX, int32_t opacity, int32_t w, int32_t h) {
    if (TryBlendRows<D, S, Mode>(dstX, srcX, opacity, w, h)) return;
    BYTE* const d0 = dstRow;
    const BYTE* const s0 = srcRow;
    BYTE* const dp0 = dstAlphaRow;
    const BYTE* const sp0 = srcAlphaRow;
    for (int32_t r = 0; r < h; ++r) {
      for (int32_t c = 0; c < w; ++c) BlendAtMode<D, S, Mode>(dstX + c, srcX + c, opacity);
      dstRow += dstPitch;
      srcRow += srcPitch;
      dstAlphaRow += dstAlphaPitch;
      srcAlphaRow += srcAlphaPitch;
    }
    dstRow = d0;
    srcRow = s0;
    dstAlphaRow = dp0;
    srcAlphaRow = sp0;
  }

  // BlendBlockInMode through the pair's row kernel: true when it ran (the
  // cursors are not moved), false when the pair has none for Mode or the
  // processor features leave the kernels off.
  template <class D, class S, int Mode>
  bool TryBlendRows(int32_t dstX, int32_t srcX, int32_t opacity, int32_t w, int32_t h) {
    if constexpr (kHasBlendRows<D, S, Mode>) {
      const BlendRowsJob job{dstRow + ptrdiff_t(dstX) * D::kBytes,
                             srcRow + ptrdiff_t(srcX) * S::kBytes,
                             Mode == kModeSrcPlane || Mode == kModeBothPlanes ? srcAlphaRow + srcX : nullptr,
                             dstPitch,
                             srcPitch,
                             srcAlphaPitch,
                             h,
                             w,
                             uint32_t(opacity),
                             colorKey,
                             Mode >= kModeDstPlane ? dstAlphaRow + dstX : nullptr,
                             dstAlphaPitch};
      return BlendRows<D, S, Mode>(job);
    } else {
      return false;
    }
  }

  // The system's names, destination first: BlendAt_R8G8B8_R8G8B8 ...
  // BlendAt_X4R4G4B4_X4R4G4B4, and likewise BlendAtCursor_, BlendAtPoint_ and BlendBlock_.
#define PIXEL_BLENDER_AT_(D, S)                                                                            \
  void BlendAt_##D##_##S(int32_t dstX, int32_t srcX, int32_t opacity) { BlendAt<Fmt##D, Fmt##S>(dstX, srcX, opacity); } \
  void BlendAtCursor_##D##_##S(int32_t opacity) { BlendAtCursor<Fmt##D, Fmt##S>(opacity); }               \
  void BlendAtPoint_##D##_##S(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t opacity) {             \
    BlendAtPoint<Fmt##D, Fmt##S>(x, y, sx, sy, opacity);                                                   \
  }                                                                                                        \
  void BlendBlock_##D##_##S(int32_t dstX, int32_t srcX, int32_t opacity, int32_t w, int32_t h) {           \
    BlendBlock<Fmt##D, Fmt##S>(dstX, srcX, opacity, w, h);                                                 \
  }
  PIXEL_PAIR_LIST(PIXEL_BLENDER_AT_)
#undef PIXEL_BLENDER_AT_
};

// The cursor of a record, its rows placed at destination (x, y) and source
// (left, top): where a walk over a clipped blit starts.
inline CPixelBlender BlenderAt(const BlitParams& p, int dstBytes, int srcBytes, POINT pt, const RECT& r) {
  CPixelBlender b(p.dstBits, p.srcBits, p.dstAlpha, p.srcAlpha, p.useColorKey, p.colorKey, p.dstPitch, p.srcPitch,
                  p.dstAlphaPitch, p.srcAlphaPitch);
  b.PlaceRows(pt.x, pt.y, r.left, r.top, dstBytes, srcBytes);
  return b;
}
