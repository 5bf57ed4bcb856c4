// The alpha-blend blit: a source rectangle blended onto the destination at a
// point with an opacity, through both images' alpha planes and the source's
// colour key.
//
// Each of the 100 (destination, source) cells has its worker
// BltAlphaBlend_<Dst>_<Src>. A worker returns false for null destination or
// source bits (nothing touched), else true, also when clipping leaves nothing.
// It clamps the opacity to 0..255, clips a copy of the point and the source
// rectangle with ClipBlt and blends every pixel of the clipped area with the
// pair's CPixelBlender operation for the mode the planes and the key select:
// 0 plain, 1 keyed (the shared colour-key rule), 2 source plane (opacity
// weighted by AlphaMul(plane, opacity)), 3 destination plane, 4 both planes.
// The level and the caller's record are not touched. The four same-format
// cells R8G8B8, X8R8G8B8, R5G6B5 and X1R5G5B5 first offer the clipped area to
// the core's rectangle routines (TryBlendRectFast: chosen by the processor
// features on every call, never with a destination plane, nor with a key and
// no source plane); their arithmetic divides by 256 and weights a plane by
// max(0, plane + opacity - 255), so they differ slightly from the per-pixel
// walk (blend_rect.h). At opacity 0 no path changes a colour channel.
//
// Only destination pixels and destination plane bytes inside the clipped
// rectangle are written. No state, no allocation, no lock, no log.
#pragma once

#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_format.h"

// The worker of the record's format pair; false for a format code outside the
// ten (nothing read or written).
bool BltAlphaBlend(BlitParams params);

template <class D, class S>
struct BltAlphaBlendCell {
  static bool Run(const BlitParams& p);
};

#define BLT_ALPHA_BLEND_NAME_(D, S) \
  inline constexpr auto& BltAlphaBlend_##D##_##S = BltAlphaBlendCell<Fmt##D, Fmt##S>::Run;
PIXEL_PAIR_LIST(BLT_ALPHA_BLEND_NAME_)
#undef BLT_ALPHA_BLEND_NAME_
