// CFontDesc: the description of one GDI font with the colours its text is
// drawn in, copied by value into everything that renders text; it measures
// and draws multi-line Shift-JIS strings. CFontSmoothingGuard: the
// process-wide switch that turns font smoothing on with the first
// description and puts the setting found at start back at exit.
//
// A description holds no GDI object between calls: CreateFont makes a new
// font each time (the caller deletes it), and Measure and Draw make their
// own and delete it before they return. Measure takes its own screen device
// context, Draw works on the caller's; so descriptions on different threads
// do not interfere, while one description is used by one thread at a time.
//
// Lines: carriage returns are removed first (never the second byte of a
// two-byte character); a line feed outside a two-byte character ends a line,
// so n line feeds make n + 1 lines, the last possibly empty. A lead byte in
// the last position has no second byte: it stands alone there.
//   Measure: (0, 0) for an empty text; width = the widest line's
//     GetTextExtentPoint32A cx; height = lines x (line height + line
//     spacing), the line height being the cy of one blank " ".
//   Draw: the text colour, background colour and mode (TRANSPARENT when the
//     background is transparent, else OPAQUE) are set for the call and put
//     back; every non-empty line is drawn with TextOutA at (x, y), y growing
//     by height + line spacing after each line feed (the height field, not
//     the measured extent). Always true.
// Colours are ARGB; for GDI 0xAARRGGBB becomes 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

class CFontDesc {
 public:
  // Face "ＭＳ ゴシック", width 0, height 12, FW_DONTCARE, no escapement or
  // style, ANTIALIASED_QUALITY, no line spacing, black text on an opaque
  // white background; switches font smoothing on (CFontSmoothingGuard).
  CFontDesc();
  virtual ~CFontDesc() = default;
  CFontDesc(const CFontDesc&) = default;
  CFontDesc& operator=(const CFontDesc&) = default;

  // Cell height and average character width in pixels (width 0: GDI's choice).
  void SetSize(int height, int width) {
    m_Height = height;
    m_Width = width;
  }
  // (width, height).
  SIZE GetSize() const { return SIZE{m_Width, m_Height}; }
  void SetLineSpacing(int spacing) { m_LineSpacing = spacing; }
  int GetLineSpacing() const { return m_LineSpacing; }
  void SetTextColour(uint32_t colour) { m_TextColour = colour; }
  uint32_t GetTextColour() const { return m_TextColour; }
  void SetTransparentBackground(bool transparent) { m_TransparentBack = transparent; }
  // 0 "ＭＳ ゴシック", 1 "ＭＳ Ｐゴシック", 2 "ＭＳ 明朝", 3 "ＭＳ Ｐ明朝"; any
  // other index keeps the face.
  void SetFaceByIndex(int index);

  // A new font each call (null when the layer finds no font); the caller
  // deletes it with DeleteObject.
  HFONT CreateFont() const;
  SIZE Measure(const std::string& text) const;
  bool Draw(HDC dc, int x, int y, const std::string& text) const;

  // Every field equal, the face byte for byte.
  bool operator==(const CFontDesc& other) const;
  bool operator!=(const CFontDesc& other) const { return !(*this == other); }

  // The lines of a text as Measure and Draw split it.
  static std::vector<std::string> SplitLines(const std::string& text);
  // 0xAARRGGBB as the COLORREF 0x00BBGGRR.
  static COLORREF ToColorRef(uint32_t argb);

 private:
  std::string m_Face;
  int32_t m_Width;
  int32_t m_Height;
  int32_t m_Weight;
  int32_t m_Escapement;
  bool m_Italic;
  bool m_Underline;
  bool m_StrikeOut;
  int32_t m_Quality;
  int32_t m_LineSpacing;
  uint32_t m_TextColour;
  uint32_t m_BackColour;
  bool m_TransparentBack;
};

template <class T>
class CSingleton;

// Switches the system's font smoothing on when first asked for (under the
// singleton lock and its own creation lock, so once however many threads
// ask) and restores the value it found when the process exits.
class CFontSmoothingGuard {
 public:
  static CFontSmoothingGuard& GetInstance();
  virtual ~CFontSmoothingGuard();
  CFontSmoothingGuard(const CFontSmoothingGuard&) = delete;
  CFontSmoothingGuard& operator=(const CFontSmoothingGuard&) = delete;

  // The setting found before smoothing was switched on.
  BOOL GetSavedValue() const { return m_Saved; }

 private:
  friend class CSingleton<CFontSmoothingGuard>;
  CFontSmoothingGuard();

  BOOL m_Saved;
};
