#include "stage/color_rect_object.h"

#include "d3d/direct3d8.h"
#include "image/texture_draw.h"

bool CColorRectObject::Create(int width, int height, uint32_t colour) {
  m_Colour = colour;
  m_X = m_Y = 0;
  m_Width = width;
  m_Height = height;
  m_Created = true;
  return true;
}

void CColorRectObject::Draw() {
  // The far edges in 64 bits: a script's position and size may each be near
  // the int limits.
  DrawColouredRect(GetD3DDevice(), float(m_X), float(m_Y), float(int64_t(m_X) + m_Width),
                   float(int64_t(m_Y) + m_Height), D3DCOLOR(m_Colour));
}
