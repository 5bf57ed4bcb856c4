/*
 * Blurs a texture along one axis with a Gaussian kernel, taking four source samples per draw.
 * ComputeBlurPasses turns the strength into normalised weights in groups of four; ApplyBlurPass
 * loads each group as shader constants and adds the draws up in the destination. ApplyBlurPass1
 * works along u and ApplyBlurPass2 along v, so a blur in both directions needs both.
 * BlurTextureImage first draws an image into a scratch texture and runs the first of them from
 * there.
 */
#include "d3d/filter_shader.h"

#include <cmath>

#include "d3d/d3d_device.h"
#include "d3d/d3d_device_caps.h"
#include "d3d/vertex_buffer.h"

// Makes four texture coordinates from one by adding the offsets in c0 to c3, then clamps each
// between c4 and c5. The constant layout must match the vc array in ApplyBlurPass.
const char CFilterShader::kVertexProgram[236] =
    "vs.1.0\t\t\t\t\nmov oPos, v0\t\t\nadd r0, v1, c0\t\t\nadd r1, v1, c1\t\t\nadd r2, v1, c2\t\t\nadd r3, v1, c3\t\t\n"
    "max r0, r0 , c4\t\nmax r1, r1 , c4\t\nmax r2, r2 , c4\t\nmax r3, r3 , c4\t\nmin oT0, r0 , c5\t\n"
    "min oT1, r1 , c5\t\nmin oT2, r2 , c5\t\nmin oT3, r3 , c5\t\n\n";
// Sums four samples, each multiplied by its weight in c0 to c3, which ApplyBlurPass fills from its
// pc array.
const char CFilterShader::kPixelProgram[150] =
    "ps.1.0\t\t\t\t\t\ntex t0\t\t\t\t\t\ntex t1\t\t\t\t\t\ntex t2\t\t\t\t\t\ntex t3\t\t\t\t\t\n"
    "mul r0 , t0 , c0\t\t\nmad r0 , t1 , c1 , r0\t\nmad r0 , t2 , c2 , r0\t\nmad r0 , t3 , c3 , r0\t\n\n";
// Stream 0; v0 three floats, v1 two floats; end.
const DWORD CFilterShader::kDeclaration[4] = {0x20000000, 0x40020000, 0x40010001, 0xFFFFFFFF};

// One is taken off each size to leave out the terminating zero of the string.
CFilterShader::CFilterShader()
    : CD3DShaderPair(kDeclaration, kVertexProgram, sizeof kVertexProgram - 1, kPixelProgram,
                     sizeof kPixelProgram - 1) {}

// For sigma 1 the kernel reaches n = 3 and the raw weights are 1, 0.607, 0.135 and 0.011, with a
// total of about 2.506 over both sides. Divided by it they become 0.399, 0.242, 0.054 and 0.004.
// Two passes result, starting at -3 and 1. For sigma 0 a single pass with weights 1, 0, 0, 0
// copies the source.
std::vector<BlurPass> ComputeBlurPasses(double sigma) {
  // NaN and infinite strengths are no blur; so is a strength whose kernel is
  // one tap (3 x sigma below 1), which also keeps sigma x sigma from
  // underflowing to 0 and giving NaN weights.
  if (!std::isfinite(sigma) || 3.0 * std::fabs(sigma) < 1.0) sigma = 0.0;
  // Strengths beyond 64 (N = 192) are no blur the system asks for; the bound
  // keeps the kernel's size reasonable whatever a script passes.
  double s = std::fabs(sigma);
  if (s > 64.0) s = 64.0;
  int n = (int)(3.0 * s);
  std::vector<float> weight((size_t)n + 1);
  float total;
  if (sigma == 0.0) {
    weight[0] = 1.0f;
    total = 1.0f;
  } else {
    for (int i = 0; i <= n; ++i) weight[(size_t)i] = (float)std::exp(-(double)i * i / (2.0 * s * s));
    float sum = 0.0f;
    for (int i = 1; i <= n; ++i) sum += weight[(size_t)i];
    // The centre counts once and the other taps twice, since only one half of the symmetric kernel
    // is stored.
    total = weight[0] + 2.0f * sum;
  }
  std::vector<BlurPass> passes;
  for (int start = -n; start <= n; start += 4) {
    BlurPass p;
    p.start = start;
    for (int k = 0; k < 4; ++k) {
      int d = std::abs(start + k);
      // The last group can run past the kernel: with n = 3 its taps are 1 to 4, and tap 4 gets
      // weight 0.
      p.weights[k] = d <= n ? weight[(size_t)d] / total : 0.0f;
    }
    passes.push_back(p);
  }
  return passes;
}

namespace {

struct FilterVertex {  // D3DFVF_XYZ | D3DFVF_TEX1 (0x102), 20 bytes
  float x, y, z, u, v;
};

bool BlurAvailable(CD3DDevice* device) {
  CD3DDeviceCaps* caps = device->GetDeviceCaps();
  // One pass samples four textures at once, so at least four stages are needed.
  return caps && caps->GetMaxTextureBlendStages() > 3 && caps->IsPixelShaderVersion(1, 0);
}

bool ApplyBlurPass(CFilterShader& filter, bool vertical, CD3DDevice* device, ID3DTexture* destination,
                   ID3DTexture* source, double sigma) {
  filter.Recreate();
  UINT srcW = 0, srcH = 0, srcTexW = 0, srcTexH = 0, dstW = 0, dstH = 0, dstTexW = 0, dstTexH = 0;
  source->GetSize(&srcW, &srcH);
  source->GetTextureSize(&srcTexW, &srcTexH);
  destination->GetSize(&dstW, &dstH);
  destination->GetTextureSize(&dstTexW, &dstTexH);
  // These sizes are divisors below. Leaving here, or when the buffer cannot be filled, is before
  // any device state set below has changed, so there is nothing to restore.
  if (!srcTexW || !srcTexH || !dstTexW || !dstTexH) return false;
  // The image may fill only part of its texture: 100 texels in a width of 128 give uMax 0.78125.
  const float uMax = (float)srcW / (float)srcTexW, vMax = (float)srcH / (float)srcTexH;
  const float W = (float)dstTexW, H = (float)dstTexH;

  // Clip space is 2 units wide, so for a 256 pixel target 1/W is half a pixel. The shift left and
  // up lines pixel centres up with texel centres, as Direct3D 8 requires. Top vertices get v = 0
  // because v runs downwards.
  const FilterVertex strip[4] = {{-1 - 1 / W, -1 + 1 / H, 0, 0, vMax},
                                 {-1 - 1 / W, 1 + 1 / H, 0, 0, 0},
                                 {1 - 1 / W, -1 + 1 / H, 0, uMax, vMax},
                                 {1 - 1 / W, 1 + 1 / H, 0, uMax, 0}};
  CD3DVertexBuffer buffer;
  if (!FillVertexBuffer(&buffer, strip, sizeof(FilterVertex), D3DFVF_XYZ | D3DFVF_TEX1, 4)) return false;

  const bool zEnable = device->IsZBufferEnabled(), zWrite = device->IsZWriteEnabled();
  const bool lighting = device->IsLightEnabled(), alphaBlend = device->IsAlphaBlendEnabled();
  const DWORD cull = device->GetCullMode();
  IDirect3DSurface8* savedTarget = device->GetRenderTargetSurface();
  IDirect3DSurface8* savedDepth = device->GetRenderZBufferSurface();
  CViewport savedViewport = device->GetViewport();

  device->SetRenderTargetTexture(destination);
  CViewport viewport;
  viewport.SetPosition(0, 0);
  viewport.SetSize(dstW, dstH);
  viewport.SetZRange(0.0f, 1.0f);
  // Set after the target, because changing the render target resets the viewport; the restore
  // below keeps the same order.
  device->SetViewport(&viewport);
  device->EnableZBuffer(false, false);
  device->EnableLight(false);
  device->EnableAlphaBlend(true);
  device->SetRenderState(D3DCULL_NONE);
  for (DWORD stage = 0; stage < 4; ++stage) device->SetTexture(stage, source);
  device->SetVertexShader(filter.GetVertexShader().GetHandle());
  device->SetPixelShader(filter.GetPixelShader().GetHandle());
  device->SetVertexBuffer(&buffer);

  // Coordinates cover the whole texture, so one texel is 1 over the texture size, not the image
  // size.
  const float step = 1.0f / (float)(vertical ? srcTexH : srcTexW);
  bool first = true;
  for (const BlurPass& pass : ComputeBlurPasses(sigma)) {
    // Zeroed so that c4, the lower clamp limit, is 0. Rows 0 to 3 take the offsets and row 5 the
    // upper limit, which keeps samples inside the used part of the texture.
    float vc[6][4] = {};
    float pc[4][4];
    for (int k = 0; k < 4; ++k) {
      float offset = (float)(pass.start + k) * step;
      vc[k][vertical ? 1 : 0] = offset;
      // The same weight goes to all four channels, so alpha is blurred like the colours.
      for (int c = 0; c < 4; ++c) pc[k][c] = pass.weights[k];
    }
    vc[5][0] = uMax;
    vc[5][1] = vMax;
    device->SetVertexShaderConstant(0, vc, 6);
    device->SetPixelShaderConstant(0, pc, 4);
    // The first draw replaces the old contents of the destination and the later ones add to it.
    // The weights of all passes together come to 1, so the brightness is kept.
    device->SetAlphaBlendMode(D3DBLEND_ONE, first ? D3DBLEND_ZERO : D3DBLEND_ONE);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 0);
    first = false;
  }

  UnbindShaderDraw(device, 4);
  if (savedDepth)
    device->SetRenderTargetAndZBuffer(savedTarget, savedDepth);
  else
    device->SetRenderTarget(savedTarget);
  // Gives back the references obtained when the surfaces were saved, once the device has them as
  // its target again.
  if (savedTarget) savedTarget->Release();
  if (savedDepth) savedDepth->Release();
  device->SetViewport(&savedViewport);
  device->EnableZBuffer(zEnable, zWrite);
  device->EnableLight(lighting);
  device->EnableAlphaBlend(alphaBlend);
  device->SetRenderState(cull);
  return true;
}

}  // namespace

bool ApplyBlurPass1(CD3DDevice* device, ID3DTexture* destination, ID3DTexture* source, double sigma) {
  if (!device || !destination || !source || !BlurAvailable(device)) return false;
  // Built on the first call that gets past the checks and reused afterwards.
  static CFilterShader s_filter;
  return ApplyBlurPass(s_filter, false, device, destination, source, sigma);
}

bool ApplyBlurPass2(CD3DDevice* device, ID3DTexture* destination, ID3DTexture* source, double sigma) {
  if (!device || !destination || !source || !BlurAvailable(device)) return false;
  static CFilterShader s_filter;
  return ApplyBlurPass(s_filter, true, device, destination, source, sigma);
}

bool BlurTextureImage(CD3DDevice* device, ID3DTexture* destination, ITextureImage* image, double sigma) {
  if (!device || !destination || !image) return false;
  UINT width = 0, height = 0;
  destination->GetSize(&width, &height);
  // Has the destination's size, so any scaling happens when the image is drawn and the blur itself
  // works one to one.
  ID3DTexture* scratch = device->CreatePoolTexture(width, height, image->GetFormat(), false);
  if (!scratch) return false;
  // ApplyBlurPass saves and restores too, but what it finds is the scratch target set below, so
  // the caller's target must be kept here.
  IDirect3DSurface8* savedTarget = device->GetRenderTargetSurface();
  IDirect3DSurface8* savedDepth = device->GetRenderZBufferSurface();
  CViewport savedViewport = device->GetViewport();

  device->SetRenderTargetTexture(scratch);
  CViewport viewport;
  viewport.SetSize(width, height);
  device->SetViewport(&viewport);
  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  UINT imageW = 0, imageH = 0;
  image->GetSize(&imageW, &imageH);
  const float sourceRect[4] = {0, 0, (float)imageW, (float)imageH};
  const float destRect[4] = {0, 0, (float)width, (float)height};
  image->DrawRectReplace(sourceRect, destRect, 0xFFFFFFFF);
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);

  // The result is held back so that the restore and the return of the scratch texture happen on
  // failure as well.
  bool result = ApplyBlurPass1(device, destination, scratch, sigma);

  device->SetRenderTargetAndZBuffer(savedTarget, savedDepth);
  if (savedTarget) savedTarget->Release();
  if (savedDepth) savedDepth->Release();
  device->SetViewport(&savedViewport);
  // Returned to the pool only after the device has stopped using it as render target.
  device->ReleasePoolTexture(scratch);
  return result;
}
