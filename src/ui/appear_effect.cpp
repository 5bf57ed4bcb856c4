/*
 * Drives a picture through four states: hidden, appearing, shown and disappearing. Show and Hide
 * start an animation, Update steps it until the step function returns true, and SetShown or
 * SetHidden then closes it. Draw and DrawByState choose the drawing method from the same m_State,
 * and the hooks and steps supply the actual effect.
 */
#include "ui/appear_effect.h"

#include "foundation/matrix.h"
#include "image/texture_image.h"

void CAppearEffect::Update() {
  switch (m_State) {
    case kHidden:
      UpdateHidden();
      break;
    case kAppearing:
      if (StepAppear()) SetShown();
      break;
    case kShown:
      UpdateShown();
      break;
    case kDisappearing:
      if (StepDisappear()) SetHidden();
      break;
    default:
      break;
  }
}

void CAppearEffect::Draw() {
  D3DMATRIX identity;
  MatrixIdentity(&identity);
  DrawByState(&identity);
}

// Null only clears the pointer; the source rectangle and the state stay as they were.
void CAppearEffect::SetSource(CTextureImage* image) {
  m_pSource = image;
  if (!image) return;
  const SIZE size = image->GetSize();
  SetSourceRect(RECT{0, 0, size.cx, size.cy});
  SetHidden();
}

void CAppearEffect::Show() {
  // The hook runs before the state changes, so it still sees the state that Show interrupts.
  OnBeginAppear();
  m_State = kAppearing;
}

void CAppearEffect::Hide() {
  OnBeginDisappear();
  m_State = kDisappearing;
}

void CAppearEffect::SetShown() {
  // Repeated calls do nothing once the effect is at rest and visible. Otherwise the end hook of
  // the running animation comes first, while m_State still names it, then the jump, then the new
  // state.
  if (!IsAnimating() && IsVisible()) return;
  if (IsAppearing()) OnEndAppear();
  if (IsDisappearing()) OnEndDisappear();
  JumpToShown();
  m_State = kShown;
}

void CAppearEffect::SetHidden() {
  if (!IsAnimating() && !IsVisible()) return;
  if (IsAppearing()) OnEndAppear();
  if (IsDisappearing()) OnEndDisappear();
  JumpToHidden();
  m_State = kHidden;
}

void CAppearEffect::SetAlpha(int alpha) { m_Alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha; }

void CAppearEffect::DrawByState(const D3DMATRIX* matrix) {
  switch (m_State) {
    case kHidden:
      DrawHidden(matrix);
      break;
    case kAppearing:
      DrawAppearing(matrix);
      break;
    case kShown:
      DrawShown(matrix);
      break;
    case kDisappearing:
      DrawDisappearing(matrix);
      break;
    default:
      break;
  }
}

D3DMATRIX CAppearEffect::PlacedMatrix(const D3DMATRIX* caller) const {
  D3DMATRIX t, m;
  MatrixTranslation(&t, float(m_X), float(m_Y), 0.0f);
  // The caller's matrix applies first and the position last, so a scale from the caller does not
  // scale m_X and m_Y.
  MultiplyMatrix(&m, caller, &t);
  return m;
}

// Uses m_pSource unchecked, so callers must test it first, as DrawShown does. The target starts at
// (0, 0) because the matrix already holds the position.
void CAppearEffect::DrawSourceRect(const D3DMATRIX* m, D3DCOLOR colour) {
  const RECT& r = m_SourceRect;
  const CFloatRect dst{0.0f, 0.0f, float(r.right - r.left), float(r.bottom - r.top)};
  const CFloatRect src{float(r.left), float(r.top), float(r.right), float(r.bottom)};
  m_pSource->DrawTransformedRect(m, dst, src, colour);
}

void CAppearEffect::DrawShown(const D3DMATRIX* matrix) {
  if (!GetSource()) return;
  const D3DMATRIX m = PlacedMatrix(matrix);
  DrawSourceRect(&m, AlphaColour());
}
