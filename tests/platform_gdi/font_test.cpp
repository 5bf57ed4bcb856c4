// Fonts: the face table, the cell-height rule and measured sizes against
// FreeType's own advances.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/code_page.h"
#include "platform_gdi/gdi_fixture.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// Measures text with a font in a screen context, as the engine does.
SIZE Measure(HFONT font, const std::string& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{-1, -1};
  EXPECT_TRUE(GetTextExtentPoint32A(dc, text.data(), int(text.size()), &size));
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size;
}

TEST(GdiFont, ShiftJisFacesMapToTheIpaFacesAndOtherNamesGoThroughFontconfig) {
  struct Case {
    const char* face;
    const char* family;  // null: any face that has Japanese glyphs
  } cases[] = {
      {kGothic, "IPAGothic"},   {kPGothic, "IPAPGothic"},
      {kMincho, "IPAMincho"},   {kPMincho, "IPAPMincho"},
      {"IPAMincho", "IPAMincho"},  // a family fontconfig knows by itself
      {"No Such Face Anywhere", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    HFONT font = MakeFont(16, c.face);
    ASSERT_NE(font, nullptr);
    FaceModel model(font);
    ASSERT_NE(model.face, nullptr);
    if (c.family) {
      EXPECT_EQ(model.Family(), c.family);
    }
    EXPECT_NE(FT_Get_Char_Index(model.face, 0x3042), 0u) << "no glyph for U+3042 in " << model.Family();
    EXPECT_TRUE(DeleteObject(font));
  }
}

TEST(GdiFont, CellHeightIsTheExtentHeightAndSpansWinAscentPlusWinDescent) {
  // The fixed-pitch faces advance a full-width character by exactly one em.
  for (const char* face : {kGothic, kMincho}) {
    for (int cell : {8, 9, 12, 13, 16, 20, 24, 31, 48, 96}) {
      SCOPED_TRACE(std::string(face) + " cell " + std::to_string(cell));
      HFONT font = MakeFont(cell, face);
      FaceModel model(font);
      SIZE blank = Measure(font, " ");
      EXPECT_EQ(blank.cy, cell);
      SIZE wide = Measure(font, "あ");
      EXPECT_EQ(wide.cy, cell);
      EXPECT_EQ(wide.cx, model.Em(cell));
      EXPECT_LT(model.Em(cell), cell) << "the em is smaller than the cell for these faces";
      DeleteObject(font);
    }
  }
}

TEST(GdiFont, NegativeHeightIsTheEmAndZeroHeightHasTheDefaultCell) {
  HFONT byEm = MakeFont(-20, kGothic);
  FaceModel model(byEm);
  SIZE s = Measure(byEm, "あ");
  EXPECT_EQ(s.cx, 20);
  EXPECT_EQ(s.cy, int(std::lround(20.0 * (model.winAscent + model.winDescent) / model.upem)));
  HFONT byDefault = MakeFont(0, kGothic);
  EXPECT_EQ(Measure(byDefault, "A").cy, 16);
  // Sizes beyond any screen are cut to 2048 pixels.
  HFONT huge = MakeFont(100000, kGothic, 100000);
  EXPECT_EQ(Measure(huge, "A").cy, 2048);
  EXPECT_EQ(Measure(huge, "A").cx, 1024) << "half of the horizontal em, cut to 2048";
  HFONT hugeEm = MakeFont(-100000, kGothic);
  EXPECT_EQ(Measure(hugeEm, "あ").cx, 2048);
  for (HFONT f : {byEm, byDefault, huge, hugeEm}) EXPECT_TRUE(DeleteObject(f));
}

struct Sample {
  const char* name;
  std::string text;                  // Shift-JIS bytes
  std::vector<uint32_t> codePoints;  // what they decode to
};

const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = {
      {"hiragana", "あいうえお", {0x3042, 0x3044, 0x3046, 0x3048, 0x304A}},
      {"ascii", "Hello, World", {'H', 'e', 'l', 'l', 'o', ',', ' ', 'W', 'o', 'r', 'l', 'd'}},
      {"message", "ゲームを終了します。",
       {0x30B2, 0x30FC, 0x30E0, 0x3092, 0x7D42, 0x4E86, 0x3057, 0x307E, 0x3059, 0x3002}},
      {"full and half width", "ＡＢＣabc123", {0xFF21, 0xFF22, 0xFF23, 'a', 'b', 'c', '1', '2', '3'}},
      {"half-width katakana", "\xB1\xB2\xB3", {0xFF71, 0xFF72, 0xFF73}},
      // 表 and ソ have 0x5C as their second byte; the pair stays one character.
      {"trail byte 0x5C", "表示ソフト", {0x8868, 0x793A, 0x30BD, 0x30D5, 0x30C8}},
      {"dashes", "――─", {0x2015, 0x2015, 0x2500}},
      {"lone lead byte at the end", std::string("あ\x82", 3), {0x3042, '?'}},
  };
  return samples;
}

TEST(GdiFont, ExtentWidthIsTheSumOfFreeTypeAdvances) {
  struct Face {
    const char* face;
    int cell, width, weight;
  } faces[] = {
      {kPGothic, 12, 0, FW_DONTCARE}, {kPGothic, 24, 0, FW_DONTCARE}, {kPMincho, 20, 0, FW_DONTCARE},
      {kGothic, 16, 0, FW_DONTCARE},  {kPGothic, 16, 5, FW_DONTCARE},  {kPGothic, 16, 0, FW_BOLD},
  };
  for (const Face& f : faces) {
    HFONT font = MakeFont(f.cell, f.face, f.width, f.weight);
    FaceModel model(font);
    int emY = model.Em(f.cell);
    // IPA faces give xAvgCharWidth as half an em for the fixed-pitch faces and
    // slightly less for the proportional ones; read it like the layer does.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(model.face, FT_SFNT_OS2));
    int emX = f.width ? int(std::lround(double(f.width) * model.upem / os2->xAvgCharWidth)) : emY;
    for (const Sample& s : Samples()) {
      SCOPED_TRACE(std::string(f.face) + " " + std::to_string(f.cell) + "/" + std::to_string(f.width) +
                   "/" + std::to_string(f.weight) + ": " + s.name);
      int expected = 0;
      for (uint32_t cp : s.codePoints) expected += model.Advance(cp, emX, emY) + (f.weight >= FW_BOLD ? 1 : 0);
      SIZE size = Measure(font, s.text);
      EXPECT_EQ(size.cx, expected);
      EXPECT_EQ(size.cy, f.cell);
    }
    DeleteObject(font);
  }
}

TEST(GdiFont, WidthScalesTheAverageCharacterWidth) {
  // The fixed-pitch gothic's average width is half an em: width w makes a
  // half-width character w pixels wide and a full-width one 2w, at any height.
  for (int width : {4, 6, 8, 11}) {
    for (int cell : {12, 24}) {
      SCOPED_TRACE("width " + std::to_string(width) + " cell " + std::to_string(cell));
      HFONT font = MakeFont(cell, kGothic, width);
      EXPECT_EQ(Measure(font, "ABC").cx, 3 * width);
      EXPECT_EQ(Measure(font, "あい").cx, 4 * width);
      EXPECT_EQ(Measure(font, "ABC").cy, cell);
      DeleteObject(font);
    }
  }
}

TEST(GdiFont, ItalicKeepsTheAdvancesAndBoldAddsOnePixelEach) {
  HFONT plain = MakeFont(20, kPGothic);
  HFONT italic = MakeFont(20, kPGothic, 0, FW_DONTCARE, true);
  HFONT bold = MakeFont(20, kPGothic, 0, FW_BOLD);
  HFONT semibold = MakeFont(20, kPGothic, 0, FW_SEMIBOLD);
  HFONT medium = MakeFont(20, kPGothic, 0, FW_MEDIUM);
  std::string text = "文字列abc";
  int n = 6;
  EXPECT_EQ(Measure(italic, text).cx, Measure(plain, text).cx);
  EXPECT_EQ(Measure(bold, text).cx, Measure(plain, text).cx + n);
  EXPECT_EQ(Measure(semibold, text).cx, Measure(plain, text).cx + n);
  EXPECT_EQ(Measure(medium, text).cx, Measure(plain, text).cx);
  for (HFONT f : {plain, italic, bold, semibold, medium}) DeleteObject(f);
}

TEST(GdiFont, EmptyTextAndBadArguments) {
  HFONT font = MakeFont(18, kGothic);
  HDC dc = GetDC(nullptr);
  SelectObject(dc, font);
  SIZE size{-1, -1};
  EXPECT_TRUE(GetTextExtentPoint32A(dc, "", 0, &size));
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, 18);
  EXPECT_FALSE(GetTextExtentPoint32A(dc, "abc", -1, &size));
  EXPECT_FALSE(GetTextExtentPoint32A(dc, "abc", 3, nullptr));
  EXPECT_FALSE(GetTextExtentPoint32A(nullptr, "abc", 3, &size));
  EXPECT_FALSE(GetTextExtentPoint32A((HDC)font, "abc", 3, &size));
  // A length shorter than the string measures only its first bytes.
  SIZE two{}, all{};
  GetTextExtentPoint32A(dc, "ab", 2, &two);
  GetTextExtentPoint32A(dc, "abcd", 2, &all);
  EXPECT_EQ(two.cx, all.cx);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
}

TEST(GdiFont, AFreshContextMeasuresWithItsDefaultFont) {
  HDC dc = GetDC(nullptr);
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32A(dc, "abc", 3, &size));
  EXPECT_EQ(size.cy, 16);
  EXPECT_GT(size.cx, 0);
  ReleaseDC(nullptr, dc);
}


// A machine without fonts: fontconfig is given an empty configuration in a
// process of its own before it is first used.
CHILD_ROLE(no_fonts) {
  std::string folder = args[0];
  std::ofstream(folder + "/fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  setenv("FONTCONFIG_FILE", (folder + "/fonts.conf").c_str(), 1);
  setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  int log = open((folder + "/stderr.txt").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  dup2(log, 2);
  bool ok = MakeFont(16, kGothic) == nullptr && MakeFont(16, "Other") == nullptr;
  HDC dc = GetDC(nullptr);
  SIZE size{};
  ok = ok && !GetTextExtentPoint32A(dc, "a", 1, &size) && !TextOutA(dc, 0, 0, "a", 1);
  ok = ok && ReleaseDC(nullptr, dc) == 1;
  child_process::WriteToParent(ok ? "ok" : "wrong");
  return 0;
}

TEST(GdiFont, WithoutAnyFontFileCreationFailsAndIsLogged) {
  TempDir dir;
  ChildProcess child("no_fonts", {dir.Path()});
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.ReadLine(), "ok");
  EXPECT_EQ(child.Wait(), 0);
  std::ifstream in(dir.Path("stderr.txt"));
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("CreateFontA() no font file for face[" + win32::Cp932ToUtf8(kGothic) + "]"), std::string::npos)
      << log;
  EXPECT_NE(log.find("CreateFontA() no font file for face[Other]"), std::string::npos) << log;
}

}  // namespace
