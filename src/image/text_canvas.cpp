/*
 * Renders a string through GDI as white on black, turns the result into an alpha plane of glyph
 * coverage and fills the colour channels with the text colour. Create drops the old pixels, picks
 * a renderer by kind and stores the parameters only on success, so that Restore can repeat the
 * request. The shadow and edge renderers make a plain canvas through the same Create and blend it
 * more than once in different colours. Font, colours, offset and opacity are read while rendering,
 * so changing them takes full effect only at the next Create.
 */
#include "image/text_canvas.h"

#include <algorithm>
#include <cstdlib>

#include "image/dib_image.h"

namespace {

constexpr int kFormatR8G8B8 = 20;

// dw can be negative: kind 4 turns a 10 x 16 text into a 9 x 18 canvas. Rows are found by kind -
// kFirstEdgeKind, so their order must follow the kind numbers.
struct EdgeLayout {
  int dw, dh;        // the canvas is (w + dw) x (h + dh)
  SIZE margin;
  POINT edges[4];    // in blending order
  POINT text;
};

// Kinds 2 to 8.
const EdgeLayout kEdgeLayouts[] = {
    {2, 2, {2, 2}, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}, {1, 1}},
    {1, 2, {1, 2}, {{-1, 1}, {0, 0}, {0, 2}, {1, 1}}, {0, 1}},
    {-1, 2, {1, 2}, {{1, 1}, {2, 0}, {2, 2}, {3, 1}}, {2, 1}},
    {2, 1, {2, 1}, {{0, 0}, {1, -1}, {1, 1}, {2, 0}}, {1, 0}},
    {2, 1, {2, 1}, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}, {1, 1}},
    {-1, 2, {0, 2}, {{-1, 1}, {0, 0}, {0, 2}, {1, 1}}, {0, 1}},
    {2, 0, {2, 0}, {{0, 0}, {1, -1}, {1, 1}, {2, 0}}, {1, 0}},
};
constexpr int kFirstEdgeKind = 2;
constexpr int kLastEdgeKind = 8;

}  // namespace

CTextCanvas::CTextCanvas() { m_Font.SetTextColour(0xFFFFFFFFu); }

CTextCanvas::~CTextCanvas() { CTextCanvas::Release(); }

void CTextCanvas::Release() {
  CImageRegistry::GetInstance().Unregister(this);
  m_Canvas.Release();
  m_Kind = m_Quality = m_Format = m_UseDib = 0;
  m_Margin = SIZE{0, 0};
  m_Text.clear();
}

bool CTextCanvas::Restore() {
  const std::string text = m_Text;
  return Create(text, m_Kind, m_Quality, m_Format, m_UseDib);
}

bool CTextCanvas::Create(const std::string& text, int kind, int quality, int format, int useDib) {
  // The arguments may be this canvas's own stored values (Restore).
  const std::string copy = text;
  Release();
  bool ok = false;
  if (kind == 0) {
    static const int kFactors[] = {1, 2, 4};
    // The range test must stay first: && stops before kFactors is read with a bad index.
    ok = quality >= 0 && quality <= 2 && RenderPlain(copy, kFactors[quality], format, useDib);
  } else if (kind == 1) {
    ok = RenderShadow(copy, quality, format, useDib);
  } else if (kind >= kFirstEdgeKind && kind <= kLastEdgeKind) {
    ok = RenderEdge(copy, kind, quality, format, useDib);
  }
  // A renderer can fail after it has set the margin or created m_Canvas; this second Release
  // removes what it left.
  if (!ok) {
    Release();
    return false;
  }
  m_Text = copy;
  m_Kind = kind;
  m_Quality = quality;
  m_Format = format;
  m_UseDib = useDib;
  RegisterLive();
  return true;
}

bool CTextCanvas::RenderPlain(const std::string& text, int factor, int format, int useDib) {
  CFontDesc big = m_Font;
  const SIZE cell = m_Font.GetSize();
  big.SetSize(cell.cy * factor, cell.cx * factor);
  big.SetLineSpacing(m_Font.GetLineSpacing() * factor);
  big.SetTextColour(0xFFFFFFFFu);
  big.SetTransparentBackground(true);
  // Glyphs do not scale linearly with the height: the canvas takes the
  // larger of the plain measurement and the supersampled one (rounded up to
  // whole canvas pixels), so the end of the text is never cut.
  const SIZE size = m_Font.Measure(text);
  const SIZE bigSize = factor == 1 ? size : big.Measure(text);
  // Rounding up keeps a partly used last pixel: with 50 measured plainly and 205 at factor 4, (205
  // + 3) / 4 = 52 wins over 50.
  const int w = std::max<int>(size.cx, (bigSize.cx + factor - 1) / factor);
  const int h = std::max<int>(size.cy, (bigSize.cy + factor - 1) / factor);
  CDibImage dib;
  if (!dib.Create(factor * w, factor * h, false, false, kFormatR8G8B8, 0)) return false;
  if (!m_Canvas.Create(w, h, true, false, format, useDib)) return false;
  m_Margin = SIZE{0, 0};
  dib.Fill(0xFF000000u);

  HDC dc = dib.GetDC();
  if (!dc) return false;
  big.Draw(dc, 0, 0, text);
  dib.ReleaseDC();

  {
    // Both locks end with this block, before FillColour works on the canvas.
    CImageLock dibLock(&dib);
    CImageLock canvasLock(&m_Canvas);
    BYTE* alpha = m_Canvas.GetAlphaBits();
    const BYTE* bits = dib.GetBits();
    if (!alpha || !bits) return false;
    const int alphaPitch = m_Canvas.GetAlphaPitch(), pitch = dib.GetPitch();
    // The shift divides by factor squared: 16 white samples sum to 4080, and 4080 >> 4 is 255, so
    // the mean fits a byte.
    const int shift = factor == 4 ? 4 : factor == 2 ? 2 : 0;
    for (int y = 0; y < h; ++y) {
      BYTE* out = alpha + ptrdiff_t(y) * alphaPitch;
      for (int x = 0; x < w; ++x) {
        int sum = 0;
        for (int sy = 0; sy < factor; ++sy) {
          const BYTE* row = bits + ptrdiff_t(factor * y + sy) * pitch + ptrdiff_t(factor * x) * 3;
          for (int sx = 0; sx < factor; ++sx) sum += row[sx * 3];  // blue, the first byte
        }
        out[x] = BYTE(sum >> shift);
      }
    }
  }
  m_Canvas.FillColour(m_Font.GetTextColour());
  return true;
}

bool CTextCanvas::RenderPlainInto(CTextCanvas& plain, const std::string& text, int quality, int format,
                                  int useDib) {
  plain.m_Font = m_Font;
  return plain.Create(text, 0, quality, format, useDib);
}

bool CTextCanvas::RenderEdge(const std::string& text, int kind, int quality, int format, int useDib) {
  CTextCanvas plain;
  if (!RenderPlainInto(plain, text, quality, format, useDib)) return false;
  const SIZE size = plain.GetSize();
  const EdgeLayout& layout = kEdgeLayouts[kind - kFirstEdgeKind];
  m_Margin = layout.margin;
  if (!m_Canvas.Create(size.cx + layout.dw, size.cy + layout.dh, true, false, format, useDib)) return false;
  m_Canvas.Fill(0);
  // Only the colour of plain changes between the blends, not its coverage. The edge copies go
  // first so that the text lies over them.
  plain.FillColour(m_EdgeColour);
  for (const POINT& p : layout.edges) m_Canvas.BlendImage(&plain, p.x, p.y, m_EdgeOpacity);
  plain.FillColour(m_Font.GetTextColour());
  m_Canvas.BlendImage(&plain, layout.text.x, layout.text.y, 255);
  return true;
}

bool CTextCanvas::RenderShadow(const std::string& text, int quality, int format, int useDib) {
  CTextCanvas plain;
  if (!RenderPlainInto(plain, text, quality, format, useDib)) return false;
  const SIZE size = plain.GetSize();
  const int dx = m_ShadowOffset.x, dy = m_ShadowOffset.y;
  // Offset (-3, 2) with a 40 x 16 text gives a 43 x 18 canvas, the shadow at (0, 2) and the text
  // at (3, 0): a negative offset moves the text instead of pushing the shadow outside.
  m_Margin = SIZE{std::abs(dx), std::abs(dy)};
  if (!m_Canvas.Create(size.cx + std::abs(dx), size.cy + std::abs(dy), true, false, format, useDib)) return false;
  m_Canvas.Fill(0);
  plain.FillColour(m_EdgeColour);
  m_Canvas.BlendImage(&plain, dx > 0 ? dx : 0, dy > 0 ? dy : 0, m_EdgeOpacity);
  plain.FillColour(m_Font.GetTextColour());
  m_Canvas.BlendImage(&plain, dx < 0 ? -dx : 0, dy < 0 ? -dy : 0, 255);
  return true;
}
