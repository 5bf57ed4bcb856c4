/*
 * Leaves trails by blending the previous result over the current frame and saving the outcome for
 * the next one. Start obtains the texture, Draw does the blend and copy, and Update advances a
 * fade that ends in Release. Holding m_pTexture is what marks the blur as on, and the device
 * callbacks give it up and fetch it again.
 */
#include "transition/motion_blur.h"

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "d3d/reset_notify_registry.h"
#include "foundation/logger.h"
#include "image/d3d_surface.h"

CMotionBlur3D::CMotionBlur3D() { RegisterDeviceResource(this); }

CMotionBlur3D::~CMotionBlur3D() {
  UnregisterDeviceResource(this);
  GiveBack();
  m_Fade.Set(0, 0, 0);
}

void CMotionBlur3D::GiveBack() {
  if (!m_pTexture) return;
  if (CD3DDevice* device = GetD3DDevice()) device->ReleasePoolTexture(m_pTexture);
  m_pTexture = nullptr;
}

bool CMotionBlur3D::_Create() {
  GiveBack();
  m_RecreateAfterReset = false;
  CD3DDevice* device = GetD3DDevice();
  if (device) {
    UINT w = 0, h = 0;
    device->GetBackBufferSize(&w, &h);
    ID3DTexture* t = device->CreatePoolTexture(w, h, D3DFORMAT(103), true);
    m_pTexture = dynamic_cast<CD3DTexture*>(t);
    // A texture of another class cannot be used here, but it still belongs to the pool and must go
    // back.
    if (t && !m_pTexture) device->ReleasePoolTexture(t);
  }
  if (!m_pTexture) {
    LogPrintf("CMotionBlur3D::_Create() レンダリングテクスチャ作成失敗");
    return false;
  }
  return true;
}

int CMotionBlur3D::Start(int alpha) {
  _Create();
  m_Alpha = alpha;
  // A newly lent texture holds no earlier frame yet, so the first Draw must not blend it.
  m_SkipNextDraw = true;
  m_Fading = false;
  return alpha;
}

void CMotionBlur3D::FadeOut(int frames) {
  if (frames <= 0) {
    Release();
    return;
  }
  m_Fading = true;
  m_Fade.Set(m_Alpha, 0, frames);
}

void CMotionBlur3D::Release() {
  GiveBack();
  m_Alpha = 0;
  m_SkipNextDraw = m_Fading = m_RecreateAfterReset = false;
}

void CMotionBlur3D::Update() {
  if (!m_Fading) return;
  m_Fade.StepForward();
  m_Alpha = m_Fade.GetValue();
  if (m_Fade.IsAtEnd()) Release();
}

bool CMotionBlur3D::Draw() {
  if (!m_pTexture) return true;
  CD3DDevice* device = GetD3DDevice();
  if (!device) return true;
  if (!m_pTexture->IsValid()) {
    // The pool could not make the texture again after a reset.
    Release();
    return true;
  }
  // Blending comes before the copy, so the saved frame includes older ones. At alpha 128 a frame
  // weighs about a half in the next result and a quarter in the one after.
  if (!m_SkipNextDraw) m_pTexture->DrawImage(0.0f, 0.0f, D3DCOLOR(uint32_t(m_Alpha & 255) << 24 | 0x00FFFFFFu));
  CD3DSurface target;
  if (target.Attach(device->GetRenderTargetSurface())) {
    SIZE size = target.GetSize();
    m_pTexture->UploadFromSurface(&target, 0, 0, 0, 0, size.cx, size.cy);
  }
  m_SkipNextDraw = false;
  return true;
}

void CMotionBlur3D::OnDeviceLost() {
  if (!m_pTexture) return;
  // GiveBack rather than Release, so that alpha and a running fade survive the loss. The flag is
  // set only if a texture was held, so a blur that was off stays off.
  GiveBack();
  m_RecreateAfterReset = true;
}

void CMotionBlur3D::OnDeviceReset() {
  if (!m_RecreateAfterReset) return;
  _Create();
  m_SkipNextDraw = true;
}
