// CFontDesc: line splitting, measured sizes of Shift-JIS text against the GDI
// layer's own per-character advances, drawing line by line, the device
// context put back, faces, equality, and the font-smoothing guard.
#include "image/font.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/sjis_string.h"
#include "platform/gdi/gdi_test_hooks.h"
#include "platform/win32/window.h"
#include "support/child_process.h"

namespace {

// Position is the face number passed to SetFaceByIndex, so reordering this table breaks each test
// that builds its reference font from it.
const char* const kFaceNames[] = {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝"};

// The caller owns the returned font and has to delete it. Charset and quality matter because the
// drawing test compares bytes with what CFontDesc draws; another quality here would change the
// glyph edges.
HFONT DirectFont(int height, int width, const char* face) {
  return CreateFontA(height, width, 0, 0, FW_DONTCARE, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, face);
}

// Measures on the screen context and selects the old font back before releasing it, so that the
// caller can delete the font afterwards.
SIZE Extent(HFONT font, const std::string& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  // An extent of -1 cannot be mistaken for a measured one if the call fails, since EXPECT_TRUE
  // lets the function go on.
  SIZE s{-1, -1};
  EXPECT_TRUE(GetTextExtentPoint32A(dc, text.data(), int(text.size()), &s));
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return s;
}

// The characters of a text, one string each: a lead byte with the byte after
// it when there is one, any other byte alone.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    // For the bytes 81 0A 62 the first step takes two bytes and the second takes one, so the 0A
    // never stands alone. The bound check makes a lead byte in the last position a character of
    // one byte.
    size_t n = IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// The lines as a reader of the text sees them: carriage returns dropped, a
// line-feed character ends a line.
std::vector<std::string> ModelLines(const std::string& text) {
  // Starting with one line makes empty text a single empty line, and makes "ab\n" end in an empty
  // second line.
  std::vector<std::string> lines(1);
  for (const std::string& c : Characters(text)) {
    // Whole characters are compared, not bytes, so a 0x0D or 0x0A that is the second byte of a
    // character passes through unchanged.
    if (c == "\r") continue;
    if (c == "\n")
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}

// A 24-bit top-down DIB section selected into a memory context.
struct Dib {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  uint8_t* bits = nullptr;
  int width, height, pitch;
  // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, and (15 + 3) &
  // ~3 gives a pitch of 16.
  Dib(int w, int h) : width(w), height(h), pitch((w * 3 + 3) & ~3) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height puts row 0 at the top, so rows in memory count downwards like the y passed
    // to the drawing calls.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint8_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    previous = SelectObject(dc, bitmap);
  }
  ~Dib() {
    // The order matters: a bitmap still selected into a context cannot be deleted, so the previous
    // one goes back first.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // The copy includes the row padding, so two bitmaps compare equal only if both were filled with
  // the same value beforehand.
  std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(bits, bits + size_t(pitch) * height); }
  void Fill(uint8_t v) { memset(bits, v, size_t(pitch) * height); }
};

TEST(FontDesc, SplitsLinesAtLineFeedsOutsideTwoByteCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"one line", "ab", {"ab"}},
      {"a last line feed leaves an empty last line", "ab\n", {"ab", ""}},
      {"only a line feed", "\n", {"", ""}},
      {"carriage returns go", "a\r\nb\rc", {"a", "bc"}},
      {"two-byte characters", "あい\nう", {"あい", "う"}},
      {"a 0x0A trail byte stays in its character", std::string("\x81\x0A", 2) + "b\nc",
       {std::string("\x81\x0A", 2) + "b", "c"}},
      {"a 0x0D trail byte is not removed", std::string("\xE0\x0D", 2), {std::string("\xE0\x0D", 2)}},
      {"a lead byte in the last position stands alone", "ab\x82", {"ab\x82"}},
      {"a last lone lead byte after a line feed", "a\n\x82", {"a", "\x82"}},
      {"a lone lead byte", "\x82", {"\x82"}},
      {"half-width katakana are single bytes", "\xB1\n\xDF", {"\xB1", "\xDF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = CFontDesc::SplitLines(c.text);
    EXPECT_EQ(lines, c.lines);
    // This line checks the model itself against the table, because the measuring and drawing tests
    // take ModelLines as their reference.
    EXPECT_EQ(lines, ModelLines(c.text));
  }
}

TEST(FontDesc, MeasuresShiftJisTextAsTheLayersAdvancesOfItsCharacters) {
  struct Case {
    const char* name;
    int face, height, width, spacing;
    std::string text;
  } cases[] = {
      {"kana, kanji and punctuation", 0, 16, 0, 0, "ゲームを終了します。"},
      {"proportional gothic, mixed scripts", 1, 24, 0, 0, "Aあ漢ｱ1ー！"},
      {"mincho, ASCII", 2, 12, 0, 0, "ABCabc 123"},
      {"proportional mincho, half-width katakana", 3, 20, 0, 0, "ｱｲｳｴｵﾞ"},
      {"a scaled width", 0, 16, 6, 0, "漢字かなABC"},
      {"three lines, the widest in the middle", 1, 16, 0, 3, "一行目\n二行目は長い行です\n三"},
      {"carriage returns before line feeds", 0, 12, 0, 2, "あいう\r\nえお\r\n"},
      {"a 0x0A trail byte joins no lines", 0, 16, 0, 0, std::string("A\x81\x0A", 3) + "B"},
      {"a trailing lead byte", 1, 16, 0, 0, "AB\x82"},
      {"empty lines count", 2, 16, 0, 5, "\n\nあ\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFontDesc desc;
    desc.SetFaceByIndex(c.face);
    desc.SetSize(c.height, c.width);
    desc.SetLineSpacing(c.spacing);
    const SIZE measured = desc.Measure(c.text);

    HFONT font = DirectFont(c.height, c.width, kFaceNames[c.face]);
    ASSERT_NE(font, nullptr);
    const std::vector<std::string> lines = ModelLines(c.text);
    // The expected width is that of the widest line, each line being the sum of its characters
    // measured one at a time.
    LONG width = 0;
    for (const std::string& line : lines) {
      LONG sum = 0;
      for (const std::string& ch : Characters(line)) sum += Extent(font, ch).cx;
      width = std::max(width, sum);
    }
    // A space is enough to get the line height, as the extent's cy depends on the font and not on
    // the character.
    const LONG cell = Extent(font, " ").cy;
    EXPECT_EQ(cell, c.height);
    EXPECT_GT(width, 0);
    EXPECT_EQ(measured.cx, width);
    // Spacing is counted after the last line too. "\n\nあ\n" is four lines, so height 16 with
    // spacing 5 gives 4 * (16 + 5) = 84.
    EXPECT_EQ(measured.cy, LONG(lines.size()) * (cell + c.spacing));
    DeleteObject(font);
  }
  CFontDesc desc;
  // Counted after the description exists, so that only objects left behind by Measure would show.
  const size_t live = gdi::test::LiveObjectCount();
  // Empty text measures zero in both directions, although the line model would give it one empty
  // line.
  EXPECT_EQ(desc.Measure("").cx, 0);
  EXPECT_EQ(desc.Measure("").cy, 0);
  desc.Measure("あ\nい");
  EXPECT_EQ(gdi::test::LiveObjectCount(), live);  // font and screen context given back
}

TEST(FontDesc, DrawsEveryLineAtTheHeightStepInItsColoursAndMode) {
  struct Case {
    const char* name;
    int face, height, spacing, x, y;
    uint32_t colour;
    bool transparent;
    std::string text;
  } cases[] = {
      {"transparent, three lines and an empty one", 0, 16, 4, 3, 5, 0xFF102030u, true, "あいう\nABC\n\n漢字"},
      {"opaque white background", 1, 20, 0, 0, 0, 0x80FFFF00u, false, "ゲーム\nを終了"},
      {"carriage returns and a trailing lead byte", 2, 12, 2, 1, 1, 0xFFFFFFFFu, true, "終了\r\nAB\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFontDesc desc;
    desc.SetFaceByIndex(c.face);
    desc.SetSize(c.height, 0);
    desc.SetLineSpacing(c.spacing);
    desc.SetTextColour(c.colour);
    desc.SetTransparentBackground(c.transparent);
    const SIZE size = desc.Measure(c.text);
    // Four spare pixels to the right and below leave room for anything drawn beyond the measured
    // size to show up in the comparison.
    Dib got(size.cx + c.x + 4, size.cy + c.y + 4), want(got.width, got.height);
    got.Fill(0x44);
    want.Fill(0x44);
    EXPECT_TRUE(desc.Draw(got.dc, c.x, c.y, c.text));

    // The reference: each line drawn straight with the layer, ARGB turned to 0x00BBGGRR.
    HFONT font = DirectFont(c.height, 0, kFaceNames[c.face]);
    HGDIOBJ old = SelectObject(want.dc, font);
    // The alpha byte is dropped: 0x80FFFF00 becomes RGB(255, 255, 0), which is 0x0000FFFF as a
    // COLORREF.
    SetTextColor(want.dc, RGB((c.colour >> 16) & 0xFF, (c.colour >> 8) & 0xFF, c.colour & 0xFF));
    SetBkColor(want.dc, RGB(255, 255, 255));
    SetBkMode(want.dc, c.transparent ? TRANSPARENT : OPAQUE);
    int y = c.y;
    for (const std::string& line : ModelLines(c.text)) {
      // An empty line draws nothing but still moves y on. In the first case the four lines start
      // at 5, 25, 45 and 65.
      if (!line.empty()) TextOutA(want.dc, c.x, y, line.data(), int(line.size()));
      y += c.height + c.spacing;
    }
    SelectObject(want.dc, old);
    DeleteObject(font);
    EXPECT_EQ(got.Bytes(), want.Bytes());

    // Full coverage somewhere shows the text colour's red, green and blue.
    bool full = false;
    // Equal buffers would also result if neither side had drawn anything, so one pixel in the pure
    // text colour is required. The bytes of a 24-bit DIB pixel are blue, green, red.
    for (int py = 0; py < got.height && !full; ++py)
      for (int px = 0; px < got.width && !full; ++px) {
        const uint8_t* p = got.bits + size_t(py) * got.pitch + size_t(px) * 3;
        full = p[0] == (c.colour & 0xFF) && p[1] == ((c.colour >> 8) & 0xFF) && p[2] == ((c.colour >> 16) & 0xFF);
      }
    EXPECT_TRUE(full);
  }
}

TEST(FontDesc, DrawPutsTheContextBackAsItFoundIt) {
  // Empty text has to succeed and restore the context just as drawn text does, but without
  // touching a pixel.
  for (const std::string& text : {std::string("あ\nB"), std::string()}) {
    SCOPED_TRACE(text.empty() ? "empty text" : "two lines");
    Dib dib(40, 40);
    dib.Fill(0x11);
    HFONT mine = DirectFont(10, 0, kFaceNames[2]);
    HGDIOBJ stock = SelectObject(dib.dc, mine);
    // Values unlike a new context's defaults, so a Draw that reset the context instead of
    // restoring it would be noticed.
    SetTextColor(dib.dc, RGB(1, 2, 3));
    SetBkColor(dib.dc, RGB(4, 5, 6));
    SetBkMode(dib.dc, OPAQUE);
    const size_t live = gdi::test::LiveObjectCount();
    CFontDesc desc;
    desc.SetTransparentBackground(true);
    EXPECT_TRUE(desc.Draw(dib.dc, 0, 0, text));
    EXPECT_EQ(gdi::test::LiveObjectCount(), live);
    // These setters return the value they replace, so each call reads what Draw left behind.
    // Selecting the stock font back does the same for the font and also frees it for deletion.
    EXPECT_EQ(SetTextColor(dib.dc, 0), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(dib.dc, 0), RGB(4, 5, 6));
    EXPECT_EQ(SetBkMode(dib.dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SelectObject(dib.dc, stock), HGDIOBJ(mine));
    DeleteObject(mine);
    const std::vector<uint8_t> bytes = dib.Bytes();
    const bool untouched = std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0x11; });
    EXPECT_EQ(untouched, text.empty());
  }
}

TEST(FontDesc, FacesByIndexSizesAndFieldWiseEquality) {
  // Holds path and index of the fonts seen so far, to show that the four faces resolve to four
  // different fonts. The index is part of the entry because one font file can hold several faces.
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    CFontDesc desc;
    desc.SetFaceByIndex(i);
    HFONT a = desc.CreateFont(), b = DirectFont(12, 0, kFaceNames[i]);
    std::string pathA, pathB;
    // The start values differ, so indices that were never filled in cannot compare equal.
    int indexA = -1, indexB = -2;
    ASSERT_TRUE(gdi::test::FontFile(a, &pathA, &indexA));
    ASSERT_TRUE(gdi::test::FontFile(b, &pathB, &indexB));
    EXPECT_EQ(pathA, pathB);
    EXPECT_EQ(indexA, indexB);
    EXPECT_TRUE(std::find(files.begin(), files.end(), pathA + std::to_string(indexA)) == files.end());
    files.push_back(pathA + std::to_string(indexA));
    DeleteObject(a);
    DeleteObject(b);
    // Indices outside the four keep the face.
    CFontDesc same = desc;
    same.SetFaceByIndex(4);
    same.SetFaceByIndex(-1);
    EXPECT_TRUE(same == desc);
  }

  CFontDesc desc;
  desc.SetSize(20, 0);
  // SetSize takes the height first, while GetSize returns the width in cx and the height in cy. A
  // width of 0 is kept as 0.
  EXPECT_EQ(desc.GetSize().cx, 0);
  EXPECT_EQ(desc.GetSize().cy, 20);
  desc.SetSize(16, 7);
  EXPECT_EQ(desc.GetSize().cx, 7);
  EXPECT_EQ(desc.GetSize().cy, 16);

  // Each entry alters one property of a default description, so an equality that skipped that
  // field would fail under its name. The values have to differ from the defaults.
  struct Change {
    const char* name;
    void (*apply)(CFontDesc&);
  } changes[] = {
      {"line spacing", [](CFontDesc& d) { d.SetLineSpacing(1); }},
      {"height", [](CFontDesc& d) { d.SetSize(13, 0); }},
      {"width", [](CFontDesc& d) { d.SetSize(12, 6); }},
      {"text colour", [](CFontDesc& d) { d.SetTextColour(0xFE000000u); }},
      {"transparent background", [](CFontDesc& d) { d.SetTransparentBackground(true); }},
      {"face", [](CFontDesc& d) { d.SetFaceByIndex(3); }},
  };
  CFontDesc a, b;
  EXPECT_TRUE(a == b);
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    CFontDesc changed;
    c.apply(changed);
    EXPECT_FALSE(changed == a);
    CFontDesc copy(changed), assigned;
    assigned = changed;
    EXPECT_TRUE(copy == changed);
    EXPECT_TRUE(assigned == changed);
  }
  // Red 0x12 moves to the low byte, blue 0x56 to the third, and the alpha 0x80 is cleared.
  EXPECT_EQ(CFontDesc::ToColorRef(0x80123456u), 0x00563412u);
}

BOOL Smoothing() {
  // The 2 stays if the query fails, which keeps a failure apart from both TRUE and FALSE.
  BOOL on = 2;
  SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &on, 0);
  return on;
}

void ReportSmoothingAtExit() { child_process::WriteToParent("at exit " + std::to_string(Smoothing())); }

// Switches smoothing off, builds descriptions and exits the normal way, so
// the guard's exit routine runs before the report registered ahead of it.
CHILD_ROLE(smoothing) {
  // This is the start setting the guard should save, so it has to be in place before the first
  // CFontDesc is built.
  SystemParametersInfoA(SPI_SETFONTSMOOTHING, args.at(0) == "on", nullptr, 0);
  atexit(&ReportSmoothingAtExit);
  {
    // The first description brings the guard in, which saves the setting and switches smoothing
    // on.
    CFontDesc a;
    SystemParametersInfoA(SPI_SETFONTSMOOTHING, FALSE, nullptr, 0);
    CFontDesc b;  // the guard switches only once
    child_process::WriteToParent("during " + std::to_string(Smoothing()) + " saved " +
                                 std::to_string(CFontSmoothingGuard::GetInstance().GetSavedValue()));
    // Smoothing is left on here, so "at exit 0" after an "off" start can only come from the guard
    // putting its saved value back.
    SystemParametersInfoA(SPI_SETFONTSMOOTHING, TRUE, nullptr, 0);
  }
  exit(0);
}

TEST(FontSmoothingGuard, SwitchesSmoothingOnOnceAndPutsTheStartSettingBackAtExit) {
  {
    CFontDesc desc;
    EXPECT_EQ(Smoothing(), TRUE);
  }
  // The guard acts once per process and restores at exit, so each start setting needs a child
  // process of its own.
  for (const char* start : {"off", "on"}) {
    SCOPED_TRACE(start);
    const std::string saved = std::string(start) == "on" ? "1" : "0";
    ChildProcess child("smoothing", {start});
    ASSERT_TRUE(child.Started());
    // The 0 is the setting switched off by hand between the two descriptions; the second one did
    // not turn it on again.
    EXPECT_EQ(child.ReadLine(), "during 0 saved " + saved);
    EXPECT_EQ(child.ReadLine(), "at exit " + saved);
    EXPECT_EQ(child.Wait(), 0);
  }
}

}  // namespace
