// CSingleTextureImage creation and release, and the cell arithmetic of
// CCellImage.
#include "image/single_texture_image.h"

#include <algorithm>

#include "foundation/matrix.h"

// The image passes device notices on to the texture itself, so the texture must not be registered
// in its own right.
CSingleTextureImage::CSingleTextureImage() { m_Texture.CImage::SetRegisterFlag(false); }

CSingleTextureImage::~CSingleTextureImage() {
  _UnregisterForReset();
  m_Texture.Release();
}

void CSingleTextureImage::Release() {
  // Unregistering comes first, so no device notice is forwarded to a texture that is being
  // released.
  _UnregisterForReset();
  m_Texture.Release();
}

bool CSingleTextureImage::Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget) {
  Release();
  const bool made = m_Texture.Create(width, height, format, pool, renderTarget);
  _RegisterForReset();
  return made;
}

bool CSingleTextureImage::CreateFromImageFile(IImageFile* file, D3DFORMAT format, D3DPOOL pool, bool colourKeyed) {
  Release();
  // The texture keeps a colour key of its own, so this image's key is handed over before the load
  // uses it.
  m_Texture.SetColorKey(GetColourKey());
  return m_Texture.LoadFromBitmap(file, format, pool, colourKeyed);
}

bool CSingleTextureImage::LoadFromFile(const std::string& path, D3DFORMAT format, D3DPOOL pool, bool colourKeyed) {
  Release();
  m_Texture.SetColorKey(GetColourKey());
  return m_Texture.LoadFromFile(path, format, pool, colourKeyed);
}

// --- cells ---

void CCellImage::Set(CTextureImage* image, int cols, int rows) {
  m_pImage = image;
  // The counts come from animation files; the cell arithmetic divides by them.
  m_Cols = std::max(cols, 1);
  m_Rows = std::max(rows, 1);
}

void CCellImage::Reset() {
  m_pImage = nullptr;
  // Counts of 0 are not divided by: the methods that use them return first when m_pImage is null.
  m_Cols = m_Rows = 0;
}

// Needs counts of at least 1: with 4 columns, -2 becomes 0 and 9 becomes 3, but with 0 columns the
// result would be -1.
void CCellImage::Clamp(int* col, int* row) const {
  *col = std::min(std::max(*col, 0), m_Cols - 1);
  *row = std::min(std::max(*row, 0), m_Rows - 1);
}

SIZE CCellImage::GetCellSize() {
  if (!m_pImage) return SIZE{0, 0};
  const SIZE s = m_pImage->GetSize();
  return SIZE{s.cx / m_Cols, s.cy / m_Rows};
}

bool CCellImage::CellRects(int col, int row, float x, float y, CFloatRect* dst, CFloatRect* src) {
  if (!m_pImage) return false;
  Clamp(&col, &row);
  const SIZE s = m_pImage->GetSize();
  const float w = float(s.cx), h = float(s.cy);
  // Left and right use the same formula, so one cell's right edge is the next one's left edge: 100
  // pixels in 3 columns put cell 1 at 33.33 to 66.67, with no pixels lost to rounding.
  src->left = w * float(col) / float(m_Cols);
  src->top = h * float(row) / float(m_Rows);
  src->right = w * float(col + 1) / float(m_Cols);
  src->bottom = h * float(row + 1) / float(m_Rows);
  *dst = CFloatRect{x, y, x + (src->right - src->left), y + (src->bottom - src->top)};
  return true;
}

bool CCellImage::DrawCell(int col, int row, float x, float y, D3DCOLOR colour) {
  CFloatRect dst, src;
  return CellRects(col, row, x, y, &dst, &src) && m_pImage->DrawRect(dst, src, colour);
}

bool CCellImage::DrawCellAdd(int col, int row, float x, float y, D3DCOLOR colour) {
  CFloatRect dst, src;
  return CellRects(col, row, x, y, &dst, &src) && m_pImage->DrawRectAdd(dst, src, colour);
}

// Shared by the three transformed draws, which differ only in the CTextureImage method passed as
// draw.
bool CCellImage::DrawTransformed(int col, int row, const D3DMATRIX* m, float x, float y, D3DCOLOR colour,
                                 bool (CTextureImage::*draw)(const D3DMATRIX*, CFloatRect, CFloatRect, D3DCOLOR)) {
  CFloatRect dst, src;
  if (!CellRects(col, row, x, y, &dst, &src)) return false;
  D3DMATRIX translation, placed;
  MatrixTranslation(&translation, x, y, 0);
  // m is the left factor, so with Direct3D's row vectors its rotation or scale comes first and the
  // shift by x, y is left unscaled.
  MultiplyMatrix(&placed, m, &translation);
  return (m_pImage->*draw)(&placed, dst, src, colour);
}

bool CCellImage::DrawCellTransformed(int col, int row, const D3DMATRIX* m, float x, float y, D3DCOLOR colour) {
  return DrawTransformed(col, row, m, x, y, colour, &CTextureImage::DrawTransformedRect);
}

bool CCellImage::DrawCellTransformedAdd(int col, int row, const D3DMATRIX* m, float x, float y, D3DCOLOR colour) {
  return DrawTransformed(col, row, m, x, y, colour, &CTextureImage::DrawTransformedRectAdd);
}

bool CCellImage::DrawCellTransformedSub(int col, int row, const D3DMATRIX* m, float x, float y, D3DCOLOR colour) {
  return DrawTransformed(col, row, m, x, y, colour, &CTextureImage::DrawTransformedRectSub);
}

uint32_t CCellImage::GetCellPixel(int col, int row, int x, int y) {
  if (!m_pImage) return 0;
  Clamp(&col, &row);
  const SIZE s = m_pImage->GetSize();
  // Multiplying before dividing matters: 101 pixels in 3 columns start cell 2 at 202 / 3 = 67,
  // where two cell widths of 33 would give 66.
  return m_pImage->GetPixel(s.cx * col / m_Cols + x, s.cy * row / m_Rows + y);
}
