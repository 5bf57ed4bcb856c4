// Runs decoded shader programs for the software device: vertex programs over a
// range of vertices read through their stream declaration, pixel programs over
// a span of pixels. Both execute one instruction at a time over all lanes of a
// span (registers are structures of arrays), not one pixel at a time.
//
// A bound executor is read-only while it runs: several raster threads may call
// Run on one executor at once, each with its own spans.
#pragma once

#include <vector>

#include "platform/d3dx/shader_program.h"

namespace shader {

// Lanes executed per instruction step; longer runs are cut into spans of this size.
constexpr int kSpan = 64;

struct alignas(32) Lanes {
  float c[4][kSpan];
};

// ---- Vertex programs --------------------------------------------------------

struct VertexStreamSource {
  const BYTE* data = nullptr;  // vertex 0 of the stream
  UINT stride = 0;             // bytes from one vertex to the next
};

struct ShaderVertexOutput {
  float position[4];     // oPos, clip space (0, 0, 0, 1 when not written)
  float texcoord[8][4];  // oT0-oT7 (0, 0, 0, 1 when not written)
};

class CVertexShaderExecutor {
 public:
  // Binds a program, its declaration and the constant registers c0-c95 for a
  // draw. The objects must outlive the runs; the constants are copied.
  void Bind(const CShaderProgram* program, const CVertexDeclaration* declaration, const float (*constants)[4]);

  // Runs vertices first .. first + count - 1; out[k] receives vertex first + k.
  void Run(const VertexStreamSource streams[16], UINT first, UINT count, ShaderVertexOutput* out) const;

 private:
  const CShaderProgram* m_program = nullptr;
  const CVertexDeclaration* m_declaration = nullptr;
  std::vector<Lanes> m_constants;  // by program constant, broadcast over the lanes
  std::vector<int> m_constantSlot;  // constant number -> index in m_constants
};

// ---- Pixel programs ---------------------------------------------------------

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
// (CPixelShaderExecutor::TexCoordMask / ColorMask).
struct PixelShaderInput {
  int count = 0;
  const float* texcoord[8][4] = {};
  const float* color[2][4] = {};  // v0 diffuse, v1 specular, 0..1
};

class CPixelShaderExecutor {
 public:
  // Binds a program and the constant registers c0-c7 for a draw. Constants are
  // clamped to [-1, 1]. The program must outlive the runs.
  void Bind(const CShaderProgram* program, const float (*constants)[4]);

  unsigned TexCoordMask() const { return m_program != nullptr ? m_program->TexCoordMask() : 0; }
  unsigned ColorMask() const { return m_program != nullptr ? m_program->ColorMask() : 0; }

  // Runs the program over input.count pixels and writes r0, clamped to [0, 1],
  // into out[0..3][0..count-1] (red, green, blue, alpha).
  void Run(const PixelShaderInput& input, IShaderSampler& sampler, float* const out[4]) const;

 private:
  const CShaderProgram* m_program = nullptr;
  Lanes m_constants[kPsConstants];
  float m_rangeLow = -1.0f, m_rangeHigh = 1.0f;
};

}  // namespace shader
