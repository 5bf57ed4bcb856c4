// The plain-mode walk of the commonest blend pair, A8R8G8B8 onto X8R8G8B8,
// four pixels at a time (internal to pixel/blend).
//
// It gives exactly what CPixelBlender::BlendAt_X8R8G8B8_A8R8G8B8 gives in
// mode 0, pixel for pixel: a pixel equal to the source (alpha 255, same
// colour) or weighted 0 is kept whole; weight 255 stores the source's colour
// with byte 3 written 0; any other weight a = AlphaMul(opacity, source alpha)
// mixes each channel as AlphaMul(255 - a, d) + AlphaMul(a, s) and keeps byte
// 3. The products are computed as (x + 1 + (x >> 8)) >> 8 with x = a x b,
// which equals the multiply table's floor(a x b / 255) for all bytes a, b.
#pragma once

#include <cstdint>

#include "pixel/core/pixel_blender.h"

namespace pixel_blend {

// True when the rows were blended here (x86-64); false when the caller must
// walk them itself. The cursor's rows advance as the walk's would.
bool BlendRowsX8R8G8B8FromA8R8G8B8(CPixelBlender& b, int rows, int cols, int32_t opacity);

}  // namespace pixel_blend
