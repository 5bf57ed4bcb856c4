// A sheet of Japanese lines drawn into a DIB section and written as PNG for a
// developer to look at (GDI_TEXT_PNG names the file; otherwise a temporary
// folder takes it). The test checks that each line inks its own cell only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/raster/png_writer.h"
#include "platform_gdi/gdi_fixture.h"
#include "support/temp_dir.h"

namespace {

// Draws each table line into one 32-bit canvas, stacked from top to bottom, and counts the pixels
// that differ from the backdrop. Each line must ink its cell and leave the gap below untouched,
// which is checked before the next line is drawn. The sheet is written as PNG at the end, so a
// failed ASSERT on the way leaves no picture.
TEST(GdiPicture, JapaneseLinesInEveryFaceAndMode) {
  struct Line {
    const char* face;
    int cell, width, weight;
    bool italic;
    int quality;
    bool smoothing;
    COLORREF text;
    int mode;
    std::string s;
  } lines[] = {
      {kGothic, 24, 0, 0, false, ANTIALIASED_QUALITY, true, RGB(255, 255, 255), TRANSPARENT,
       "ゲームを終了します。よろしいですか？"},
      {kPGothic, 24, 0, 0, false, ANTIALIASED_QUALITY, true, RGB(255, 255, 255), TRANSPARENT,
       "吾輩は猫である。名前はまだ無い。ABC abc 123"},
      {kMincho, 24, 0, 0, false, ANTIALIASED_QUALITY, true, RGB(255, 255, 255), TRANSPARENT,
       "「どこで生れたかとんと見当がつかぬ。」"},
      {kPMincho, 24, 0, 0, false, ANTIALIASED_QUALITY, true, RGB(255, 255, 255), TRANSPARENT,
       "何でも薄暗いじめじめした所で――ニャーニャー泣いていた"},
      {kGothic, 20, 0, FW_BOLD, false, ANTIALIASED_QUALITY, true, RGB(255, 220, 120), TRANSPARENT,
       "太字のゴシック体　Bold"},
      {kMincho, 20, 0, 0, true, ANTIALIASED_QUALITY, true, RGB(160, 220, 255), TRANSPARENT,
       "斜体の明朝体　Italic"},
      {kGothic, 16, 0, 0, false, NONANTIALIASED_QUALITY, true, RGB(255, 255, 255), TRANSPARENT,
       "二値の文字（アンチエイリアスなし）ｱｲｳｴｵ"},
      {kPGothic, 16, 0, 0, false, ANTIALIASED_QUALITY, false, RGB(255, 255, 255), TRANSPARENT,
       "スムージングを切った文字"},
      {kPGothic, 20, 0, 0, false, ANTIALIASED_QUALITY, true, RGB(255, 255, 0), OPAQUE,
       "不透明な背景：黄色の文字、青の背景"},
      {kGothic, 24, 6, 0, false, ANTIALIASED_QUALITY, true, RGB(255, 255, 255), TRANSPARENT,
       "幅を指定した文字 width 6"},
  };
  const int width = 720, gap = 6;
  // One gap above the first line and one below each: ten cells of 212 pixels in total plus 11 gaps
  // of 6 give 278 rows.
  int height = gap;
  for (const Line& l : lines) height += l.cell + gap;
  // Red sits in the high colour byte, so the backdrop 0x00203048 is red 0x20, green 0x30, blue
  // 0x48. A COLORREF has red in its low byte instead.
  static const uint32_t k888[3] = {0xFF0000, 0xFF00, 0xFF};
  Canvas c(width, height, 32, k888);
  const uint32_t backdrop = 0x00203048;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) *reinterpret_cast<uint32_t*>(c.At(x, y)) = backdrop;

  int y = gap;
  for (const Line& l : lines) {
    SCOPED_TRACE(l.s);
    // Restored at the end of each pass, so the line with smoothing off does not affect the ones
    // after it.
    SmoothingScope smoothing(l.smoothing);
    HFONT font = MakeFont(l.cell, l.face, l.width, l.weight, l.italic, l.quality);
    HGDIOBJ old = SelectObject(c.dc, font);
    SetTextColor(c.dc, l.text);
    // Set for each line, but it shows only where the mode is OPAQUE.
    SetBkColor(c.dc, RGB(0, 0, 160));
    SetBkMode(c.dc, l.mode);
    ASSERT_TRUE(TextOutA(c.dc, 8, y, l.s.data(), int(l.s.size())));
    SIZE size{};
    GetTextExtentPoint32A(c.dc, l.s.data(), int(l.s.size()), &size);
    // Text starts at x = 8, so staying under 704 leaves the same margin on the right.
    EXPECT_LT(size.cx, width - 16);
    SelectObject(c.dc, old);
    DeleteObject(font);
    int changed = 0;
    for (int row = y; row < y + l.cell; ++row)
      for (int x = 0; x < width; ++x) changed += *reinterpret_cast<uint32_t*>(c.At(x, row)) != backdrop;
    // For a 24-pixel cell this asks for more than 480 changed pixels out of 17280.
    EXPECT_GT(changed, l.cell * 20) << "the line inked its cell";
    y += l.cell;
    for (int row = y; row < y + gap; ++row)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(*reinterpret_cast<uint32_t*>(c.At(x, row)), backdrop) << "gap row " << row << " x " << x;
    y += gap;
  }
  TempDir dir;
  const char* env = std::getenv("GDI_TEXT_PNG");
  // An empty variable counts as unset.
  std::string path = env && *env ? env : dir.Path("gdi_text.png");
  EXPECT_TRUE(raster::WritePng(path, reinterpret_cast<const uint32_t*>(c.bits), width, height, c.pitch, false));
}

}  // namespace
