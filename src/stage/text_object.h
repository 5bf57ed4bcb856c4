// CTextObject (kind 14): a string rendered once with a GDI font into a
// picture and shown on a layer like an image. The text is rendered by a
// temporary CTextImage (decoration kind 0..8, quality 2, A8R8G8B8, managed)
// and copied into an inner CImageObject's own empty picture of the text's
// size; the inner image does the drawing, keeps every property, the wave,
// the quake offset, the effects and the display state, and plays the
// motions (every motion operation is forwarded to it, so a motion set on a
// text object advances with its Update).
//
// Face index: 0 "ＭＳ ゴシック", 1 "ＭＳ Ｐゴシック", 2 "ＭＳ 明朝", 3 "ＭＳ Ｐ明朝";
// any other keeps the default face (the first). Font size: height, width
// (width 0: the font's own).
//
// Restore (after a device reset), when the inner image has a picture:
// renders the stored text again into a picture of the same size, keeping
// the position, scale, rotation, extra matrix, bright and blur the layer
// had (a plain Create would put them back to their defaults).
//
// Window thread, or the layer manager's creation thread while it makes the
// object; failures answer false and log nothing (the manager logs).
#pragma once

#include <string>

#include "stage/image_object.h"

class CTextObject : public CScriptObject {
 public:
  CTextObject() = default;
  // Releases the inner picture.
  ~CTextObject() override;

  void Update() override { m_Inner.Update(); }
  void Draw() override { m_Inner.Draw(); }
  void Restore() override;
  void Pause() override { m_Inner.Pause(); }
  void Resume() override { m_Inner.Resume(); }
  int GetKind() override { return kText; }

  void SetPos(int x, int y) override { m_Inner.SetPos(x, y); }
  void SetScale(float sx, float sy, int cx, int cy) override { m_Inner.SetScale(sx, sy, cx, cy); }
  void SetRotate(int angle, int cx, int cy) override { m_Inner.SetRotate(angle, cx, cy); }
  void SetMatrix(const D3DMATRIX& m) override { m_Inner.SetMatrix(m); }
  void SetBright(int v) override { m_Inner.SetBright(v); }
  void SetBlur(int v) override { m_Inner.SetBlur(v); }
  void SetBlendMode(int mode) override { m_Inner.SetBlendMode(mode); }
  POINT GetPos() override { return m_Inner.GetPos(); }
  void GetScale(float* sx, float* sy, POINT* centre) override { m_Inner.GetScale(sx, sy, centre); }
  void GetRotate(int* angle, POINT* centre) override { m_Inner.GetRotate(angle, centre); }
  D3DMATRIX GetMatrix() override { return m_Inner.GetMatrix(); }
  int GetBright() override { return m_Inner.GetBright(); }
  int GetBlur() override { return m_Inner.GetBlur(); }
  int GetBlendMode() override { return m_Inner.GetBlendMode(); }
  SIZE GetSize() override { return m_Inner.GetSize(); }
  void SetWave(bool on) override { m_Inner.SetWave(on); }
  void SetWaveSpeed(int v) override { m_Inner.SetWaveSpeed(v); }
  void SetWavePitch(int v) override { m_Inner.SetWavePitch(v); }
  void SetWaveAmplitude(int v) override { m_Inner.SetWaveAmplitude(v); }
  bool IsWave() override { return m_Inner.IsWave(); }
  int GetWaveSpeed() override { return m_Inner.GetWaveSpeed(); }
  int GetWavePitch() override { return m_Inner.GetWavePitch(); }
  int GetWaveAmplitude() override { return m_Inner.GetWaveAmplitude(); }
  void SetQuakeOffset(int dx, int dy) override { m_Inner.SetQuakeOffset(dx, dy); }
  POINT GetQuakeOffset() override { return m_Inner.GetQuakeOffset(); }
  void SetAppearEffect(int kind, int frames) override { m_Inner.SetAppearEffect(kind, frames); }
  void SetDisappearEffect(int kind, int frames) override { m_Inner.SetDisappearEffect(kind, frames); }
  void StartAppear() override { m_Inner.StartAppear(); }
  void ShowNow() override { m_Inner.ShowNow(); }
  void StartDisappear() override { m_Inner.StartDisappear(); }
  void HideNow() override { m_Inner.HideNow(); }

  void ClearMotions() override { m_Inner.ClearMotions(); }
  void SetMotion(const std::string& text, MotionResult* out) override { m_Inner.SetMotion(text, out); }
  void SetMotion(const std::string& text) override { m_Inner.SetMotion(text); }
  void StartMotion(bool loop) override { m_Inner.StartMotion(loop); }
  void FinishMotion() override { m_Inner.FinishMotion(); }
  bool IsMotionPlaying() override { return m_Inner.IsMotionPlaying(); }
  void SetMotionTime(int t) override { m_Inner.SetMotionTime(t); }
  int GetMotionTime() override { return m_Inner.GetMotionTime(); }
  bool DrawSmall() override { return m_Inner.DrawSmall(); }

  // Renders the text (false when it cannot be rendered or the picture
  // cannot be made); the inner image then holds it at the text's size with
  // its properties at their defaults.
  virtual bool Create(const std::string& text, uint32_t textColour, uint32_t decorationColour, int decorationKind,
                      int faceIndex, int fontWidth, int fontHeight);
  virtual void Release() { m_Inner.Release(); }
  virtual bool IsLoaded() { return m_Inner.IsLoaded(); }

  CImageObject& GetInner() { return m_Inner; }
  const std::string& GetText() const { return m_Text; }

 private:
  CImageObject m_Inner;
  std::string m_Text;
  uint32_t m_TextColour = 0;
  uint32_t m_DecorationColour = 0;
  int32_t m_DecorationKind = 0;
  int32_t m_FaceIndex = 0;
  int32_t m_FontWidth = 0;
  int32_t m_FontHeight = 0;
};
