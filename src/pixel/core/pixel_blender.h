// The blend cursor: what a blending walk over a clipped rectangle needs (both
// images' pixels and alpha planes, pitches, colour key, the four row cursors)
// and the blend mode chosen once from which planes are present. Its per-pair
// method BlendAt_<Dst>_<Src> blends one source column into one destination
// column of the current rows with the pair's operator for the mode.
//
// Walkers keep this contract: clip with ClipBlt, construct the cursor, place
// the four row cursors on the first clipped row (an absent plane's cursor
// stays null because its base, pitch and step are 0), call BlendAt for the
// columns of a row, then advance each cursor by its own pitch.
#pragma once

#include <cstddef>
#include <cstdint>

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

  // Blends the source pixel at column srcX of srcRow into the destination
  // pixel at column dstX of dstRow. Columns are not tested against any bound.
  template <class D, class S>
  void BlendAt(int32_t dstX, int32_t srcX, int32_t opacity) {
    CPixel<D>& d = CPixel<D>::At(dstRow + ptrdiff_t(dstX) * D::kBytes);
    const CPixel<S>& s = CPixel<S>::At(srcRow + ptrdiff_t(srcX) * S::kBytes);
    const BYTE o = BYTE(opacity);
    switch (mode) {
      case kModePlain:
        d.Blend(s, o);
        break;
      case kModeColorKey:
        d.BlendKeyed(s, colorKey, o);
        break;
      case kModeSrcPlane:
        d.Blend(s, AlphaMul(srcAlphaRow[srcX], o));
        break;
      case kModeDstPlane:
        d.BlendToPlane(s, dstAlphaRow[dstX], o);
        break;
      case kModeBothPlanes:
        d.BlendPlanes(s, dstAlphaRow[dstX], srcAlphaRow[srcX], o);
        break;
      default:
        break;
    }
  }

  // The system's names, destination first: BlendAt_R8G8B8_R8G8B8 ... BlendAt_X4R4G4B4_X4R4G4B4.
#define PIXEL_BLENDER_AT_(D, S) \
  void BlendAt_##D##_##S(int32_t dstX, int32_t srcX, int32_t opacity) { BlendAt<Fmt##D, Fmt##S>(dstX, srcX, opacity); }
  PIXEL_PAIR_LIST(PIXEL_BLENDER_AT_)
#undef PIXEL_BLENDER_AT_
};
