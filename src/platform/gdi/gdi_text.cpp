// Text: colours and background mode of a context, measuring and drawing.
#include <algorithm>

#include "platform/gdi/gdi_internal.h"
#include "platform/win32/window.h"

namespace gdi {
namespace {

// What a text call needs of a context, taken under the table lock.
struct TextState {
  // These shared pointers keep the font and bitmap alive after GetState drops the table lock, so
  // the caller can go on using them even if the table lets them go meanwhile.
  std::shared_ptr<RealFont> font;
  int quality = DEFAULT_QUALITY;
  std::shared_ptr<Bitmap> bitmap;  // null when the context has no pixels
  COLORREF textColour = 0, backColour = 0;
  int backMode = OPAQUE;
};

// Fails for a handle that is not a context or when no real font is available. A context without
// pixels still succeeds, with bitmap left null, so its text can be measured.
bool GetState(HDC hdc, TextState* s) {
  std::lock_guard<std::recursive_mutex> l(TableLock());
  auto dc = Find<Dc>(hdc, Kind::Dc);
  if (dc) EnsureFont(*dc);
  if (!dc || !dc->font || !dc->font->real) return false;
  s->font = dc->font->real;
  s->quality = dc->font->quality;
  if (dc->bitmap && dc->bitmap->bits) s->bitmap = dc->bitmap;
  s->textColour = dc->textColour;
  s->backColour = dc->backColour;
  s->backMode = dc->backMode;
  return true;
}

bool SmoothingOn() {
  // Preset so that smoothing counts as on if the query leaves the value unwritten.
  BOOL on = TRUE;
  SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &on, 0);
  return on != FALSE;
}

void Rgb(COLORREF c, int rgb[3]) {
  rgb[0] = GetRValue(c);
  rgb[1] = GetGValue(c);
  rgb[2] = GetBValue(c);
}

// Right and bottom are exclusive. Clipping may leave an empty range, and then nothing is stored:
// left -3 and right 5 fill columns 0 to 4.
void FillRect(const Bitmap& b, int left, int top, int right, int bottom, COLORREF colour) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, b.width);
  bottom = std::min(bottom, b.height);
  int rgb[3];
  Rgb(colour, rgb);
  uint32_t v = b.Pack(rgb);
  for (int y = top; y < bottom; ++y) {
    uint8_t* p = b.Row(y) + left * b.Bytes();
    for (int x = left; x < right; ++x, p += b.Bytes()) b.Store(p, v);
  }
}

void DrawGlyph(const Bitmap& b, const Glyph& g, int x0, int y0, COLORREF colour) {
  int text[3];
  Rgb(colour, text);
  uint32_t full = b.Pack(text);
  for (int gy = 0; gy < g.height; ++gy) {
    int y = y0 + gy;
    if (y < 0 || y >= b.height) continue;
    uint8_t* row = b.Row(y);
    const uint8_t* cov = g.coverage.data() + size_t(gy) * size_t(g.width);
    for (int gx = 0; gx < g.width; ++gx) {
      int x = x0 + gx;
      int c = cov[gx];
      if (c == 0 || x < 0 || x >= b.width) continue;
      uint8_t* p = row + x * b.Bytes();
      // Full coverage gives exactly the text colour, so the target need not be read.
      if (c == 255) {
        b.Store(p, full);
        continue;
      }
      int dst[3];
      b.Unpack(b.Load(p), dst);
      // Adding 127 rounds to nearest: target 200, text 0 and coverage 100 give 31127 / 255 = 122,
      // where plain truncation would give 121.
      for (int k = 0; k < 3; ++k) dst[k] = (dst[k] * (255 - c) + text[k] * c + 127) / 255;
      b.Store(p, b.Pack(dst));
    }
  }
}

// Both callers hold the font lock around this call.
int Width(RealFont& font, const std::vector<uint32_t>& codePoints) {
  int cx = 0;
  for (uint32_t cp : codePoints) cx += font.Advance(cp);
  return cx;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

COLORREF SetTextColor(HDC hdc, COLORREF colour) {
  std::lock_guard<std::recursive_mutex> l(TableLock());
  auto dc = Find<Dc>(hdc, Kind::Dc);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->textColour;
  dc->textColour = colour;
  return previous;
}

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
  std::lock_guard<std::recursive_mutex> l(TableLock());
  auto dc = Find<Dc>(hdc, Kind::Dc);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->backColour;
  dc->backColour = colour;
  return previous;
}

int SetBkMode(HDC hdc, int mode) {
  std::lock_guard<std::recursive_mutex> l(TableLock());
  auto dc = Find<Dc>(hdc, Kind::Dc);
  // A failed call returns 0 and leaves the mode unchanged.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = dc->backMode;
  dc->backMode = mode;
  return previous;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* size) {
  TextState s;
  // Null text is accepted when length is 0; the result is then width 0 and the height of one cell.
  if (!size || length < 0 || (length > 0 && !text) || !GetState(hdc, &s)) return FALSE;
  std::vector<uint32_t> codePoints = DecodeCp932(text, length);
  std::lock_guard<std::recursive_mutex> l(FontLock());
  size->cx = Width(*s.font, codePoints);
  size->cy = s.font->cell;
  return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) {
  TextState s;
  if (length < 0 || (length > 0 && !text) || !GetState(hdc, &s)) return FALSE;
  // Succeeds without drawing anything, so an empty string paints no background either.
  if (!s.bitmap || length == 0) return TRUE;
  std::vector<uint32_t> codePoints = DecodeCp932(text, length);
  bool binary = s.quality == NONANTIALIASED_QUALITY || !SmoothingOn();
  // Glyph references stay valid while the lock is held.
  std::lock_guard<std::recursive_mutex> l(FontLock());
  // The background must go down before the glyphs, or it would cover them. It spans the summed
  // advances and the full cell height.
  if (s.backMode == OPAQUE)
    FillRect(*s.bitmap, x, y, x + Width(*s.font, codePoints), y + s.font->cell, s.backColour);
  int pen = x;
  // y is the top of the cell, and g.top counts upwards from the baseline: y 10, ascent 12 and top
  // 9 put the glyph's first row at 13.
  int baseline = y + s.font->ascent;
  for (uint32_t cp : codePoints) {
    const Glyph& g = s.font->GetGlyph(cp, binary);
    DrawGlyph(*s.bitmap, g, pen + g.left, baseline - g.top, s.textColour);
    pen += g.advance;
  }
  return TRUE;
}
