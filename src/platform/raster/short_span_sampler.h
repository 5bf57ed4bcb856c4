// The sampler of raster/span.h for the short spans of thin triangles (a
// rain streak's rows are a few pixels): the same texels, bit for bit, without
// the setup of the span-wide loops, for the pixels of several such rows at
// once (with AVX2 eight pixels a step, else one at a time). Any thread; reads
// only the texture; no failure (the caller passes a bound 32-bit texture).
#pragma once

#include <cstdint>

#include "platform/raster/span.h"

namespace raster {

// Rows of at most this many pixels go through SampleShort32.
constexpr int kShortSpan = 16;

// Samples count texels of a 32-bit texture (A8R8G8B8 or X8R8G8B8, the latter
// reading alpha 255) at (u[i], v[i]) as SampleSpan does, each written as one
// A8R8G8B8 value (the channels are 0 .. 255).
void SampleShort32(const Sampler& sampler, const float* u, const float* v, int count, uint32_t* out);

}  // namespace raster
