// The seam through which programmable shaders run on the software device.
//
// CreateVertexShader / CreatePixelShader copy the token streams they are given
// and return handles; they ask the installed backend to prepare a program from
// the tokens (a null result makes the create call fail with
// D3DERR_INVALIDCALL). Without a backend the tokens are only stored: a draw
// with a vertex shader bound draws nothing, a pixel shader bound is ignored
// (the texture stages run).
//
// Vertex seam: for each vertex, the device fills the input registers v0..v15
// from the streams as the shader's declaration maps them (D3DVSDT_* types
// expanded to four floats, D3DCOLOR as r, g, b, a in 0..1 like Direct3D), and
// calls RunVertexShader for a batch; the outputs are in clip space and go
// through clipping, the divide by w and the viewport as fixed-function
// vertices do.
//
// Pixel seam: see raster/span.h. RunPixelShader replaces the texture-stage
// combiner for one span.
#pragma once

#include "platform/d3d8/d3d8_types.h"
#include "platform/raster/span.h"

namespace d3d8 {

constexpr int kVertexInputRegisters = 16;
constexpr int kVertexConstantRegisters = 96;
constexpr int kPixelConstantRegisters = 8;

struct VertexShaderInput {
  float v[kVertexInputRegisters][4];
};

struct VertexShaderOutput {
  float oPos[4];
  float oD[2][4];  // diffuse, specular: r, g, b, a (saturated by the device)
  float oT[raster::kMaxTexCoordSets][4];
  float oFog;
  float oPts;
};

struct ShaderBackend {
  // Prepare a program from a token stream (version token first, ending with
  // 0x0000FFFF). Return null when the tokens are not a valid program.
  void* (*CreateVertexProgram)(const DWORD* declaration, const DWORD* function);
  void* (*CreatePixelProgram)(const DWORD* function);
  void (*DestroyVertexProgram)(void* program);
  void (*DestroyPixelProgram)(void* program);
  // Runs the program on count vertices. The device clears every output to
  // (0, 0, 0, 1) (fog and point size 0) before the call.
  void (*RunVertexShader)(const void* program, const float (*constants)[4], const VertexShaderInput* inputs,
                          VertexShaderOutput* outputs, int count);
  // Runs the program on one span; writes out for in.count pixels.
  void (*RunPixelShader)(const void* program, const raster::PixelShaderContext& context,
                         const raster::SpanInputs& in, raster::SpanColor& out);
  // Which span inputs a pixel program reads (raster::DrawState::pixelInputs);
  // null: all of them.
  uint32_t (*PixelProgramInputs)(const void* program);
  // True when the program gives 0 in every channel of every pixel, whatever
  // its texture reads, with these constants (a draw adding it changes
  // nothing); false when that is not certain. Null: never.
  bool (*PixelProgramIsBlack)(const void* program, const float (*constants)[4], int constantCount);
  // The function that sums draws of the program (raster::DrawState::
  // pixelSum), or null when they are drawn one by one. Null: never summed.
  raster::PixelShaderSumFunc (*PixelProgramSum)(const void* program);
};

// Installs the backend used by every device (null removes it). Programs of
// shaders created before the call stay as they were made.
void SetShaderBackend(const ShaderBackend* backend);
const ShaderBackend* GetShaderBackend();

// Number of DWORDs of a shader token stream up to and including its end
// token 0x0000FFFF (comment tokens are skipped by their length); 0 when the
// stream is null.
size_t ShaderTokenCount(const DWORD* function);

// Number of DWORDs of a vertex declaration up to and including D3DVSD_END().
size_t DeclarationTokenCount(const DWORD* declaration);

}  // namespace d3d8
