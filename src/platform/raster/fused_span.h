// Fused spans for the common draw: a point-sampled 32-bit texture drawn one
// texel per pixel on a screen-aligned triangle (or one filtered bilinearly
// and scaled upright, LinearRun below), its channels modulated by (or
// replaced with) a diffuse colour constant over the triangle, written over a
// 32-bit target with normal alpha blending or none. The rasterizer picks
// them per triangle; they give exactly the bytes of the general pipeline.
#pragma once

#include <cstdint>

namespace raster {

struct FusedSpanParams {
  // Per byte of a pixel in memory (blue, green, red, alpha): the texel byte
  // is ORed with orMask (255: the channel takes the diffuse alone), then
  // multiplied by mul (255: the texel alone), rounded as the combiner does.
  uint16_t orMask[4];
  uint16_t mul[4];
  bool identity;  // every channel is the texel's own
  bool blend;     // source alpha over inverse source alpha
  bool opaqueTarget;  // X8R8G8B8: alpha written as 255
};

// Draws n pixels of one row: texels src[0 .. n-1] onto dst[0 .. n-1], in
// runs of the pipeline's span width starting at src[0] (a run whose source
// alpha is zero everywhere leaves the target as it is).
typedef void (*FusedRowFunc)(const FusedSpanParams& p, const uint32_t* src, uint32_t* dst, int n);

// The row kernel for the parameters: AVX2 when allowed and the processor has
// it, else the SSE2 baseline.
FusedRowFunc ChooseFusedRow(const FusedSpanParams& p, bool allowAvx2);

// Short rows of one triangle (a rain streak's): the target pixels of each,
// their texels following one another in one buffer.
constexpr int kShortRow = 16;       // pixels a row at most
constexpr int kShortRowBatch = 64;  // pixels of all the rows at most
struct FusedRow {
  uint32_t* dst;
  int n;
};
// Draws rows[0 .. count) from src (rows[0]'s texels first), the same bytes as
// the row kernel drawing each row.
typedef void (*FusedRowsFunc)(const FusedSpanParams& p, const uint32_t* src, const FusedRow* rows, int count);

// The short-row kernel for the parameters, or null without AVX2 (the row
// kernel then draws each row).
FusedRowsFunc ChooseFusedRows(const FusedSpanParams& p, bool allowAvx2);
// The same for SRCCOLOR / ONE blending (the rasterizer's AddSourceColorRow).
FusedRowsFunc ChooseColorAddRows(const FusedSpanParams& p, bool allowAvx2);

// The same draws with the texture filtered bilinearly, where v is constant
// along a row (a picture scaled and drawn upright): one run of the general
// pipeline's span width at a time, sampled as raster::SampleSpan does
// (u = u0 + du * i in float for the run's pixel i, the texel-space
// coordinates rounded to 1/256, both address modes), then modulated and
// blended as above. bits .. height: stage 0's texture (32-bit texels).
struct LinearRun {
  const uint8_t* bits;
  int pitch, width, height;
  uint32_t addressU, addressV;  // D3DTADDRESS_*
  bool bounded;                 // as Sampler::bounded
  float u, du, v;
};
typedef void (*LinearRunFunc)(const FusedSpanParams& p, const LinearRun& run, uint32_t* dst, int n);

// The run kernel for the parameters, or null when the processor lacks AVX2
// (the general pipeline draws those runs).
LinearRunFunc ChooseLinearRun(const FusedSpanParams& p);

// True when the processor and the operating system support AVX2.
bool CpuHasAvx2();

}  // namespace raster
