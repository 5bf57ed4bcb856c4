// Runs decoded shader programs for the software device: vertex programs over a
// batch of vertices, pixel programs over a span of pixels. Both execute one
// instruction at a time across all lanes of a span (registers are structures
// of arrays), not one vertex or pixel at a time through the program; but a
// batch of a few vertices runs one vertex at a time, with the same results.
//
// The functions keep no state: raster threads may run one program on
// different spans at once.
#pragma once

#include "platform/d3d8/d3d8_shader_backend.h"
#include "platform/d3dx/shader_program.h"

namespace shader {

// Lanes executed per instruction step; longer runs go span by span.
constexpr int kSpan = raster::kSpanWidth;

struct alignas(32) Lanes {
  float c[4][kSpan];
};

// Runs a vertex program on count vertices. constants holds c0-c95. Only the
// outputs the program writes (oPos, oT#) are stored; the others keep what the
// caller put there.
void RunVertexProgram(const CShaderProgram& program, const float (*constants)[4],
                      const d3d8::VertexShaderInput* inputs, d3d8::VertexShaderOutput* outputs, int count);

// Texture reads of a pixel program. Coordinates are in texture space (0..1
// over the texture); results are colours 0..1 as structures of arrays. The
// sampler applies the stage's addressing and filtering.
class IShaderSampler {
 public:
  virtual void Sample(int stage, int count, const float* u, const float* v, float* const rgba[4]) = 0;

 protected:
  ~IShaderSampler() = default;
};

// Interpolated inputs of a span of pixels: component arrays of `count` values.
// A null array reads as 0. Only the sets and colours the program uses are read
// (CShaderProgram::TexCoordMask and ColorMask).
struct PixelShaderInput {
  int count = 0;
  const float* texcoord[8][4] = {};
  const float* color[2][4] = {};  // v0 diffuse, v1 specular, 0..1
};

// Runs a pixel program over input.count pixels and writes r0, clamped to
// [0, 1], into out[0..3][0..count-1] (red, green, blue, alpha). constants holds
// constantCount registers from c0 (missing ones read 0), clamped to [-1, 1] as
// ps.1.x does; registers hold [-1, 1] in ps.1.0-1.3 and [-8, 8] in ps.1.4.
void RunPixelProgram(const CShaderProgram& program, const float (*constants)[4], int constantCount,
                     const PixelShaderInput& input, IShaderSampler& sampler, float* const out[4]);

}  // namespace shader
