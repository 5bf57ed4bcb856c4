// Helpers of the GDI tests: DIB sections to draw into, and a plain model of
// the text rules written straight on FreeType, apart from the layer's code.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_test_hooks.h"
#include "platform/win32/window.h"

// The Shift-JIS face names the engine uses.
inline const char* const kGothic = "ＭＳ ゴシック";
inline const char* const kPGothic = "ＭＳ Ｐゴシック";
inline const char* const kMincho = "ＭＳ 明朝";
inline const char* const kPMincho = "ＭＳ Ｐ明朝";

inline HFONT MakeFont(int height, const char* face, int width = 0, int weight = FW_DONTCARE,
                      bool italic = false, int quality = ANTIALIASED_QUALITY) {
  return CreateFontA(height, width, 0, 0, weight, italic, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, quality, 0, face);
}

// A DIB section selected into its own memory context; freed with the object.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  uint8_t* bits = nullptr;
  int width = 0, height = 0, bitCount = 0, pitch = 0;

  // masks: red, green, blue for BI_BITFIELDS; null for BI_RGB.
  Canvas(int w, int h, int bpp = 24, const uint32_t* masks = nullptr, bool topDown = true)
      : width(w), height(h), bitCount(bpp) {
    struct {
      BITMAPINFOHEADER header;
      uint32_t masks[3];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = w;
    info.header.biHeight = topDown ? -h : h;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(bpp);
    info.header.biCompression = masks ? BI_BITFIELDS : BI_RGB;
    if (masks) memcpy(info.masks, masks, sizeof info.masks);
    void* p = nullptr;
    HDC screen = GetDC(nullptr);
    bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
    ReleaseDC(nullptr, screen);
    bits = static_cast<uint8_t*>(p);
    pitch = (w * bpp + 31) / 32 * 4;
    dc = CreateCompatibleDC(nullptr);
    previous = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  uint8_t* At(int x, int y) { return bits + size_t(y) * pitch + size_t(x) * (bitCount / 8); }
  uint32_t Pixel(int x, int y) {
    uint32_t v = 0;
    uint8_t* p = At(x, y);
    for (int i = bitCount / 8 - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
  }
  void Fill(uint8_t byte) { memset(bits, byte, size_t(pitch) * height); }
};

// The face's numbers as FreeType reads them.
struct FaceModel {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int upem = 0, winAscent = 0, winDescent = 0;

  explicit FaceModel(HFONT font) {
    std::string path;
    int index = 0;
    EXPECT_TRUE(gdi::test::FontFile(font, &path, &index));
    FT_Init_FreeType(&library);
    if (FT_New_Face(library, path.c_str(), index, &face)) face = nullptr;
    if (!face) return;
    upem = face->units_per_EM;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    winAscent = os2->usWinAscent;
    winDescent = os2->usWinDescent;
  }
  ~FaceModel() {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  FaceModel(const FaceModel&) = delete;
  FaceModel& operator=(const FaceModel&) = delete;

  std::string Family() const { return face ? face->family_name : ""; }
  // The em for a cell height: the cell spans winAscent + winDescent.
  int Em(int cell) const { return int(std::floor(double(cell) * upem / (winAscent + winDescent))); }
  int Ascent(int cell) const {
    return int(std::floor((cell + double(winAscent - winDescent) * Em(cell) / upem) / 2 + 0.5));
  }
  // Unhinted advance of each character at that em, rounded to whole pixels.
  int Advance(uint32_t codePoint, int emX, int emY) {
    FT_Set_Pixel_Sizes(face, FT_UInt(emX), FT_UInt(emY));
    FT_Load_Char(face, codePoint, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    return int(std::floor(face->glyph->linearHoriAdvance / 65536.0 + 0.5));
  }
};

// White text's coverage as the layer's rules give it, rendered straight with
// FreeType: cell top at y, baseline Ascent(cell) below, whole-pixel pens
// advanced by Advance, each glyph composited over the last.
inline std::vector<uint8_t> ModelCoverage(FaceModel& m, int cell, const std::vector<uint32_t>& codePoints,
                                          bool binary, int width, int height, int x, int y) {
  std::vector<uint8_t> out(size_t(width) * height, 0);
  int em = m.Em(cell);
  int pen = x, baseline = y + m.Ascent(cell);
  for (uint32_t cp : codePoints) {
    int advance = m.Advance(cp, em, em);
    FT_Set_Pixel_Sizes(m.face, FT_UInt(em), FT_UInt(em));
    FT_Load_Char(m.face, cp, FT_LOAD_NO_BITMAP | (binary ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL));
    FT_Render_Glyph(m.face->glyph, binary ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
    const FT_Bitmap& b = m.face->glyph->bitmap;
    for (int gy = 0; gy < int(b.rows); ++gy)
      for (int gx = 0; gx < int(b.width); ++gx) {
        const uint8_t* row = b.buffer + gy * b.pitch;
        int c = binary ? ((row[gx / 8] << (gx % 8)) & 0x80 ? 255 : 0) : row[gx];
        int px = pen + m.face->glyph->bitmap_left + gx, py = baseline - m.face->glyph->bitmap_top + gy;
        if (c == 0 || px < 0 || py < 0 || px >= width || py >= height) continue;
        uint8_t& o = out[size_t(py) * width + px];
        o = uint8_t((o * (255 - c) + 255 * c + 127) / 255);
      }
    pen += advance;
  }
  return out;
}

inline void SetSmoothing(bool on) { SystemParametersInfoA(SPI_SETFONTSMOOTHING, on, nullptr, 0); }

// Keeps font smoothing as a test found it.
struct SmoothingScope {
  BOOL saved = TRUE;
  explicit SmoothingScope(bool on) {
    SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &saved, 0);
    SetSmoothing(on);
  }
  ~SmoothingScope() { SetSmoothing(saved); }
};
