/*
 * Draws one picture from a source rectangle to a destination rectangle, adding the offset only at
 * draw time so the stored rectangles stay unshaken.
 */
#include "stage/effect_image_part.h"

#include <algorithm>

CEffectImagePart::~CEffectImagePart() { m_Image.Release(); }

void CEffectImagePart::Unload() {
  m_Image.Release();
  m_Dest = m_Source = RECT{0, 0, 0, 0};
  m_Alpha = 0;
}

bool CEffectImagePart::Load(const std::string& path) {
  Unload();
  if (!m_Image.LoadFromFile(path, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) return false;
  SetPosition(0, 0);
  m_Alpha = 255;
  return true;
}

// Overwrites both rectangles, so set a custom one afterwards. Called while the picture is paused
// it empties them, and Resume does not fill them again.
void CEffectImagePart::SetPosition(int x, int y) {
  const SIZE s = m_Image.IsValid() ? m_Image.GetSize() : SIZE{0, 0};
  m_Dest = RECT{x, y, x + s.cx, y + s.cy};
  m_Source = RECT{0, 0, s.cx, s.cy};
}

void CEffectImagePart::SetAlpha(int a) { m_Alpha = std::clamp(a, 0, 255); }

void CEffectImagePart::Draw() {
  if (!m_Image.IsValid()) return;
  if (m_Source.right <= m_Source.left || m_Source.bottom <= m_Source.top) return;
  const CFloatRect dst{float(m_Dest.left + m_OffsetX), float(m_Dest.top + m_OffsetY), float(m_Dest.right + m_OffsetX),
                       float(m_Dest.bottom + m_OffsetY)};
  const CFloatRect src{float(m_Source.left), float(m_Source.top), float(m_Source.right), float(m_Source.bottom)};
  // White keeps the picture's own colours; alpha 128 gives 0x80FFFFFF.
  m_Image.DrawRect(dst, src, D3DCOLOR(uint32_t(m_Alpha) << 24 | 0xFFFFFFu));
}

void CEffectImagePart::Pause() {
  // A second Pause in a row finds no valid picture and leaves the saved recipe alone.
  if (m_Image.IsValid()) m_Image.SaveAndRelease();
}

void CEffectImagePart::Resume() { m_Image.RestoreSaved(); }
