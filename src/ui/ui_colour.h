// The vertex colour that draws a picture in its own colours at an opacity:
// white with the alpha 0..255 in the top byte (other values are not clamped).
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8_types.h"

inline D3DCOLOR AlphaColour(int alpha) { return D3DCOLOR(uint32_t(alpha) << 24 | 0xFFFFFFu); }
