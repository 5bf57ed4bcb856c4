// TextOutA: coverage against a FreeType model, binary and smoothed output,
// the cell, colours and background modes, pixel formats and clipping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform_gdi/gdi_fixture.h"

namespace {

// Checks TextOutA by reading back the pixels it draws and comparing them with a separately derived
// expectation: a FreeType model, arithmetic on a blend, or another drawing of the same text. White
// text over black leaves each pixel's coverage in its colour channels, so a drawing by DrawWhite
// doubles as a coverage map, from which the colour, pixel-format and clipping tests work out what
// a second drawing must hold. Extent gives the width of the text, used to size a canvas and to
// place the opaque box. Text lengths are passed in bytes, not characters.
const std::string kText = "あいう漢字Agー";
// The characters of kText in the same order, as the model takes code points rather than bytes.
// Change both together, or the model draws another text.
const std::vector<uint32_t> kCodePoints = {0x3042, 0x3044, 0x3046, 0x6F22, 0x5B57, 'A', 'g', 0x30FC};

// Measures on a screen context, since the width is needed before a canvas exists. The old font
// goes back before the context is released, so the caller may delete its own.
int Extent(HFONT font, const std::string& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE s{};
  GetTextExtentPoint32A(dc, text.data(), int(text.size()), &s);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return s.cx;
}

// Draws white text on black, transparent, at (x, y) into a 24-bit canvas.
void DrawWhite(Canvas& c, HFONT font, int x, int y, const std::string& text = kText) {
  HGDIOBJ old = SelectObject(c.dc, font);
  SetTextColor(c.dc, RGB(255, 255, 255));
  SetBkMode(c.dc, TRANSPARENT);
  EXPECT_TRUE(TextOutA(c.dc, x, y, text.data(), int(text.size())));
  SelectObject(c.dc, old);
}

TEST(GdiText, CoverageMatchesFreeTypeGreyWhenSmoothingAndBinaryOtherwise) {
  struct Case {
    const char* name;
    const char* face;
    int cell;
    bool smoothing;
    int quality;
    // The expected outcome, not a setting: grey levels need both smoothing switched on and a
    // quality other than NONANTIALIASED_QUALITY.
    bool binary;
  } cases[] = {
      {"antialiased, smoothing on", kPGothic, 24, true, ANTIALIASED_QUALITY, false},
      {"antialiased, smoothing off", kPGothic, 24, false, ANTIALIASED_QUALITY, true},
      {"non-antialiased, smoothing on", kGothic, 16, true, NONANTIALIASED_QUALITY, true},
      {"default quality, smoothing on", kMincho, 12, true, DEFAULT_QUALITY, false},
      {"cleartype quality, smoothing on", kPMincho, 32, true, CLEARTYPE_QUALITY, false},
      {"default quality, smoothing off", kPMincho, 32, false, DEFAULT_QUALITY, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SmoothingScope smoothing(k.smoothing);
    HFONT font = MakeFont(k.cell, k.face, 0, FW_DONTCARE, false, k.quality);
    FaceModel model(font);
    // With the text at (3, 2), this leaves 5 spare columns on the right and 4 spare rows below the
    // cell, so stray ink there counts as a mismatch.
    int w = Extent(font, kText) + 8, h = k.cell + 6;
    Canvas c(w, h);
    DrawWhite(c, font, 3, 2);
    std::vector<uint8_t> expected = ModelCoverage(model, k.cell, kCodePoints, k.binary, w, h, 3, 2);
    int ink = 0, grey = 0, mismatches = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = c.At(x, y);
        // White on black must give equal channels; the counts below then need to read only the
        // first.
        ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << "channels differ at " << x << "," << y;
        mismatches += p[0] != expected[size_t(y) * w + x];
        ink += p[0] != 0;
        grey += p[0] != 0 && p[0] != 255;
      }
    EXPECT_EQ(mismatches, 0);
    // Keeps two blank pictures from passing as a match: a 24-pixel cell needs more than 96 inked
    // pixels.
    EXPECT_GT(ink, k.cell * 4);
    if (k.binary)
      EXPECT_EQ(grey, 0);
    else
      EXPECT_GT(grey, ink / 4);
    DeleteObject(font);
  }
}

// Glyphs that reach the face's winAscent or winDescent ("｜", and "j" in the
// proportional gothic) leave at most one faint row outside the cell.
TEST(GdiText, InkStaysInsideTheCellBelowY) {
  const std::string tall = "gjpqy｜（）「」あ漢_^ぱ";
  for (const char* face : {kGothic, kPGothic, kMincho, kPMincho}) {
    for (int cell : {10, 12, 13, 16, 20, 24, 40}) {
      SCOPED_TRACE(std::string(face) + " " + std::to_string(cell));
      HFONT font = MakeFont(cell, face);
      // Three cells high with the text in the middle one, so ink above or below the cell still
      // lands on the canvas and is seen.
      Canvas c(cell * 16, cell * 3);
      DrawWhite(c, font, 2, cell, tall);
      // Start values that fail for a blank drawing: top stays at the canvas height and bottom at
      // -1, which the last two checks refuse.
      int top = c.height, bottom = -1, outside = 0;
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
          if (c.At(x, y)[0]) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            if (y < cell || y >= 2 * cell) outside = std::max<int>(outside, c.At(x, y)[0]);
          }
      // For a cell of 16 the rows are 16 to 31: ink may start at 15 and end at 32, but outside the
      // cell its coverage must stay below 64 of 255.
      EXPECT_GE(top, cell - 1);
      EXPECT_LE(bottom, 2 * cell);
      EXPECT_LT(outside, 64);
      // The brackets reach close to both ends of the cell.
      EXPECT_LE(top, cell + cell / 4);
      EXPECT_GE(bottom, 2 * cell - 1 - cell / 4);
      DeleteObject(font);
    }
  }
}

TEST(GdiText, ColourSettersAndModeReturnThePreviousValues) {
  HDC dc = CreateCompatibleDC(nullptr);
  // The calls depend on their order: each return value is what the call before it left, and the
  // first of each kind shows a new context's default.
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
  EXPECT_EQ(SetBkColor(dc, RGB(7, 8, 9)), RGB(255, 255, 255));
  EXPECT_EQ(SetBkColor(dc, RGB(0, 0, 0)), RGB(7, 8, 9));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  // An unknown mode returns 0 and changes nothing, which is why the OPAQUE call below still gets
  // TRANSPARENT back.
  EXPECT_EQ(SetBkMode(dc, 3), 0);
  EXPECT_EQ(SetBkMode(dc, 0), 0);
  EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
  EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
  EXPECT_EQ(SetBkColor(nullptr, 0), CLR_INVALID);
  EXPECT_EQ(SetBkMode(nullptr, OPAQUE), 0);
  DeleteDC(dc);
  EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID) << "a deleted context";
}

// Every pixel of a coloured drawing is the blend of what lay below and the
// text colour by the coverage of a white-on-black drawing of the same text.
TEST(GdiText, OpaqueFillsTheExtentAndTransparentKeepsTheBackground) {
  HFONT font = MakeFont(20, kPGothic);
  const int w = 160, h = 34, x0 = 5, y0 = 4;
  const uint8_t sentinel = 0x33;
  Canvas white(w, h);
  DrawWhite(white, font, x0, y0);
  int cx = Extent(font, kText);

  for (int mode : {OPAQUE, TRANSPARENT}) {
    SCOPED_TRACE(mode == OPAQUE ? "opaque" : "transparent");
    Canvas c(w, h);
    c.Fill(sentinel);
    SelectObject(c.dc, font);
    SetTextColor(c.dc, RGB(255, 200, 0));
    SetBkColor(c.dc, RGB(0, 0, 255));
    SetBkMode(c.dc, mode);
    ASSERT_TRUE(TextOutA(c.dc, x0, y0, kText.data(), int(kText.size())));
    int errors = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The box is as wide as the measured extent and 20 rows high, the cell of the font made
        // above; its right and bottom edges are exclusive.
        bool inBox = x >= x0 && x < x0 + cx && y >= y0 && y < y0 + 20;
        int below[3] = {sentinel, sentinel, sentinel};  // blue, green, red
        if (mode == OPAQUE && inBox) below[0] = 255, below[1] = 0, below[2] = 0;
        int text[3] = {0, 200, 255};
        int cov = white.At(x, y)[0];
        for (int k = 0; k < 3; ++k) {
          // Adding 127 rounds to the nearest value. Over 51 (the sentinel) with text 255 and
          // coverage 128: (51 * 127 + 255 * 128 + 127) / 255 = 153. Coverage 0 gives back the
          // background and 255 the text colour exactly.
          int want = (below[k] * (255 - cov) + text[k] * cov + 127) / 255;
          errors += c.At(x, y)[k] != want;
        }
      }
    EXPECT_EQ(errors, 0);
  }
  DeleteObject(font);
}

TEST(GdiText, EveryDibFormatGetsTheSameCoverage) {
  SmoothingScope smoothing(true);
  HFONT font = MakeFont(18, kGothic);
  const int w = 150, h = 24;
  Canvas reference(w, h);
  DrawWhite(reference, font, 1, 2);
  static const uint32_t k888[3] = {0xFF0000, 0xFF00, 0xFF};
  static const uint32_t k565[3] = {0xF800, 0x7E0, 0x1F};
  static const uint32_t k555[3] = {0x7C00, 0x3E0, 0x1F};
  struct Case {
    const char* name;
    int bpp;
    const uint32_t* masks;  // null: BI_RGB
    bool topDown;
    uint32_t fill;     // pixel value before drawing: black with the unused bits set
    int widths[3];     // red, green, blue bits
    int shifts[3];
  } cases[] = {
      {"32 bits, bit fields 888", 32, k888, true, 0xFF000000u, {8, 8, 8}, {16, 8, 0}},
      {"32 bits, BI_RGB", 32, nullptr, true, 0xFF000000u, {8, 8, 8}, {16, 8, 0}},
      {"16 bits, bit fields 565", 16, k565, true, 0, {5, 6, 5}, {11, 5, 0}},
      {"16 bits, bit fields 555", 16, k555, true, 0x8000, {5, 5, 5}, {10, 5, 0}},
      {"16 bits, BI_RGB", 16, nullptr, true, 0x8000, {5, 5, 5}, {10, 5, 0}},
      {"24 bits, bottom-up", 24, nullptr, false, 0, {8, 8, 8}, {16, 8, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas c(w, h, k.bpp, k.masks, k.topDown);
    // Writes the fill low byte first, so 0x8000 is stored as 0x00, 0x80.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int i = 0; i < k.bpp / 8; ++i) c.At(x, y)[i] = uint8_t(k.fill >> (8 * i));
    DrawWhite(c, font, 1, 2);
    int errors = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int cov = reference.At(x, y)[0];
        // A pixel without coverage must keep its unused bits, while a touched one is expected with
        // them zero, even where the coverage is too small to show in the format.
        uint32_t want = k.fill;
        if (cov) {
          want = 0;
          // Coverage loses its low bits to fit each channel: 200 in 565 becomes 25, 50 and 25,
          // which pack to 0xCE59.
          for (int i = 0; i < 3; ++i) want |= uint32_t(cov >> (8 - k.widths[i])) << k.shifts[i];
        }
        // Pixel takes rows in memory order, so in the bottom-up bitmap picture row 2 of 24 is
        // found at row 21.
        int row = k.topDown ? y : h - 1 - y;
        errors += c.Pixel(x, row) != want;
      }
    EXPECT_EQ(errors, 0);
  }
  DeleteObject(font);
}

TEST(GdiText, DrawingIsClippedToTheBitmap) {
  HFONT font = MakeFont(24, kPMincho);
  const int W = 200, H = 60, x0 = 20, y0 = 18;
  Canvas big(W, H);
  DrawWhite(big, font, x0, y0);
  struct Window {
    // Each window must lie within the big canvas, as its pixels are looked up there. The first
    // puts the text origin at (-10, -4), cutting the left and top; the second cuts the right and
    // bottom.
    int left, top, width, height;
  } windows[] = {{30, 22, 40, 10}, {0, 0, 25, 25}, {150, 30, 50, 30}, {x0 + 3, y0 + 5, 1, 1}};
  for (const Window& win : windows) {
    SCOPED_TRACE(std::to_string(win.left) + "," + std::to_string(win.top));
    Canvas small(win.width, win.height);
    DrawWhite(small, font, x0 - win.left, y0 - win.top);
    int errors = 0;
    for (int y = 0; y < win.height; ++y)
      for (int x = 0; x < win.width; ++x)
        for (int k = 0; k < 3; ++k) errors += small.At(x, y)[k] != big.At(win.left + x, win.top + y)[k];
    EXPECT_EQ(errors, 0);
  }
  DeleteObject(font);
}

TEST(GdiText, ContextsWithoutPixelsDrawNothingAndSucceed) {
  HFONT font = MakeFont(16, kGothic);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(nullptr);
  for (HDC dc : {screen, memory}) {
    SelectObject(dc, font);
    // The count is in bytes: 2 for this one double-byte character. A count of zero succeeds, a
    // negative one fails.
    EXPECT_TRUE(TextOutA(dc, 0, 0, "あ", 2));
    EXPECT_TRUE(TextOutA(dc, 0, 0, "", 0));
    EXPECT_FALSE(TextOutA(dc, 0, 0, "a", -1));
  }
  EXPECT_FALSE(TextOutA(nullptr, 0, 0, "a", 1));
  ReleaseDC(nullptr, screen);
  DeleteDC(memory);
  DeleteObject(font);
}

}  // namespace
