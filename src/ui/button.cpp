#include "ui/button.h"

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "foundation/matrix.h"
#include "foundation/sine_table.h"
#include "image/texture_image.h"

void CButton::Reset() {
  m_Cells.Reset();
  m_pImage = nullptr;
  m_Over = m_Entered = m_Held = m_PushedDown = m_PushedUp = m_Disabled = false;
  m_RepeatCounter = 0;
}

bool CButton::Create(CTextureImage* image, int cols, int rows, const int cells[10]) {
  Reset();
  if (!image) return false;
  m_pImage = image;
  m_Cols = cols < 1 ? 1 : cols;
  m_Rows = rows < 1 ? 1 : rows;
  for (int i = 0; i < 5; ++i) {
    m_LookCells[i][0] = cells[2 * i];
    m_LookCells[i][1] = cells[2 * i + 1];
  }
  m_Cells.Set(image, m_Cols, m_Rows);
  SetPos(0, 0);
  return true;
}

void CButton::SetPos(int x, int y) {
  m_X = x;
  m_Y = y;
  const SIZE size = GetSize();
  m_HitRect = RECT{x, y, x + size.cx, y + size.cy};
}

bool CButton::Gate() {
  if (!IsValid() || m_Disabled) return false;
  if (m_Held && (!m_EnablePushUp || m_AutoRepeat)) return false;
  if (!m_Held && !m_EnablePushDown) return false;
  return true;
}

bool CButton::IsIntersect(int x, int y) { return Gate() && IntersectPoint(x, y); }

bool CButton::IsIntersectMouse() { return Gate() && m_Over; }

bool CButton::IntersectPoint(int x, int y) {
  if (!IsValid()) return false;
  if (x < m_HitRect.left || x >= m_HitRect.right || y < m_HitRect.top || y >= m_HitRect.bottom) return false;
  return !m_AlphaIntersect || IntersectAlpha(x, y);
}

int CButton::GetLook() {
  if (m_Disabled) return kDisabled;
  const int over = IsIntersectMouse() ? 1 : 0;
  return m_Held ? kHeld + over : over;
}

bool CButton::IntersectAlpha(int x, int y) {
  if (!IsValid()) return false;
  // A hit rectangle may reach past the cell; the pixel read stays inside it.
  const SIZE cell = GetSize();
  const int lx = x - m_X, ly = y - m_Y;
  if (lx < 0 || ly < 0 || lx >= cell.cx || ly >= cell.cy) return false;
  const int look = GetLook();
  return (m_Cells.GetCellPixel(m_LookCells[look][0], m_LookCells[look][1], lx, ly) >> 24) != 0;
}

bool CButton::UpdateInput(int x, int y, bool press) {
  if (!IsValid()) return false;
  const bool wasOver = IsIntersectMouse();
  m_Over = m_Entered = m_PushedDown = m_PushedUp = false;
  if (m_Disabled) return false;
  bool result = false;
  if (press && IsIntersect(x, y)) {
    if (m_Held) {
      PushUp();
      m_PushedUp = true;
    } else {
      PushDown();
      m_PushedDown = true;
    }
    result = true;
  }
  if (IntersectPoint(x, y)) m_Over = true;
  if (IsIntersect(x, y) && !wasOver) m_Entered = true;
  return result;
}

void CButton::UpdateRepeat() {
  if (!IsValid() || m_Disabled) return;
  if (m_AutoRepeat && m_Held) {
    if (++m_RepeatCounter >= m_RepeatInterval) {
      PushUp();
      m_PushedUp = true;
    }
  } else {
    m_RepeatCounter = 0;
  }
}

void CButton::DrawWithMatrix(uint32_t colour, const D3DMATRIX* matrix) {
  if (!IsValid()) return;
  D3DMATRIX t, p;
  MatrixTranslation(&t, float(m_X), float(m_Y), 0.0f);
  MultiplyMatrix(&p, matrix, &t);
  const int look = GetLook();
  const int col = m_LookCells[look][0], row = m_LookCells[look][1];
  if (IsEqualMatrix(&p, &t))
    m_Cells.DrawCell(col, row, float(m_X), float(m_Y), colour);
  else
    m_Cells.DrawCellTransformed(col, row, &p, 0.0f, 0.0f, colour);
}

void CButton::Draw(uint32_t colour) {
  D3DMATRIX identity;
  MatrixIdentity(&identity);
  DrawWithMatrix(colour, &identity);
}

void CButton::Recreate() {
  if (!IsValid()) return;
  const bool held = m_Held, entered = m_Entered, down = m_PushedDown, up = m_PushedUp, over = m_Over,
             disabled = m_Disabled;
  const int x = m_X, y = m_Y;
  const RECT hit = m_HitRect;
  int cells[10];
  for (int i = 0; i < 5; ++i) {
    cells[2 * i] = m_LookCells[i][0];
    cells[2 * i + 1] = m_LookCells[i][1];
  }
  Create(m_pImage, m_Cols, m_Rows, cells);
  m_Held = held, m_Entered = entered, m_PushedDown = down, m_PushedUp = up, m_Over = over, m_Disabled = disabled;
  m_X = x, m_Y = y;
  m_HitRect = hit;
}

void CButton::PushDown() {
  if (!IsValid()) return;
  m_Held = true;
  m_Disabled = false;
  m_RepeatCounter = 0;
}

void CButton::PushUp() {
  if (!IsValid()) return;
  m_Held = false;
  m_Disabled = false;
  m_RepeatCounter = 0;
}

void CButton::Disable() {
  if (!IsValid()) return;
  m_Disabled = true;
  m_RepeatCounter = 0;
}

void CAnimatedButton::UpdateRepeat() {
  if (!IsValid()) return;
  CButton::UpdateRepeat();
  if (m_Disabled) return;
  if (IsIntersectMouseFirst()) {
    if (m_AutoRepeat && m_Held) {
      m_Pulsing = false;
    } else {
      m_Pulsing = true;
      m_Pulse.Set(0, 128, 8);
    }
  }
  if (IsIntersectMouse() && m_Pulsing) {
    m_Pulse.StepForward();
    if (m_Pulse.IsAtEnd()) m_Pulsing = false;
  }
}

void CAnimatedButton::DrawWithMatrix(uint32_t colour, const D3DMATRIX* matrix) {
  if (!IsValid()) return;
  if (!(IsIntersectMouse() && m_Pulsing)) {
    CButton::DrawWithMatrix(colour, matrix);
    return;
  }
  const SIZE cell = GetSize();
  const float w = float(cell.cx), h = float(cell.cy);
  const int32_t t = m_Pulse.GetValue();
  const float sx = 1.0f + 0.5f * float(FixedSin((128 - t) & 511)) / 65536.0f;
  const float sy = (1.0f + float(FixedSin((256 - t) & 511)) / 65536.0f) * 0.5f;
  D3DMATRIX a, s, b, pulse;
  MatrixTranslation(&a, -w / 2, -h / 2, 0.0f);
  MatrixScaling(&s, sx, sy, 1.0f);
  MatrixTranslation(&b, w / 2, h / 2, 0.0f);
  MultiplyMatrix(&pulse, &a, &s);
  MultiplyMatrix(&pulse, &pulse, &b);
  // The caller's matrix (a sprite's scale and turn) still applies after the
  // pulse.
  MultiplyMatrix(&pulse, &pulse, matrix);
  CD3DDevice* device = GetD3DDevice();
  if (device) device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  CButton::DrawWithMatrix(colour, &pulse);
  if (device) device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
}

void CAnimatedButton::Draw(uint32_t colour) {
  if (!IsValid()) return;
  D3DMATRIX identity;
  MatrixIdentity(&identity);
  DrawWithMatrix(colour, &identity);
}
