/*
 * Turns a font description into a short-lived GDI font and uses it to measure or draw Shift-JIS
 * text line by line. Measure and Draw share SplitLines, so both see the same lines, and each
 * selects its font, does its work, puts the old font back and deletes its own. The first
 * description constructed also creates the process-wide guard that switches font smoothing on and
 * restores it at exit.
 */
#include "image/font.h"

#include <algorithm>

#include "foundation/singleton.h"
#include "foundation/sjis_string.h"
#include "platform/win32/window.h"

namespace {

// The position in this table is the index SetFaceByIndex takes, and entry 0 is the constructor's
// default, so reordering changes both.
const char* const kFaces[] = {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝"};

}  // namespace

CFontDesc::CFontDesc()
    : m_Face(kFaces[0]), m_Width(0), m_Height(12), m_Weight(FW_DONTCARE), m_Escapement(0), m_Italic(false),
      m_Underline(false), m_StrikeOut(false), m_Quality(ANTIALIASED_QUALITY), m_LineSpacing(0),
      m_TextColour(0xFF000000u), m_BackColour(0xFFFFFFFFu), m_TransparentBack(false) {
  // Only the first call creates the guard; the reference is dropped because creating it is the
  // whole purpose.
  CFontSmoothingGuard::GetInstance();
}

void CFontDesc::SetFaceByIndex(int index) {
  if (index >= 0 && index < int(std::size(kFaces))) m_Face = kFaces[index];
}

HFONT CFontDesc::CreateFont() const {
  // The escapement is passed twice, as the angle of the line and as that of the characters, so the
  // glyphs turn with their baseline.
  return CreateFontA(m_Height, m_Width, m_Escapement, m_Escapement, m_Weight, m_Italic ? 1 : 0,
                     m_Underline ? 1 : 0, m_StrikeOut ? 1 : 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DWORD(m_Quality), 0, m_Face.c_str());
}

COLORREF CFontDesc::ToColorRef(uint32_t argb) {
  // Red and blue swap places and alpha is dropped: 0xFF123456 gives 0x12 + 0x3400 + 0x560000 =
  // 0x00563412.
  return COLORREF(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
}

std::vector<std::string> CFontDesc::SplitLines(const std::string& text) {
  const std::string s = RemoveCarriageReturns(text);
  // Starting with one empty line gives an empty text one line, and "a\n\nb" the three lines "a",
  // "" and "b".
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsSjisLeadByte(c)) {
      lines.back() += s[i];
      // A lead byte in the last position has no second byte to take.
      if (i + 1 < s.size()) lines.back() += s[++i];
    } else if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += s[i];
    }
  }
  return lines;
}

SIZE CFontDesc::Measure(const std::string& text) const {
  if (text.empty()) return SIZE{0, 0};
  HDC dc = ::GetDC(nullptr);
  HFONT font = CreateFont();
  // Without a font the context keeps the one it already has, and the text is measured with that.
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  SIZE blank{0, 0};
  GetTextExtentPoint32A(dc, " ", 1, &blank);
  const std::vector<std::string> lines = SplitLines(text);
  LONG width = 0;
  for (const std::string& line : lines) {
    SIZE extent{0, 0};
    GetTextExtentPoint32A(dc, line.data(), int(line.size()), &extent);
    width = std::max(width, extent.cx);
  }
  // GDI does not delete a font that is still selected into a context, so the previous one goes
  // back first.
  if (previous) SelectObject(dc, previous);
  if (font) DeleteObject(font);
  ::ReleaseDC(nullptr, dc);
  // Line spacing is counted after the last line too: 3 lines with a blank of height 12 and spacing
  // 4 give 48.
  return SIZE{width, LONG(lines.size()) * (blank.cy + m_LineSpacing)};
}

bool CFontDesc::Draw(HDC dc, int x, int y, const std::string& text) const {
  if (text.empty()) return true;
  HFONT font = CreateFont();
  HGDIOBJ previousFont = font ? SelectObject(dc, font) : nullptr;
  const COLORREF previousText = SetTextColor(dc, ToColorRef(m_TextColour));
  const COLORREF previousBack = SetBkColor(dc, ToColorRef(m_BackColour));
  const int previousMode = SetBkMode(dc, m_TransparentBack ? TRANSPARENT : OPAQUE);
  for (const std::string& line : SplitLines(text)) {
    if (!line.empty()) TextOutA(dc, x, y, line.data(), int(line.size()));
    // Empty lines advance as well: from y = 10 with height 12 and spacing 4, lines start at 10, 26
    // and 42.
    y += m_Height + m_LineSpacing;
  }
  SetBkMode(dc, previousMode);
  SetBkColor(dc, previousBack);
  SetTextColor(dc, previousText);
  if (previousFont) SelectObject(dc, previousFont);
  if (font) DeleteObject(font);
  return true;
}

// A field added to the class must be added here too, or descriptions that differ only in it
// compare equal.
bool CFontDesc::operator==(const CFontDesc& o) const {
  return m_Face == o.m_Face && m_Width == o.m_Width && m_Height == o.m_Height && m_Weight == o.m_Weight &&
         m_Escapement == o.m_Escapement && m_Italic == o.m_Italic && m_Underline == o.m_Underline &&
         m_StrikeOut == o.m_StrikeOut && m_Quality == o.m_Quality && m_LineSpacing == o.m_LineSpacing &&
         m_TextColour == o.m_TextColour && m_BackColour == o.m_BackColour && m_TransparentBack == o.m_TransparentBack;
}

// --- CFontSmoothingGuard ---

CFontSmoothingGuard& CFontSmoothingGuard::GetInstance() { return *CSingleton<CFontSmoothingGuard>::GetInstance(); }

CFontSmoothingGuard::CFontSmoothingGuard() : m_Saved(FALSE) {
  // The old setting must be read before the next call overwrites it; if the query fails, m_Saved
  // stays FALSE and that is what the destructor sets.
  SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &m_Saved, 0);
  SystemParametersInfoA(SPI_SETFONTSMOOTHING, TRUE, nullptr, 0);
}

// The guard is a static object: this runs at exit, and is the exit routine.
CFontSmoothingGuard::~CFontSmoothingGuard() { SystemParametersInfoA(SPI_SETFONTSMOOTHING, UINT(m_Saved), nullptr, 0); }
