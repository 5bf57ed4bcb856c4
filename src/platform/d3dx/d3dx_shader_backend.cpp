#include "platform/d3dx/d3dx_shader_backend.h"

#include <mutex>

#include "platform/d3dx/shader_executor.h"
#include "platform/d3dx/shader_program.h"
#include "platform/d3dx/tap_sum.h"
#include "platform/raster/rasterizer.h"

namespace d3dx {
namespace {

struct VertexProgram {
  shader::CShaderProgram program;
  shader::CVertexDeclaration declaration;
};

void* CreateVertexProgram(const DWORD* declaration, const DWORD* function) {
  auto* p = new VertexProgram;
  if (!p->declaration.Parse(declaration, nullptr) || !p->program.Decode(function, nullptr) ||
      p->program.IsPixelShader()) {
    delete p;
    return nullptr;
  }
  return p;
}

// A pixel program, and its taps when it is a weighted tap sum (tap_sum.h).
struct PixelProgram {
  shader::CShaderProgram program;
  shader::TapSum taps;
  bool tapSum = false;
};

void* CreatePixelProgram(const DWORD* function) {
  auto* p = new PixelProgram;
  if (!p->program.Decode(function, nullptr) || !p->program.IsPixelShader()) {
    delete p;
    return nullptr;
  }
  p->tapSum = shader::MatchTapSum(p->program, &p->taps);
  return p;
}

void DestroyVertexProgram(void* program) { delete static_cast<VertexProgram*>(program); }
void DestroyPixelProgram(void* program) { delete static_cast<PixelProgram*>(program); }

void RunVertexShader(const void* program, const float (*constants)[4], const d3d8::VertexShaderInput* inputs,
                     d3d8::VertexShaderOutput* outputs, int count) {
  shader::RunVertexProgram(static_cast<const VertexProgram*>(program)->program, constants, inputs, outputs, count);
}

// Texture reads through the device's samplers, 0..255 channels to 0..1.
class CStageSampler final : public shader::IShaderSampler {
 public:
  explicit CStageSampler(const raster::PixelShaderContext& context) : m_context(context) {}
  void Sample(int stage, int count, const float* u, const float* v, float* const rgba[4]) override {
    const raster::Sampler* s = stage < raster::kMaxSamplers ? m_context.samplers[stage] : nullptr;
    if (s == nullptr) {
      for (int c = 0; c < 4; ++c)
        for (int i = 0; i < count; ++i) rgba[c][i] = 1.0f;  // unbound stage: opaque white
      return;
    }
    raster::SampleSpan(*s, u, v, count, m_texels);
    const float scale = 1.0f / 255.0f;
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < count; ++i) rgba[c][i] = static_cast<float>(m_texels.c[c][i]) * scale;
  }

 private:
  const raster::PixelShaderContext& m_context;
  raster::SpanColor m_texels;
};

void RunPixelShader(const void* program, const raster::PixelShaderContext& context, const raster::SpanInputs& in,
                    raster::SpanColor& out) {
  const PixelProgram& p = *static_cast<const PixelProgram*>(program);
  // The general span kernels run every program through the executor.
  if (p.tapSum && raster::GetSpanKernels() != raster::SpanKernels::kGeneral) {
    shader::RunTapSum(p.taps, context, in, out);
    return;
  }
  shader::PixelShaderInput input;
  input.count = in.count;
  for (int s = 0; s < raster::kMaxTexCoordSets; ++s)
    for (int c = 0; c < 4; ++c) input.texcoord[s][c] = in.tex[s][c];
  // Coordinates given as planes (asked for while the tap-sum path was chosen)
  // are spread into rows for the executor.
  alignas(32) float rows[raster::kMaxTexCoordSets][2][raster::kSpanWidth];
  if (in.texPlanes)
    for (int s = 0; s < raster::kMaxTexCoordSets; ++s)
      for (int c = 0; c < 2; ++c) {
        shader::SpreadPlane(in.texBase[s][c], in.texStep[s][c], in.count, rows[s][c]);
        input.texcoord[s][c] = rows[s][c];
      }
  for (int c = 0; c < 4; ++c) {
    input.color[0][c] = in.diffuse[c];
    input.color[1][c] = in.specular[c];
  }
  CStageSampler sampler(context);
  alignas(32) float colour[4][raster::kSpanWidth];
  float* colourRows[4] = {colour[0], colour[1], colour[2], colour[3]};
  static const float kNoConstants[1][4] = {};
  shader::RunPixelProgram(p.program,
                          context.constants != nullptr ? context.constants : kNoConstants,
                          context.constants != nullptr ? context.constantCount : 0, input, sampler, colourRows);
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < in.count; ++i) out.c[c][i] = static_cast<uint16_t>(colour[c][i] * 255.0f + 0.5f);
}

// Weighted tap sums take their coordinates as planes, except on the
// general span kernels, which run every program through the executor.
uint32_t PixelProgramInputs(const void* program) {
  const PixelProgram& p = *static_cast<const PixelProgram*>(program);
  const bool planes = p.tapSum && raster::GetSpanKernels() != raster::SpanKernels::kGeneral;
  return p.program.SpanInputMask() | (planes ? raster::DrawState::kInputTexPlanes : 0u);
}

// The general span kernels draw every program, black or not.
bool PixelProgramIsBlack(const void* program, const float (*constants)[4], int constantCount) {
  const PixelProgram& p = *static_cast<const PixelProgram*>(program);
  return p.tapSum && raster::GetSpanKernels() != raster::SpanKernels::kGeneral &&
         shader::TapSumIsBlack(p.taps, constants, constantCount);
}

const shader::TapSum& TapsOf(const void* program) { return static_cast<const PixelProgram*>(program)->taps; }

void SumPixelShaders(const raster::SpanDraw* draws, int count, const raster::SpanBlock& spans) {
  shader::SumTapDraws(draws, count, spans, TapsOf);
}

// Draws of weighted tap sums are summed, except on the general span kernels.
raster::PixelShaderSumFunc PixelProgramSum(const void* program) {
  const PixelProgram& p = *static_cast<const PixelProgram*>(program);
  return p.tapSum && raster::GetSpanKernels() != raster::SpanKernels::kGeneral ? SumPixelShaders : nullptr;
}

const d3d8::ShaderBackend kBackend = {
    CreateVertexProgram, CreatePixelProgram, DestroyVertexProgram, DestroyPixelProgram, RunVertexShader,
    RunPixelShader,      PixelProgramInputs, PixelProgramIsBlack,  PixelProgramSum,
};

}  // namespace

const d3d8::ShaderBackend* GetShaderBackend() { return &kBackend; }

void InstallShaderBackend() {
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  if (d3d8::GetShaderBackend() == nullptr) d3d8::SetShaderBackend(&kBackend);
}

}  // namespace d3dx
