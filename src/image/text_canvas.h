// CTextCanvas: a Shift-JIS string rendered into pixels, an image of kind 7.
// Its pixels live in an owned CImageCanvas: the colour channels hold the text
// colour, a separate alpha plane the glyph coverage. GDI draws the text white
// on black into a temporary R8G8B8 DIB section; the blue channel becomes the
// plane; the colour channels are then filled with the text colour.
//
// Kinds (Create's kind), with the text's measured size (w, h) at factor 1:
//   0 plain, at quality 0, 1, 2: drawn at s = 1, 2 or 4 times the font's
//     height, width and line spacing into a DIB of s.W x s.H, where W x H is
//     the larger of (w, h) and the measurement at factor s divided by s
//     (rounded up): glyphs that grow by more than the factor still fit. The
//     alpha of (x, y) is the mean of the s x s blue bytes from (s.x, s.y).
//     Size W x H (w x h at quality 0), margin (0, 0).
//   1 drop shadow, offset (dx, dy): size w + |dx| x h + |dy|, margin
//     (|dx|, |dy|); the shadow at (max(dx, 0), max(dy, 0)), the text at
//     (max(-dx, 0), max(-dy, 0)).
//   2-8 one-pixel edges: four copies in the edge colour, then the text:
//     kind  size         margin  edge offsets                      text
//     2     w + 2, h + 2 (2, 2)  (0, 1) (1, 0) (1, 2) (2, 1)       (1, 1)
//     3     w + 1, h + 2 (1, 2)  (-1, 1) (0, 0) (0, 2) (1, 1)      (0, 1)
//     4     w - 1, h + 2 (1, 2)  (1, 1) (2, 0) (2, 2) (3, 1)       (2, 1)
//     5     w + 2, h + 1 (2, 1)  (0, 0) (1, -1) (1, 1) (2, 0)      (1, 0)
//     6     w + 2, h + 1 (2, 1)  (0, 1) (1, 0) (1, 2) (2, 1)       (1, 1)
//     7     w - 1, h + 2 (0, 2)  (-1, 1) (0, 0) (0, 2) (1, 1)      (0, 1)
//     8     w + 2, h     (2, 0)  (0, 0) (1, -1) (1, 1) (2, 0)      (1, 0)
//     (4 and 7, one pixel narrower, lose their right-hand column: they are
//     the first and middle characters of a run of dashes, 3 the last.)
// Kinds 1-8 render the plain text at the same quality into a temporary text
// canvas with a copy of the font (its size is then their (w, h)), and blend
// it (BlendImage, both planes) onto a cleared canvas: the edge or shadow
// copies with the edge opacity, the text with 255. A source weighs max(0, coverage + opacity - 255), so an edge
// opacity below 255 thins the edge by subtraction; parts outside are clipped.
//
// Create releases first; it fails, leaving the canvas empty (text, kind,
// quality, format and use-DIB cleared), for a kind outside 0-8, a quality
// outside 0-2, a text that measures empty, an image that cannot be created,
// a DIB without device context or missing pixels. A success registers the
// canvas (RegisterLive). The font, colours, shadow offset and edge opacity
// are set before Create and never changed by it; Release keeps them.
// Restore renders the stored text again. One thread uses a canvas at a
// time; nothing here logs.
#pragma once

#include <string>

#include "image/canvas_image.h"
#include "image/font.h"

class CTextCanvas : public CImage {
 public:
  // The font's defaults with white text; edge colour 0xFF000000, shadow
  // offset (2, 2), edge opacity 255.
  CTextCanvas();
  ~CTextCanvas() override;

  // Unregisters, releases the pixels and clears text, kind, quality, format,
  // use-DIB and margin.
  void Release() override;
  bool IsValid() override { return m_Canvas.IsValid(); }
  bool IsColourKeyed() override { return m_Canvas.IsColourKeyed(); }
  bool HasAlphaPlane() override { return m_Canvas.HasAlphaPlane(); }
  SIZE GetSize() override { return m_Canvas.GetSize(); }
  int GetFormat() override { return m_Canvas.GetFormat(); }
  HBITMAP GetBitmapHandle() override { return m_Canvas.GetBitmapHandle(); }
  int GetKind() override { return kImageKindTextCanvas; }
  HDC GetDC() override { return m_Canvas.GetDC(); }
  void ReleaseDC() override { m_Canvas.ReleaseDC(); }
  bool Lock() override { return m_Canvas.Lock(); }
  void Unlock() override { m_Canvas.Unlock(); }
  BYTE* GetBits() override { return m_Canvas.GetBits(); }
  BYTE* GetAlphaBits() override { return m_Canvas.GetAlphaBits(); }
  int GetPitch() override { return m_Canvas.GetPitch(); }
  int GetAlphaPitch() override { return m_Canvas.GetAlphaPitch(); }
  // Create again with the stored text, kind, quality, format and use-DIB
  // (false after Release, which clears them).
  bool Restore() override;

  virtual bool Create(const std::string& text, int kind, int quality, int format, int useDib);
  virtual void SetTextColour(uint32_t colour) { m_Font.SetTextColour(colour); }
  virtual void SetShadowOffset(int dx, int dy) { m_ShadowOffset = POINT{dx, dy}; }
  virtual void SetEdgeColour(uint32_t colour) { m_EdgeColour = colour; }
  virtual void SetEdgeOpacity(int opacity) { m_EdgeOpacity = opacity; }
  virtual uint32_t GetTextColour() { return m_Font.GetTextColour(); }
  virtual POINT GetShadowOffset() { return m_ShadowOffset; }
  virtual uint32_t GetEdgeColour() { return m_EdgeColour; }
  virtual int GetEdgeOpacity() { return m_EdgeOpacity; }
  // How much wider and taller the result is than the plain text.
  virtual SIZE GetMargin() { return m_Margin; }

  CFontDesc& GetFont() { return m_Font; }

 private:
  bool RenderPlain(const std::string& text, int factor, int format, int useDib);
  bool RenderEdge(const std::string& text, int kind, int quality, int format, int useDib);
  bool RenderShadow(const std::string& text, int quality, int format, int useDib);
  // The plain text at quality into a temporary canvas with this font.
  bool RenderPlainInto(CTextCanvas& plain, const std::string& text, int quality, int format, int useDib);

  CFontDesc m_Font;
  std::string m_Text;
  int m_Kind = 0;
  int m_Quality = 0;
  uint32_t m_EdgeColour = 0xFF000000u;
  POINT m_ShadowOffset{2, 2};
  int m_EdgeOpacity = 255;
  SIZE m_Margin{0, 0};
  CImageCanvas m_Canvas;
  int m_Format = 0;
  int m_UseDib = 0;
};
