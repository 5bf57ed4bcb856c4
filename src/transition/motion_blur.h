// CMotionBlur3D: the stage's motion blur. While on, every finished frame is
// blended with the previous finished frame at alpha (low 8 bits), and the
// result is kept for the next one, so a moving picture leaves copies that
// fade by alpha / 255 per frame and a still one keeps its look.
//
// Start(alpha) lends a render texture of the back buffer's size from the
// device's pool (kept there between uses); the first frame after it is only
// copied, not blended. FadeOut(frames) runs alpha down to 0 over that many
// updates and then switches the blur off (0 or less: off at once). The blur
// is on while it holds its texture. A failed creation is logged
// ("CMotionBlur3D::_Create() レンダリングテクスチャ作成失敗") and leaves it off.
//
// Device loss: the texture goes back on the loss and is lent again after the
// reset (the first frame after it again only copied); a texture that comes
// back empty switches the blur off. Window thread only, no lock.
#pragma once

#include "app/stage_effects.h"
#include "d3d/d3d_resource.h"
#include "foundation/interpolator.h"
#include "image/d3d_texture.h"

class CMotionBlur3D : public IMotionBlur3D, public IDeviceResource, public CD3DObject {
 public:
  CMotionBlur3D();
  ~CMotionBlur3D() override;
  int Start(int alpha) override;
  void FadeOut(int frames) override;
  void Release() override;
  void Update() override;
  // Always true.
  bool Draw() override;
  bool IsActive() override { return m_pTexture != nullptr; }
  void OnDeviceLost() override;
  void OnDeviceReset() override;
  void OnDeviceDestroy() override { Release(); }
  int GetAlpha() const { return m_Alpha; }
  bool IsFading() const { return m_Fading; }

  bool _Create();

 private:
  void GiveBack();

  int m_Alpha = 0;
  CD3DTexture* m_pTexture = nullptr;
  bool m_SkipNextDraw = false;
  bool m_Fading = false;
  CLinearInterpolator m_Fade;
  bool m_RecreateAfterReset = false;
};
