// Weighted tap sums: pixel programs of the form
//   tex t0 .. tex t3
//   mul r0, tA, cA
//   mad r0, tB, cB, r0   (and so on, at most four taps)
// which the texture filter's blur passes use. They are recognised when a
// program is made and then run without the general executor, with the same
// arithmetic in the same order (so the same pixels): each tap read as
// texel / 255, multiplied by its constant (clamped to [-1, 1]), the partial
// sums clamped to the register range [-1, 1], r0 clamped to [0, 1] at the end.
//
// The functions keep no state; raster threads run them on different spans at
// once.
#pragma once

#include "platform/d3dx/shader_program.h"
#include "platform/raster/span.h"

namespace shader {

struct TapSum {
  int count = 0;
  int stage[4] = {};     // texture register, stage and coordinate set of tap k
  int constant[4] = {};  // constant register weighing tap k
};

// True, with the taps in program order, when program is a weighted tap sum
// of ps.1.0 - 1.3 with plain operands (no modifier, swizzle, mask or
// saturation); false for any other program.
bool MatchTapSum(const CShaderProgram& program, TapSum* taps);

// True when the taps' weights are all in [0, 1] and sum to less than 0.0019
// in each channel: every texel read is at most 1, so r0 stays below half a
// step of 8 bits and every pixel comes out 0.
bool TapSumIsBlack(const TapSum& taps, const float (*constants)[4], int constantCount);

// Row i = base + step * float(i) for i in 0 .. count, as the rasterizer
// fills a coordinate row from its plane.
void SpreadPlane(float base, float step, int count, float* row);

// The program's r0 over the span as 0..255 colours, as RunPixelShader gives;
// coordinates as rows or as planes (SpanInputs::texPlanes).
void RunTapSum(const TapSum& taps, const raster::PixelShaderContext& context, const raster::SpanInputs& in,
               raster::SpanColor& out);

// The sums of draws of tap-sum programs over a block of spans, as
// raster::PixelShaderSumFunc gives them: each draw's r0 (as RunTapSum gives
// it from the draw's planes) added to a span's sum, saturating, or replacing
// it. The taps of a draw are tapsOf(draw.program).
void SumTapDraws(const raster::SpanDraw* draws, int count, const raster::SpanBlock& spans,
                 const TapSum& (*tapsOf)(const void* program));

}  // namespace shader
