/*
 * Keeps each glyph's description apart from its picture: SetGlyph writes the description, Reload
 * acquires the image and cuts it, and DrawGlyph skips slots without one. A new file or grid
 * therefore shows only after Reload.
 */
#include "scenes/system/number_display.h"

#include "image/image_cache.h"

CNumberDisplay::~CNumberDisplay() { Clear(); }

void CNumberDisplay::SetGlyph(int i, const std::string& file, int cols, int rows, int col, int row) {
  if (i < 0 || i >= kGlyphCount) return;
  Glyph& g = m_Glyphs[i];
  g.file = file;
  g.cols = cols;
  g.rows = rows;
  g.col = col;
  g.row = row;
}

void CNumberDisplay::Reload() {
  Clear();
  if (!m_pCache) return;
  for (Glyph& g : m_Glyphs) {
    if (g.file.empty()) continue;
    g.image = m_pCache->Acquire(g.file, true, kColourKey);
    if (g.image) g.cells.Set(g.image, g.cols, g.rows);
  }
}

void CNumberDisplay::Clear() {
  for (Glyph& g : m_Glyphs) {
    // The cells let go of the image before its reference is given back.
    g.cells.Reset();
    if (g.image && m_pCache) m_pCache->Release(g.image);
    g.image = nullptr;
  }
}

void CNumberDisplay::DrawGlyph(int i, int x, int y, int alpha) {
  if (i < 0 || i >= kGlyphCount) return;
  Glyph& g = m_Glyphs[i];
  if (!g.image) return;
  if (alpha < 0) alpha = 0;
  // Unclamped, 256 would shift out to alpha 0 and vanish.
  if (alpha > 255) alpha = 255;
  g.cells.DrawCell(g.col, g.row, float(x), float(y), D3DCOLOR(uint32_t(alpha) << 24 | 0xffffffu));
}

bool CNumberDisplay::IsLoaded(int i) const { return i >= 0 && i < kGlyphCount && m_Glyphs[i].image != nullptr; }
