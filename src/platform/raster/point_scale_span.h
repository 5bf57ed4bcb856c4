// Texels of a point-sampled picture scaled and drawn upright (v constant
// along each row, so every pixel of a row reads the same row of texels): the
// rasterizer gathers a row's texels here as the general pipeline's sampler
// picks them, then a fused row kernel (raster/fused_span.h) modulates and
// blends them as it does a one-to-one draw. Called on the rasterizer's
// threads, each with its own buffer; it reads only the texture and fails in
// no way (the caller checks the texture and the planes).
#pragma once

#include <cstdint>

namespace raster {

// Stage 0's 32-bit texture and the triangle's planes of u and v:
// value(x, y) = c + a * x + b * y in double. Constant planes are taken as the
// general pipeline takes them (the span's first value throughout).
struct PointScaleRow {
  const uint8_t* bits;
  int pitch, width, height;
  uint32_t addressU, addressV;  // D3DTADDRESS_*
  bool bounded;                 // as Sampler::bounded
  double uc, ua, ub, vc, va, vb;
  bool uConstant, vConstant;
};

// Writes the texels of pixels x .. x + n - 1 of row y to out[0 .. n - 1]:
// u and v of each run of the span width from x as the general pipeline
// interpolates them (the run's first value in float, plus its step times the
// pixel's index, in float), turned into texel indices and addressed as the
// point sampler does. v must be the same along the row (a of v zero).
void PointScaleTexels(const PointScaleRow& r, int y, int x, int n, uint32_t* out);

}  // namespace raster
