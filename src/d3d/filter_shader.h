// The texture filter: CFilterShader (a vertex program making four offset
// texture coordinates and a pixel program summing four weighted taps) and the
// Gaussian blur built on it. ApplyBlurPass1 blurs a texture along its width
// into a render-target texture, ApplyBlurPass2 along its height, four taps
// per drawing pass with additive blending:
//
//   destination = sum over d = -N..N of weight[|d|] / total * source(offset d)
//   s = |sigma| (at most 64), N = trunc(3 s), weight[i] = exp(-i^2 / (2 s^2)),
//   total = weight[0] + 2 (weight[1] + ... + weight[N]); sigma 0 copies.
//
// Passes start at -N, -N + 4, ... while start <= N; a tap beyond N weighs 0.
// The first pass replaces the destination (ONE / ZERO), the rest add (ONE /
// ONE). Texture coordinates are clamped to the source image's area. All three
// operations need four texture blend stages and pixel shader 1.0; without
// them they answer false and draw nothing. They run on the window's drawing
// thread; each pass owns one CFilterShader, made on its first use.
#pragma once

#include <vector>

#include "d3d/d3d_shader.h"
#include "d3d/d3d_texture_interface.h"

class CD3DDevice;

// The filter programs as a shader pair (d3d_shader.h).
class CFilterShader : public CD3DShaderPair {
 public:
  CFilterShader();

  static const char kVertexProgram[236];
  static const char kPixelProgram[150];
  static const DWORD kDeclaration[4];
};

// One drawing pass of the blur: the offset of its first tap and the weight of
// its four taps (offsets start .. start + 3).
struct BlurPass {
  int start;
  float weights[4];
};
// The passes for sigma (a negative sigma blurs as its absolute value; NaN,
// infinities and strengths below 1/3 give the single pass of sigma 0).
std::vector<BlurPass> ComputeBlurPasses(double sigma);

bool ApplyBlurPass1(CD3DDevice* device, ID3DTexture* destination, ID3DTexture* source, double sigma);
bool ApplyBlurPass2(CD3DDevice* device, ID3DTexture* destination, ID3DTexture* source, double sigma);
// Draws image stretched over a pool texture of the destination's size, then
// blurs that along its width into destination.
bool BlurTextureImage(CD3DDevice* device, ID3DTexture* destination, ITextureImage* image, double sigma);
