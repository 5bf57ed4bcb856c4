// CAppearEffect: one drawable image shown at a position with an opacity and a
// source rectangle, with the show / hide state machine of every appear
// effect: 0 hidden, 1 appearing, 2 shown, 3 disappearing. The numbered kinds
// (appear_effect_kinds.h, jitter_appear_effect.h) change it only through the
// hooks, the steps and the animated draws (the virtual operations from
// OnBeginAppear on); the rest keeps the behaviour here.
//
// Update, once per frame: hidden -> UpdateHidden; appearing -> StepAppear,
// and SetShown when it answers finished; shown -> UpdateShown; disappearing
// -> StepDisappear, and SetHidden when finished. Show and Hide call the begin
// hook of their direction and set the state without looking at the current
// one. SetShown / SetHidden do nothing when already there and not animating;
// otherwise the end hook of the running direction, the jump hook, the state.
// Here the steps finish at once, so an animation ends at the first Update.
//
// DrawShown, the plain draw: nothing without an image; else the source
// rectangle (l, t, r, b) into (0, 0, r - l, b - t) through C x T(x, y) (the
// caller's matrix C acts first, in row-vector order), colour alpha << 24 |
// 0xFFFFFF, normal blending; the texture filter is left as it is.
//
// The image is not owned: the owner keeps it alive while the effect may draw
// it and clears it before releasing it. Window thread only; no lock, no log.
#pragma once

#include <cstdint>

#include "app/stage_object.h"
#include "platform/d3d8/d3d8_types.h"

class CTextureImage;

class CAppearEffect : public CStageObject {
 public:
  enum State { kHidden = 0, kAppearing = 1, kShown = 2, kDisappearing = 3 };

  // Hidden, no image, alpha 255, an empty source rectangle, duration 0.
  CAppearEffect() = default;
  ~CAppearEffect() override { m_pSource = nullptr; }

  void Start() override {}
  void Update() override;
  // DrawByState with the identity.
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

  // Stores the image; a non-null one also sets the source rectangle to the
  // whole image and hides the effect at once.
  virtual void SetSource(CTextureImage* image);
  virtual void ClearSource() { m_pSource = nullptr; }
  virtual CTextureImage* GetSource() { return m_pSource; }
  virtual void Show();
  virtual void Hide();
  virtual void SetShown();
  virtual void SetHidden();
  virtual void SetPosition(int x, int y) {
    m_X = x;
    m_Y = y;
  }
  // Clamped to 0..255.
  virtual void SetAlpha(int alpha);
  // Stored unchecked.
  virtual void SetSourceRect(RECT rect) { m_SourceRect = rect; }
  void SetSourceRect(int left, int top, int right, int bottom) { SetSourceRect(RECT{left, top, right, bottom}); }
  // Taken by the next Show, Hide, SetShown or SetHidden.
  virtual void SetDuration(int frames) { m_Duration = frames; }
  virtual bool IsVisible() { return m_State != kHidden; }
  virtual bool IsAnimating() { return IsAppearing() || IsDisappearing(); }
  virtual bool IsAppearing() { return m_State == kAppearing; }
  virtual bool IsDisappearing() { return m_State == kDisappearing; }
  virtual POINT GetPosition() { return POINT{m_X, m_Y}; }
  virtual int GetAlpha() { return m_Alpha; }
  virtual RECT GetSourceRect() { return m_SourceRect; }
  virtual int GetDuration() { return m_Duration; }
  int GetState() const { return m_State; }

  // The hooks and steps of the kinds.
  virtual void OnBeginAppear() {}
  virtual void OnEndAppear() {}
  virtual void OnBeginDisappear() {}
  virtual void OnEndDisappear() {}
  virtual void JumpToShown() {}
  virtual void JumpToHidden() {}
  // True when the animation has finished.
  virtual bool StepAppear() { return true; }
  virtual void DrawAppearing(const D3DMATRIX*) {}
  virtual bool StepDisappear() { return true; }
  virtual void DrawDisappearing(const D3DMATRIX*) {}
  virtual void UpdateShown() {}
  virtual void DrawShown(const D3DMATRIX* matrix);
  virtual void UpdateHidden() {}
  virtual void DrawHidden(const D3DMATRIX*) {}
  // The draw of the current state; an unknown state draws nothing.
  virtual void DrawByState(const D3DMATRIX* matrix);

 protected:
  // C x T(x, y) with the effect's position.
  D3DMATRIX PlacedMatrix(const D3DMATRIX* caller) const;
  // alpha << 24 | 0xFFFFFF.
  D3DCOLOR AlphaColour() const { return D3DCOLOR(uint32_t(m_Alpha) << 24 | 0xFFFFFFu); }
  // The source rectangle into (0, 0, w, h) through m, normal blending.
  void DrawSourceRect(const D3DMATRIX* m, D3DCOLOR colour);

  CTextureImage* m_pSource = nullptr;
  int32_t m_State = kHidden;
  int32_t m_X = 0, m_Y = 0;
  int32_t m_Alpha = 255;
  RECT m_SourceRect{0, 0, 0, 0};
  int32_t m_Duration = 0;
};

// The default kind: shows and hides at once, drawn normally while appearing
// and not at all while disappearing.
class CPlainAppearEffect : public CAppearEffect {
 public:
  void DrawAppearing(const D3DMATRIX* matrix) override { DrawShown(matrix); }
};
