/*
 * Draws pictures taken from a shared image cache, either as a clickable button or as one cell of a
 * grid, each with its own scale, rotation and brightness. Create empties the sprite, acquires the
 * picture, builds the button or cell grid over it and resets the look; Release undoes this in
 * reverse. At draw time the transform becomes a matrix, a host matrix may be multiplied on after
 * it, and brightness becomes the alpha of the draw colour. An empty sprite accepts the same calls
 * and does nothing or answers zero or false.
 */
#include "ui/button_sprite.h"

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "foundation/matrix.h"
#include "image/image_cache.h"
#include "ui/ui_colour.h"

namespace {

constexpr uint32_t kSpriteColourKey = 0xFF00FF00u;
// Radians per angle unit: 256 units are a quarter turn (pi / 2) and 1024 come back to the start.
constexpr double kAngleUnit = 2.0 * 3.14159265358979323846 / 1024.0;

// Makes inner act around (cx, cy) instead of the origin: move the centre to the origin, apply
// inner, move back. With cx = 10 and a scale of 2, x = 15 goes to 5, then 10, then 20, while x =
// 10 stays at 10.
D3DMATRIX About(int cx, int cy, const D3DMATRIX& inner) {
  D3DMATRIX a, b, m;
  MatrixTranslation(&a, float(-cx), float(-cy), 0.0f);
  MatrixTranslation(&b, float(cx), float(cy), 0.0f);
  MultiplyMatrix(&m, &a, &inner);
  // The product is written over its own left factor, so MultiplyMatrix has to accept an output
  // that is also an input.
  MultiplyMatrix(&m, &m, &b);
  return m;
}

}  // namespace

D3DMATRIX CSpriteTransform::Matrix() const {
  D3DMATRIX scale, rot;
  // The z scale of 0 is harmless to a flat cell, and because scaling comes before rotation, the
  // depth a tilt about x or y creates is kept.
  MatrixScaling(&scale, scaleX, scaleY, 0.0f);
  MatrixRotation(&rot, float(rotateX * kAngleUnit), float(rotateY * kAngleUnit), float(rotateZ * kAngleUnit));
  const D3DMATRIX s = About(scaleCentreX, scaleCentreY, scale);
  const D3DMATRIX r = About(rotateCentreX, rotateCentreY, rot);
  D3DMATRIX m;
  MultiplyMatrix(&m, &s, &r);
  return m;
}

// The translation goes last, so both centres remain in the cell's own pixels wherever the sprite
// stands.
D3DMATRIX CSpriteTransform::MatrixAt(int x, int y) const {
  D3DMATRIX m = Matrix(), t;
  MatrixTranslation(&t, float(x), float(y), 0.0f);
  MultiplyMatrix(&m, &m, &t);
  return m;
}

void CSpriteTransform::SetScale(float sx, float sy, int centreX, int centreY) {
  scaleX = sx, scaleY = sy;
  scaleCentreX = centreX, scaleCentreY = centreY;
}

void CSpriteTransform::GetScale(float* sx, float* sy, int* centreX, int* centreY) const {
  *sx = scaleX, *sy = scaleY;
  *centreX = scaleCentreX, *centreY = scaleCentreY;
}

void CSpriteTransform::SetRotate(int x, int y, int z, int centreX, int centreY) {
  rotateX = x, rotateY = y, rotateZ = z;
  rotateCentreX = centreX, rotateCentreY = centreY;
}

void CSpriteTransform::GetRotate(int* x, int* y, int* z, int* centreX, int* centreY) const {
  *x = rotateX, *y = rotateY, *z = rotateZ;
  *centreX = rotateCentreX, *centreY = rotateCentreY;
}

void CSpriteTransform::Centre(SIZE cell) {
  // Integer halves: a cell 33 wide gets its centre at 16.
  scaleCentreX = rotateCentreX = int32_t(cell.cx / 2);
  scaleCentreY = rotateCentreY = int32_t(cell.cy / 2);
}

// ---- button sprite ----

bool CButtonSprite::Create(int type, const std::string& fileName, bool keyed, int cols, int rows,
                           const int cells[10]) {
  // Runs before anything can fail, so a failed Create also loses the previous picture and button.
  Release();
  m_pImage = m_pCache ? m_pCache->Acquire(fileName, keyed, kSpriteColourKey) : nullptr;
  if (!m_pImage) return false;
  if (type >= 0 && type <= 5) {
    // The type splits into two choices: 3 and up picks the animated class, and the remainder by 3
    // picks the behaviour. Type 4 is animated with remainder 1, so it repeats.
    m_pButton = type >= 3 ? new CAnimatedButton() : new CButton();
    if (!m_pButton->Create(m_pImage, cols, rows, cells)) {
      // Gives back the image reference just acquired along with the half-made button, leaving the
      // sprite empty.
      Release();
      return false;
    }
    const int plain = type % 3;
    m_pButton->SetAutoRepeat(plain == 1);
    m_pButton->SetEnablePushDown(true);
    m_pButton->SetEnablePushUp(plain == 2);
  }
  // From here on Create succeeds, and settings made earlier are overwritten: scale, rotation,
  // brightness and the intersect switch have to be set after Create.
  m_IntersectEnabled = true;
  m_Bright = 255;
  m_Transform = CSpriteTransform();
  // The cell size is known only once the button has been created; without a button both centres
  // are (0, 0).
  m_Transform.Centre(m_pButton ? m_pButton->GetSize() : SIZE{0, 0});
  m_Type = type;
  return true;
}

void CButtonSprite::Release() {
  // The button was built over the picture, so it goes before the image reference is returned.
  // Cleared pointers make a second Release harmless, which the destructor relies on after an
  // explicit one.
  if (m_pButton) {
    m_pButton->Reset();
    delete m_pButton;
    m_pButton = nullptr;
  }
  if (m_pImage && m_pCache) m_pCache->Release(m_pImage);
  m_pImage = nullptr;
}

void CButtonSprite::SetPos(int x, int y) {
  if (m_pButton) m_pButton->SetPos(x, y);
}
POINT CButtonSprite::GetPos() { return m_pButton ? m_pButton->GetPos() : POINT{0, 0}; }
SIZE CButtonSprite::GetSize() { return m_pButton ? m_pButton->GetSize() : SIZE{0, 0}; }
RECT CButtonSprite::GetHitRect() { return m_pButton ? m_pButton->GetHitRect() : RECT{0, 0, 0, 0}; }

void CButtonSprite::UpdateInput(int x, int y, bool press) {
  if (!m_pButton) return;
  // With intersection off the button is still fed, so it sees the pointer leave instead of holding
  // its last input.
  if (m_IntersectEnabled)
    m_pButton->UpdateInput(x, y, press);
  else
    m_pButton->UpdateInput(-9999, -9999, false);
}

void CButtonSprite::PushDown() {
  if (m_pButton) m_pButton->PushDown();
}
void CButtonSprite::PushUp() {
  if (m_pButton) m_pButton->PushUp();
}
void CButtonSprite::Disable() {
  if (m_pButton) m_pButton->Disable();
}
bool CButtonSprite::IsIntersect(int x, int y) { return m_pButton && m_pButton->IsIntersect(x, y); }
bool CButtonSprite::IsIntersectMouse() { return m_pButton && m_pButton->IsIntersectMouse(); }
bool CButtonSprite::IsIntersectMouseFirst() { return m_pButton && m_pButton->IsIntersectMouseFirst(); }
bool CButtonSprite::IsPush() { return m_pButton && m_pButton->IsPush(); }
bool CButtonSprite::IsPushDown() { return m_pButton && m_pButton->IsPushDown(); }
bool CButtonSprite::IsPushUp() { return m_pButton && m_pButton->IsPushUp(); }
bool CButtonSprite::IsDisable() { return m_pButton && m_pButton->IsDisable(); }

void CButtonSprite::Update() {
  if (m_pButton) m_pButton->UpdateRepeat();
}

void CButtonSprite::Draw() {
  if (!m_pButton) return;
  // Matrix, not MatrixAt: the button adds its own position, and a translation here would move it
  // twice.
  const D3DMATRIX m = m_Transform.Matrix();
  m_pButton->DrawWithMatrix(AlphaColour(m_Bright), &m);
}

void CButtonSprite::DrawWithMatrix(const D3DMATRIX* host, int alpha) {
  if (!m_pButton) return;
  D3DMATRIX m = m_Transform.Matrix();
  MultiplyMatrix(&m, &m, host);
  // Multiplying before dividing keeps the precision: brightness 200 with alpha 128 gives 25600 /
  // 255 = 100. Unlike m_Bright, alpha is not clamped here.
  m_pButton->DrawWithMatrix(AlphaColour(m_Bright * alpha / 255), &m);
}

void CButtonSprite::Restore() {
  if (m_pButton) m_pButton->Recreate();
}

// ---- divide sprite ----

bool CDivideSprite::Create(const std::string& fileName, bool keyed, int cols, int rows) {
  Release();
  m_pImage = m_pCache ? m_pCache->Acquire(fileName, keyed, kSpriteColourKey) : nullptr;
  if (!m_pImage) return false;
  m_Cells.Set(m_pImage, cols, rows);
  m_X = m_Y = 0;
  m_Transform = CSpriteTransform();
  m_Transform.Centre(m_Cells.GetCellSize());
  m_Created = true;
  m_Linear = true;
  m_Bright = 255;
  m_Col = m_Row = 0;
  return true;
}

void CDivideSprite::Release() {
  // The cells are reset while the picture they were set on is still held.
  m_Cells.Reset();
  if (m_pImage && m_pCache) m_pCache->Release(m_pImage);
  m_pImage = nullptr;
  m_Created = false;
}

void CDivideSprite::DrawThrough(const D3DMATRIX* m, int bright) {
  // A null device stands for both "linear off" and "no device", so the filter is either switched
  // and put back to point, or left alone.
  CD3DDevice* device = m_Linear ? GetD3DDevice() : nullptr;
  if (device) device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  m_Cells.DrawCellTransformed(m_Col, m_Row, m, 0.0f, 0.0f, AlphaColour(bright));
  if (device) device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
}

void CDivideSprite::Draw() {
  if (!m_Created || m_Bright <= 0) return;
  D3DMATRIX m = m_Transform.MatrixAt(m_X, m_Y);
  DrawThrough(&m, m_Bright);
}

void CDivideSprite::DrawWithMatrix(const D3DMATRIX* host, int alpha) {
  if (!m_Created || m_Bright <= 0) return;
  D3DMATRIX m = m_Transform.MatrixAt(m_X, m_Y);
  // The host comes after the sprite's own position, so a host scale also scales the distance from
  // the host's origin.
  MultiplyMatrix(&m, &m, host);
  DrawThrough(&m, m_Bright * alpha / 255);
}
