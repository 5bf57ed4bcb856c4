// The per-pixel pipeline of the rasterizer works on spans: runs of up to
// kSpanWidth pixels of one row of one triangle. Interpolants and colours are
// held as structures of arrays, one array per component, so every step of the
// pipeline is a plain loop over the span (no per-pixel call, no per-pixel
// branch on a state).
//
// Pipeline of one span (raster/rasterizer.cpp):
//   1. interpolate: SpanInputs (diffuse, specular, texture coordinates,
//      perspective-corrected) for the covered pixels;
//   2. colour: the fixed-function texture-stage combiner runs on the span and
//      writes a SpanColor. THIS IS THE PIXEL SHADER SEAM: when a pixel shader is
//      bound (and a shader backend is installed, d3d8/d3d8_shader_backend.h),
//      the backend's RunPixelShader runs instead of the combiner, with the same
//      SpanInputs, the bound textures as Samplers (SampleSpan below) and the
//      pixel shader constants, and writes the same SpanColor;
//   3. alpha test, then blending with the render target, then the write.
// Triangles that draw a 32-bit texture one texel per pixel (or scaled
// upright with bilinear filtering) with a constant diffuse colour, in the
// common stage and blend setups, skip these steps: their rows run one fused
// kernel (raster/fused_span.h) with the same result.
// Vertices pass one seam too: with a vertex shader bound the backend's
// RunVertexShader turns input registers into clip-space outputs, in place of
// the fixed-function transform (see d3d8/d3d8_shader_backend.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace raster {

constexpr int kSpanWidth = 64;
constexpr int kMaxTexCoordSets = 8;
constexpr int kMaxSamplers = 8;

// Copies a span's worth of bytes (at most a few hundred) in 16-byte moves.
// A memcpy whose length the compiler knows to be short is expanded into
// rep movsq, which costs more than the copy on spans this size.
inline void CopyShort(void* dst, const void* src, size_t bytes) {
  typedef uint8_t Bytes16 __attribute__((vector_size(16), aligned(1)));
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) *reinterpret_cast<Bytes16*>(d + i) = *reinterpret_cast<const Bytes16*>(s + i);
  for (; i + 4 <= bytes; i += 4) {
    uint32_t v;
    __builtin_memcpy(&v, s + i, 4);
    __builtin_memcpy(d + i, &v, 4);
  }
  for (; i < bytes; ++i) d[i] = s[i];
}

// Interpolated inputs of the pixels x .. x + count - 1 of row y.
struct SpanInputs {
  int x = 0;
  int y = 0;
  int count = 0;
  // r, g, b, a in 0..1.
  alignas(32) float diffuse[4][kSpanWidth];
  alignas(32) float specular[4][kSpanWidth];
  // u, v, w, q of each texture coordinate set (perspective-correct).
  alignas(32) float tex[kMaxTexCoordSets][4][kSpanWidth];
  // Set when a pixel program asked for its u and v as planes (DrawState's
  // pixelInputs bit 18) and the triangle is affine: the u and v rows of tex
  // are then left unfilled, and element i of row c < 2 of set s is
  // texBase[s][c] + texStep[s][c] * float(i), in that float arithmetic (a
  // row constant over the triangle has the step -0).
  bool texPlanes = false;
  float texBase[kMaxTexCoordSets][2];
  float texStep[kMaxTexCoordSets][2];
};

// Colour of the pixels of a span: r, g, b, a, each 0..255.
struct SpanColor {
  alignas(32) uint16_t c[4][kSpanWidth];
};
enum { kR = 0, kG = 1, kB = 2, kA = 3 };

class AlphaRuns;

// A texture level as the sampler reads it (pixels in their own format), with
// the summary of its alpha when its owner has one (raster/alpha_runs.h; it
// must describe these bytes as they stand).
struct TextureView {
  const uint8_t* bits = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  uint32_t format = 0;  // D3DFORMAT
  const AlphaRuns* runs = nullptr;
};

// Sampling state of one stage, with the filter already chosen for the draw
// (magnification or minification).
struct Sampler {
  TextureView view;
  uint32_t addressU = 3;  // D3DTADDRESS_*
  uint32_t addressV = 3;
  uint32_t filter = 1;    // D3DTEXF_POINT or D3DTEXF_LINEAR
  // The caller guarantees |u * width| and |v * height| below 32000 (no clamp
  // of the coordinates needed before the conversion to texel indices).
  bool bounded = false;
};

// Samples count texels at the normalized coordinates (u[i], v[i]); texel
// centres lie at (i + 0.5) / size. Results are 0..255 per channel; formats
// without alpha read alpha 255.
void SampleSpan(const Sampler& sampler, const float* u, const float* v, int count, SpanColor& out);

// What a pixel shader sees of the device for one draw.
struct PixelShaderContext {
  // Stage s's texture, or null when none is bound (sampling an unbound stage
  // gives opaque white).
  const Sampler* samplers[kMaxSamplers] = {};
  // Constant registers c0 .. c7, x y z w each.
  const float (*constants)[4] = nullptr;
  int constantCount = 0;
  // A number unique to the flush that draws the span, or 0. While a flush
  // lasts the texels of the samplers above stay as they are (none of them is
  // the render target it writes), so a program may keep what it made of them
  // under this number.
  uint64_t flush = 0;
};

// One of several draws of the same triangles that the queue sums over spans
// (DrawQueue): its program, what the program sees, the steps of its texture
// coordinates along a span (SpanInputs::texStep; their values at each span's
// first pixel are the SpanBlock's), and whether it replaces what the draws
// before it left (ONE / ZERO, or no blending) or adds to it (ONE / ONE).
struct SpanDraw {
  const void* program = nullptr;
  PixelShaderContext context;
  float texStep[kMaxTexCoordSets][2];
  bool replace = false;
  // Room for what the sum function derives from program and context alone,
  // kept from span to span: the queue clears prepared whenever it sets
  // them.
  mutable bool prepared = false;
  alignas(16) mutable unsigned char scratch[256];
};

// Spans of one triangle that the queue sums together, at most
// kMaxBlockSpans: span s has n[s] pixels and its sum in sums[s], and draw d's
// texture coordinates at its first pixel are base[s * draws + d] (as
// SpanInputs::texBase), for the draws the block is summed over.
constexpr int kMaxBlockSpans = 8;
struct SpanBlock {
  int count = 0;
  const int* n = nullptr;
  SpanColor* sums = nullptr;
  const float (*base)[kMaxTexCoordSets][2] = nullptr;
};

// Sums the colours of draws[0 .. count) over each span of the block, in draw
// order for each span: each draw adds its colour (as its PixelShaderFunc
// would give it from these planes) to the span's sum, saturating at 65535,
// or replaces the sum with it. Which span comes first is the function's.
typedef void (*PixelShaderSumFunc)(const SpanDraw* draws, int count, const SpanBlock& spans);

}  // namespace raster
