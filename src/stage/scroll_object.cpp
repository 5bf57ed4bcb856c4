/*
 * Scrolls one picture endlessly along a single axis chosen by m_Vertical. Update moves the
 * position and wraps it by the picture's extent, and Draw lays four copies end to end around that
 * position so the wrap does not show. Create must have loaded a picture first; until then both
 * return without doing anything.
 */
#include "stage/scroll_object.h"

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "stage/fixed_matrix.h"

CScrollObject::~CScrollObject() { Release(); }

void CScrollObject::SetRotate(int angle, int cx, int cy) {
  m_Angle = angle;
  m_RotateCX = cx;
  m_RotateCY = cy;
}

void CScrollObject::GetRotate(int* angle, POINT* centre) {
  *angle = m_Angle;
  *centre = POINT{m_RotateCX, m_RotateCY};
}

// The properties are reset before the load, so they are at their defaults even when it fails.
// Bright 256 is clamped to 255 by the setter; unclamped, its shift by 24 in Draw would leave alpha
// 0.
bool CScrollObject::Create(const std::string& file, float speed) {
  m_Picture.Release();
  SetPos(0, 0);
  SetScale(1.0f, 1.0f, 0, 0);
  SetRotate(0, 0, 0);
  SetBright(256);
  m_Speed = speed;
  return m_Picture.LoadFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
}

void CScrollObject::Update() {
  const SIZE size = m_Picture.GetSize();
  float& p = m_Vertical ? m_Y : m_X;
  const float extent = float(m_Vertical ? size.cy : size.cx);
  if (extent <= 0) return;  // nothing loaded: nothing to wrap around
  p += m_Speed;
  if (m_Speed > 0) {
    // With extent 800 and speed 3, 799 becomes 802 and wraps to 2; with speed -3, 2 becomes -1 and
    // wraps to 799. At most one extent is taken off or added per update.
    if (int64_t(p) >= int64_t(extent)) p -= extent;
  } else if (int64_t(p) <= 0) {
    p += extent;
  }
}

void CScrollObject::Draw() {
  CD3DDevice* device = GetD3DDevice();
  if (!device || !m_Picture.IsValid()) return;
  D3DMATRIX m = FixedTranslation(m_X, m_Y);
  m = MatrixThen(m, FixedTranslation(float(-m_RotateCX), float(-m_RotateCY)));
  m = MatrixThen(m, FixedRotation(m_Angle));
  m = MatrixThen(m, FixedTranslation(float(m_RotateCX), float(m_RotateCY)));
  // Added after the rotation, so the shake stays along the screen axes whatever the angle.
  if (IsEffectsOn()) m = MatrixThen(m, FixedTranslation(float(m_QuakeX), float(m_QuakeY)));

  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  const D3DCOLOR colour = D3DCOLOR(uint32_t(m_Bright) << 24 | 0xFFFFFFu);
  const SIZE size = m_Picture.GetSize();
  const float extent = float(m_Vertical ? size.cy : size.cx);
  const float shifts[4] = {extent, 0.0f, -extent, -2.0f * extent};
  for (float t : shifts) {
    // The copy's shift comes before the rotation, so the row of copies turns as one strip. With
    // extent 800 and position 300 they begin at 1100, 300, -500 and -1300.
    const D3DMATRIX dm = MatrixThen(m_Vertical ? FixedTranslation(0, t) : FixedTranslation(t, 0), m);
    switch (m_BlendMode) {
      case 0:
        m_Picture.DrawTransformedImage(&dm, 0, 0, colour);
        break;
      case 1:
        m_Picture.DrawTransformedImageAdd(&dm, 0, 0, colour);
        break;
      case 2:
        m_Picture.DrawTransformedImageSub(&dm, 0, 0, colour);
        break;
      default:
        break;
    }
  }
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
}
