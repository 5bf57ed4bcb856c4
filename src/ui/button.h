// Picture buttons: IButton, the interface every owner uses; CButton, a
// button cut from one image into cols x rows equal cells, five of which
// show its looks (0 normal, 1 over, 2 held, 3 held and over, 4 disabled);
// CAnimatedButton, which squashes and springs back when the mouse enters.
//
// State: up, held, disabled (persistent), and per input the flags over (the
// point was inside the hit test), entered (the mouse came over the button),
// pushed-down and pushed-up. The look is 4 when disabled, else 2 + over
// when held and over when up, over being IsIntersectMouse.
//
// Gates of IsIntersect and IsIntersectMouse: false when invalid or
// disabled, when held and (push-up is off or auto-repeat is on), and when up
// with push-down off; otherwise the point test (IntersectPoint: inside the
// hit rectangle, left / top inclusive, and with alpha intersect a pixel of
// the current look's cell whose alpha is not 0 there; a point outside the
// cell is not a hit) or the over flag.
//
// UpdateInput (x, y, press): clears the per-frame flags; unless disabled, a
// press through the gates pushes a held button up (pushed-up) or an up one
// down (pushed-down) and answers true; over is the ungated point test;
// entered when the gated test passes now and the over flag did not before.
// UpdateRepeat: auto-repeat releases a held button after the repeat
// interval (pushed-up, seen until the next input). An owner feeds every
// button once a frame (the point (-9999, -9999) without press when it must
// not react), then ticks it, reads its events and draws it.
//
// Draws: the look's cell through M x T(position) (M first); an identity M
// draws the cell untransformed at the position. Normal blending.
// The image is not owned (an owner acquires and releases it); an invalid
// button (no image) ignores input, ticks, draws and state commands, and its
// state queries answer false. Window thread only; nothing here logs.
#pragma once

#include <cstdint>

#include "foundation/interpolator.h"
#include "image/single_texture_image.h"
#include "platform/d3d8/d3d8_types.h"

class CTextureImage;

class IButton {
 public:
  // Forgets the image and every state flag; settings, cells, position and
  // hit rectangle stay.
  virtual void Reset() = 0;
  virtual bool IsValid() = 0;
  virtual void SetEnablePushDown(bool on) = 0;
  virtual void SetEnablePushUp(bool on) = 0;
  virtual bool IsEnablePushDown() = 0;
  virtual bool IsEnablePushUp() = 0;
  virtual void SetAutoRepeat(bool on) = 0;
  virtual void SetRepeatInterval(int frames) = 0;
  virtual bool IsAutoRepeat() = 0;
  virtual int GetRepeatInterval() = 0;
  virtual void SetAlphaIntersect(bool on) = 0;
  // Also sets the hit rectangle to the cell at the position.
  virtual void SetPos(int x, int y) = 0;
  virtual POINT GetPos() = 0;
  // One cell; (0, 0) without an image.
  virtual SIZE GetSize() = 0;
  // Kept until the next SetPos.
  virtual void SetHitRect(int left, int top, int right, int bottom) = 0;
  virtual RECT GetHitRect() = 0;
  // True when this input pushed the button down or up.
  virtual bool UpdateInput(int x, int y, bool press) = 0;
  virtual void UpdateRepeat() = 0;
  virtual void DrawWithMatrix(uint32_t colour, const D3DMATRIX* matrix) = 0;
  virtual void Draw(uint32_t colour) = 0;
  // After a device reset: the cells cut again over the reloaded image; every
  // flag, the position and the hit rectangle kept.
  virtual void Recreate() = 0;
  virtual bool IsIntersect(int x, int y) = 0;
  virtual bool IsIntersectMouse() = 0;
  virtual bool IsIntersectMouseFirst() = 0;
  virtual bool IsPush() = 0;
  virtual bool IsPushDown() = 0;
  virtual bool IsPushUp() = 0;
  virtual bool IsDisable() = 0;
  virtual void PushDown() = 0;
  // Also enables a disabled button.
  virtual void PushUp() = 0;
  virtual void Disable() = 0;
  virtual ~IButton() = default;
};

class CButton : public IButton {
 public:
  enum Look { kNormal = 0, kOver = 1, kHeld = 2, kHeldOver = 3, kDisabled = 4 };

  CButton() = default;
  ~CButton() override = default;

  void Reset() override;
  bool IsValid() override { return m_pImage != nullptr; }
  void SetEnablePushDown(bool on) override { m_EnablePushDown = on; }
  void SetEnablePushUp(bool on) override { m_EnablePushUp = on; }
  bool IsEnablePushDown() override { return m_EnablePushDown; }
  bool IsEnablePushUp() override { return m_EnablePushUp; }
  void SetAutoRepeat(bool on) override { m_AutoRepeat = on; }
  void SetRepeatInterval(int frames) override { m_RepeatInterval = frames; }
  bool IsAutoRepeat() override { return m_AutoRepeat; }
  int GetRepeatInterval() override { return m_RepeatInterval; }
  void SetAlphaIntersect(bool on) override { m_AlphaIntersect = on; }
  void SetPos(int x, int y) override;
  POINT GetPos() override { return POINT{m_X, m_Y}; }
  SIZE GetSize() override { return m_Cells.GetCellSize(); }
  void SetHitRect(int left, int top, int right, int bottom) override { m_HitRect = RECT{left, top, right, bottom}; }
  RECT GetHitRect() override { return m_HitRect; }
  bool UpdateInput(int x, int y, bool press) override;
  void UpdateRepeat() override;
  void DrawWithMatrix(uint32_t colour, const D3DMATRIX* matrix) override;
  void Draw(uint32_t colour) override;
  void Recreate() override;
  bool IsIntersect(int x, int y) override;
  bool IsIntersectMouse() override;
  bool IsIntersectMouseFirst() override { return m_Entered; }
  bool IsPush() override { return IsValid() && m_Held; }
  bool IsPushDown() override { return IsValid() && m_PushedDown; }
  bool IsPushUp() override { return IsValid() && m_PushedUp; }
  bool IsDisable() override { return IsValid() && m_Disabled; }
  void PushDown() override;
  void PushUp() override;
  void Disable() override;

  // Reset, then the image cut into cols x rows (below 1: 1) with the five
  // looks' (col, row) pairs in cells (normal, over, held, held-over,
  // disabled), at (0, 0). False for a null image (left reset).
  virtual bool Create(CTextureImage* image, int cols, int rows, const int cells[10]);
  // The ungated point test.
  virtual bool IntersectPoint(int x, int y);
  // The current look's pixel at the point has alpha; false outside the cell.
  virtual bool IntersectAlpha(int x, int y);

  // The look drawn and alpha-tested now.
  int GetLook();

 protected:
  bool Gate();

  CTextureImage* m_pImage = nullptr;
  CCellImage m_Cells;
  int32_t m_Cols = 1, m_Rows = 1;
  int32_t m_LookCells[5][2] = {};
  int32_t m_X = 0, m_Y = 0;
  RECT m_HitRect{0, 0, 0, 0};
  bool m_EnablePushDown = true;
  bool m_EnablePushUp = false;
  bool m_AutoRepeat = false;
  int32_t m_RepeatInterval = 7;
  bool m_AlphaIntersect = false;
  bool m_Over = false;
  bool m_Entered = false;
  bool m_Held = false;
  bool m_PushedDown = false;
  bool m_PushedUp = false;
  bool m_Disabled = false;
  int32_t m_RepeatCounter = 0;
};

// The pulse: when the mouse enters (not while an auto-repeat hold runs), a
// tween 0..128 over 8 steps, stepped in every tick the mouse stays over the
// button and stopped at its end (7 frames drawn); while it runs the cell is
// drawn scaled about its centre by sx = 1 + 0.5 S(128 - t), sy = (1 +
// S(256 - t)) x 0.5 (S the 512-step sine / 65536), then through the
// caller's matrix, with linear filtering (point filtering after it).
class CAnimatedButton : public CButton {
 public:
  void UpdateRepeat() override;
  void DrawWithMatrix(uint32_t colour, const D3DMATRIX* matrix) override;
  void Draw(uint32_t colour) override;

  bool IsPulsing() const { return m_Pulsing; }
  const CLinearInterpolator& GetPulse() const { return m_Pulse; }

 private:
  CLinearInterpolator m_Pulse;
  bool m_Pulsing = false;
};
