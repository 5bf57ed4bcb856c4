// CFrameAnimObject (kind 1): a horizontal strip of n equal cells played as
// an animation, one CImageObject per cell; every property setter and the
// display-state operations go to all frames, the getters answer frame 0's
// (zeros, the identity, when nothing is loaded).
//
// Update: every frame's Update; speed <= 1 steps the frame timer (0 -> 255
// over |speed| updates, 0 counting as 1) and moves to the next frame when it
// ends, restarting it; speed > 1 moves speed frames an update; then the
// motion. Draw, nothing unless loaded: effects off -> frame 0 (no quake);
// cross-fade with speed <= 1 -> the previous and the current frame are each
// rendered over a copy of what lies behind them into a render texture, then
// drawn, the previous opaque and the current with alpha = the timer's value;
// otherwise the current frame. A render texture that cannot be made falls
// back to the current frame drawn plainly.
//
// The frame count is clamped to 1 .. the strip's width, so no cell is
// narrower than a pixel. Window thread (loads also on the creation thread).
#pragma once

#include <memory>
#include <vector>

#include "foundation/interpolator.h"
#include "stage/image_object.h"

class CFrameAnimObject : public CScriptObject {
 public:
  CFrameAnimObject() = default;
  ~CFrameAnimObject() override;

  void Update() override;
  void Draw() override;
  void Restore() override;
  int GetKind() override { return kFrameAnim; }

  void SetPos(int x, int y) override;
  void SetScale(float sx, float sy, int cx, int cy) override;
  void SetRotate(int angle, int cx, int cy) override;
  void SetMatrix(const D3DMATRIX& m) override;
  void SetBright(int v) override;
  void SetBlur(int v) override;
  void SetBlendMode(int mode) override;
  POINT GetPos() override;
  void GetScale(float* sx, float* sy, POINT* centre) override;
  void GetRotate(int* angle, POINT* centre) override;
  D3DMATRIX GetMatrix() override;
  int GetBright() override;
  int GetBlur() override;
  int GetBlendMode() override;
  // One cell's size.
  SIZE GetSize() override;
  void SetQuakeOffset(int dx, int dy) override {
    m_QuakeX = dx;
    m_QuakeY = dy;
  }
  POINT GetQuakeOffset() override { return POINT{m_QuakeX, m_QuakeY}; }
  void SetAppearEffect(int kind, int frames) override;
  void SetDisappearEffect(int kind, int frames) override;
  void StartAppear() override;
  void ShowNow() override;
  void StartDisappear() override;
  void HideNow() override;
  // Cell 0 of "obj\small\" + file name cut into frame-count cells, or Draw
  // when it does not open; true.
  bool DrawSmall() override;

  // False when the strip does not open or a cell cannot be made (released).
  virtual bool Load(const std::string& fileName, int frameCount, bool crossFade);
  virtual void Release();
  virtual bool IsLoaded() { return !m_Frames.empty(); }
  // 0 becomes 1.
  virtual void SetSpeed(int n) { m_Speed = n == 0 ? 1 : n; }

  int GetFrameCount() const { return m_FrameCount; }
  int GetSpeed() const { return m_Speed; }
  int GetCurrentFrame() const { return m_Current; }
  bool IsCrossFade() const { return m_CrossFade; }
  int GetFadeWeight() const { return m_Timer.GetValue(); }
  CImageObject* GetFrame(int i) { return m_Frames[size_t(i)].get(); }
  const std::string& GetFileName() const { return m_FileName; }

 private:
  // Copies each cell of the strip into its frame's picture.
  bool FillFrames(CTiledTextureImage& strip, int cellWidth, int cellHeight);
  // The frame drawn over what lies behind it into a render texture.
  bool RenderOverBackground(CImageObject* frame, class CD3DTexture* target);
  void DrawCrossFade();

  int32_t m_FrameCount = 0;
  int32_t m_Speed = 1;
  bool m_CrossFade = false;
  int32_t m_QuakeX = 0, m_QuakeY = 0;
  std::vector<std::unique_ptr<CImageObject>> m_Frames;
  std::string m_FileName;
  int32_t m_Current = 0;
  CLinearInterpolator m_Timer;
};
