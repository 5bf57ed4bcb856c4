/*
 * Crossfades two pictures while one loses sharpness and the other gains it. RunBoth handles the
 * ends, then UsesBlurShader chooses between RunShader, which runs BlurPass once per picture
 * through two shared quarter-size textures, and RunFallback, which shrinks and stretches with the
 * mosaic helpers. On both paths the outgoing picture is drawn opaque first and the incoming one is
 * blended over it, so the drawing order must stay.
 */
#include "transition/blur_transitions.h"

#include "d3d/d3d_device_caps.h"
#include "d3d/filter_shader.h"
#include "image/d3d_surface.h"
#include "image/d3d_texture.h"

bool UsesBlurShader(CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming) {
  CD3DDeviceCaps* caps = device->GetDeviceCaps();
  if (!caps || caps->GetMaxTextureBlendStages() <= 3 || !caps->IsPixelShaderVersion(1, 0)) return false;
  SIZE a = outgoing->GetTileCount(), b = incoming->GetTileCount();
  return a.cx == 1 && a.cy == 1 && b.cx == 1 && b.cy == 1;
}

namespace {

// The target, depth buffer and viewport in use before the blur. BlurPass switches back to them
// after each shrink, so they must be captured before the first pass.
struct KeptTarget {
  CD3DSurface colour, depth;
  CViewport viewport;
};

// One picture: shrunk into t2, blurred, drawn stretched with colour.
template <ShrinkAxes A>
void BlurPass(CD3DDevice* device, CTextureImage* picture, ID3DTexture* t1, ID3DTexture* t2, double s, SIZE full,
              SIZE quarter, KeptTarget& kept, D3DCOLOR colour) {
  // The viewport is set after the target because Direct3D resets it to the whole surface whenever
  // the render target changes. The same order is kept when switching back below.
  device->SetRenderTargetTexture(t2);
  CViewport vp;
  vp.SetPosition(0, 0);
  vp.SetSize(DWORD(quarter.cx), DWORD(quarter.cy));
  vp.SetZRange(0.0f, 1.0f);
  device->SetViewport(&vp);
  device->EnableZBuffer(false, false);
  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  const CFloatRect fullRect{0, 0, float(full.cx), float(full.cy)};
  const CFloatRect quarterRect{0, 0, float(quarter.cx), float(quarter.cy)};
  picture->DrawRect(quarterRect, fullRect, 0xFFFFFFFFu);
  // A device may be running without a depth buffer; then the colour surface alone is put back.
  if (kept.depth.IsValid())
    device->SetRenderTargetAndZBuffer(&kept.colour, &kept.depth);
  else
    device->SetRenderTarget(&kept.colour);
  device->SetViewport(&kept.viewport);
  ID3DTexture* result = t1;
  if (A == ShrinkAxes::kWidth) {
    ApplyBlurPass1(device, t1, t2, s);
  } else if (A == ShrinkAxes::kHeight) {
    ApplyBlurPass2(device, t1, t2, s);
  } else {
    // Each blur pass writes its first texture from its second. Going t2 to t1 and back to t2
    // applies both directions without a third texture, which is why the result here is t2 and not
    // t1.
    ApplyBlurPass1(device, t1, t2, s);
    ApplyBlurPass2(device, t2, t1, s);
    result = t2;
  }
  if (CD3DTexture* texture = dynamic_cast<CD3DTexture*>(result)) texture->DrawRect(fullRect, quarterRect, colour);
}

template <ShrinkAxes A>
bool RunShader(CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming, int progress) {
  // The two strengths mirror each other: progress 256 gives 6 for the outgoing picture and 18 for
  // the incoming one, and both are 12 at 512.
  const double sOut = BlurStrength(progress), sIn = BlurStrength(1024 - progress);
  UINT bw = 0, bh = 0;
  device->GetBackBufferSize(&bw, &bh);
  const SIZE full{LONG(bw), LONG(bh)}, quarter{LONG(bw / 4), LONG(bh / 4)};
  const bool zEnable = device->IsZBufferEnabled(), zWrite = device->IsZWriteEnabled();
  ID3DTexture* t1 = device->CreatePoolTexture(UINT(quarter.cx), UINT(quarter.cy), D3DFMT_A8R8G8B8, false);
  ID3DTexture* t2 = device->CreatePoolTexture(UINT(quarter.cx), UINT(quarter.cy), D3DFMT_A8R8G8B8, false);
  if (t1 && t2) {
    KeptTarget kept;
    kept.colour.Attach(device->GetRenderTargetSurface());
    kept.depth.Attach(device->GetRenderZBufferSurface());
    kept.viewport = device->GetViewport();
    // Both passes reuse t1 and t2, so the outgoing picture must reach the screen before the second
    // pass overwrites them.
    BlurPass<A>(device, outgoing, t1, t2, sOut, full, quarter, kept, 0xFFFFFFFFu);
    BlurPass<A>(device, incoming, t1, t2, sIn, full, quarter, kept, FadeInColour(progress));
    if (A == ShrinkAxes::kHeight) device->EnableZBuffer(zEnable, zWrite);
  }
  // Released one by one, since one texture may have been created when the other was not.
  if (t1) device->ReleasePoolTexture(t1);
  if (t2) device->ReleasePoolTexture(t2);
  return true;
}

template <ShrinkAxes A>
bool RunFallback(CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming, int progress) {
  CD3DSurface target;
  if (!target.Attach(device->GetRenderTargetSurface())) return false;
  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  const SIZE full = incoming->GetSize();
  // The lower limit of 1 keeps ReducedSize from dividing by zero. At progress 256 kOut is 32 and
  // kIn is 96, so a 640 pixel width shrinks to 20 and 6.
  const int kOut = progress > 7 ? progress >> 3 : 1;
  int kIn = (1024 - progress) >> 3;
  if (kIn <= 0) kIn = 1;
  const SIZE rOut = ReducedSize(A, full, kOut), rIn = ReducedSize(A, full, kIn);
  // Both shrinks draw into the corner of the live render target, so they must be finished before
  // the first stretch; the opaque outgoing picture then covers what they left there.
  ShrinkIntoCorner(outgoing, &target, full, rOut);
  ShrinkIntoCorner(incoming, &target, full, rIn);
  StretchCorner(outgoing, full, rOut, 0xFFFFFFFFu);
  StretchCorner(incoming, full, rIn, FadeInColour(progress));
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  return true;
}

}  // namespace

template <ShrinkAxes A>
bool CTransitionBlurT<A>::RunBoth(CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming,
                                  int progress) {
  if (!device || !outgoing || !incoming) return false;
  if (progress < 1) return DrawWholePicture(outgoing);
  if (progress > 1022) return DrawWholePicture(incoming);
  if (UsesBlurShader(device, outgoing, incoming)) return RunShader<A>(device, outgoing, incoming, progress);
  return RunFallback<A>(device, outgoing, incoming, progress);
}

template class CTransitionBlurT<ShrinkAxes::kWidth>;
template class CTransitionBlurT<ShrinkAxes::kHeight>;
template class CTransitionBlurT<ShrinkAxes::kBoth>;
