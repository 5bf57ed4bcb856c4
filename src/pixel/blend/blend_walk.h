// The per-pixel walk of the blending families over a clipped area (internal
// to pixel/blend): the blend cursor placed on the first row, the mode fixed
// for the whole call, every column of every row blended with the pair's
// operator, the four row cursors advanced by their pitches.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_blender.h"

namespace pixel_blend {

template <class D, class S, int Mode>
void WalkInMode(CPixelBlender& b, int rows, int cols, int32_t opacity) {
  if (b.TryBlendRows<D, S, Mode>(0, 0, opacity, cols, rows)) {
    b.dstRow += ptrdiff_t(rows) * b.dstPitch;
    b.srcRow += ptrdiff_t(rows) * b.srcPitch;
    b.dstAlphaRow += ptrdiff_t(rows) * b.dstAlphaPitch;
    b.srcAlphaRow += ptrdiff_t(rows) * b.srcAlphaPitch;
    return;
  }
  for (int y = 0; y < rows; ++y) {
    for (int j = 0; j < cols; ++j) b.BlendAtMode<D, S, Mode>(j, j, opacity);
    b.dstRow += b.dstPitch;
    b.srcRow += b.srcPitch;
    b.dstAlphaRow += b.dstAlphaPitch;
    b.srcAlphaRow += b.srcAlphaPitch;
  }
}

// Blends `rows` x `cols` pixels from the cursor's rows; the same as calling
// BlendAt<D, S>(j, j, opacity) for every column j, with the mode switch taken
// once and the pair's row kernel where one exists.
template <class D, class S>
void Walk(CPixelBlender& b, int rows, int cols, int32_t opacity) {
  switch (b.mode) {
    case CPixelBlender::kModePlain: WalkInMode<D, S, CPixelBlender::kModePlain>(b, rows, cols, opacity); break;
    case CPixelBlender::kModeColorKey: WalkInMode<D, S, CPixelBlender::kModeColorKey>(b, rows, cols, opacity); break;
    case CPixelBlender::kModeSrcPlane: WalkInMode<D, S, CPixelBlender::kModeSrcPlane>(b, rows, cols, opacity); break;
    case CPixelBlender::kModeDstPlane: WalkInMode<D, S, CPixelBlender::kModeDstPlane>(b, rows, cols, opacity); break;
    case CPixelBlender::kModeBothPlanes:
      WalkInMode<D, S, CPixelBlender::kModeBothPlanes>(b, rows, cols, opacity);
      break;
    default: break;
  }
}

}  // namespace pixel_blend
