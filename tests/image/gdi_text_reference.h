// Helpers of the tests of images GDI draws into: a plain decoder of the six
// formats GDI can draw, a DIB section made straight with the layer in one of
// them (the reference), and white text drawn with the layer alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "image/image.h"
#include "platform/gdi/gdi.h"

struct GdiFormat {
  int format;
  int bitsPerPixel;
  DWORD masks[3];  // red, green, blue
  DWORD alphaMask;
};

inline const GdiFormat kGdiFormats[] = {
    {20, 24, {0xFF0000, 0xFF00, 0xFF}, 0},          {21, 32, {0xFF0000, 0xFF00, 0xFF}, 0xFF000000},
    {22, 32, {0xFF0000, 0xFF00, 0xFF}, 0},          {23, 16, {0xF800, 0x7E0, 0x1F}, 0},
    {24, 16, {0x7C00, 0x3E0, 0x1F}, 0},             {25, 16, {0x7C00, 0x3E0, 0x1F}, 0x8000},
};

// A channel widened to eight bits: shifted to the top, low bits zero.
inline uint32_t WidenChannel(uint32_t value, DWORD mask) {
  if (!mask) return 255;
  int shift = 0, width = 0;
  while (!((mask >> shift) & 1)) ++shift;
  while ((mask >> (shift + width)) & 1) ++width;
  return ((value & mask) >> shift) << (8 - width);
}

// The pixel at p as A8R8G8B8 (alpha 255 for formats without it; A1 gives 0 or 255).
inline uint32_t DecodePixel(const GdiFormat& f, const uint8_t* p) {
  uint32_t v = 0;
  for (int i = f.bitsPerPixel / 8 - 1; i >= 0; --i) v = (v << 8) | p[i];
  uint32_t a = 255;
  if (f.alphaMask == 0x8000) a = (v & 0x8000) ? 255 : 0;
  if (f.alphaMask == 0xFF000000) a = v >> 24;
  return a << 24 | WidenChannel(v, f.masks[0]) << 16 | WidenChannel(v, f.masks[1]) << 8 |
         WidenChannel(v, f.masks[2]);
}

// A top-down DIB section in the format, selected into its own memory context.
struct ReferenceSection {
  const GdiFormat& f;
  int width, height, pitch;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  uint8_t* bits = nullptr;

  ReferenceSection(const GdiFormat& format, int w, int h)
      : f(format), width(w), height(h), pitch((w * format.bitsPerPixel / 8 + 3) & ~3) {
    struct {
      BITMAPINFOHEADER header;
      DWORD masks[3];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = w;
    info.header.biHeight = -h;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(f.bitsPerPixel);
    info.header.biCompression = f.bitsPerPixel == 24 ? BI_RGB : BI_BITFIELDS;
    std::memcpy(info.masks, f.masks, sizeof info.masks);
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint8_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    previous = SelectObject(dc, bitmap);
  }
  ~ReferenceSection() {
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  ReferenceSection(const ReferenceSection&) = delete;
  ReferenceSection& operator=(const ReferenceSection&) = delete;

  const uint8_t* At(int x, int y) const { return bits + size_t(y) * pitch + size_t(x) * (f.bitsPerPixel / 8); }
  uint32_t Pixel(int x, int y) const { return DecodePixel(f, At(x, y)); }
  // Every pixel set to the packed value (bytes little-endian).
  void FillPacked(uint32_t value) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) std::memcpy(bits + size_t(y) * pitch + size_t(x) * (f.bitsPerPixel / 8), &value,
                                                  size_t(f.bitsPerPixel / 8));
  }
};

// The packed form of 0xFF204080 (every channel exact in every format): what
// CImage::Fill writes.
inline uint32_t PackedFill(const GdiFormat& f) {
  switch (f.format) {
    case 20: return 0x204080;
    case 21: return 0xFF204080;
    case 22: return 0x204080;
    case 23: return (0x20 >> 3) << 11 | (0x40 >> 2) << 5 | (0x80 >> 3);
    case 24: return (0x20 >> 3) << 10 | (0x40 >> 3) << 5 | (0x80 >> 3);
    default: return 0x8000 | (0x20 >> 3) << 10 | (0x40 >> 3) << 5 | (0x80 >> 3);
  }
}
constexpr uint32_t kFillColour = 0xFF204080u;

// White text, transparent background, drawn with the layer's own calls.
inline void DrawWhiteText(HDC dc, int x, int y, int cell, const std::string& text) {
  HFONT font = CreateFontA(cell, 0, 0, 0, FW_DONTCARE, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, "ＭＳ Ｐゴシック");
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  EXPECT_TRUE(TextOutA(dc, x, y, text.data(), int(text.size())));
  SelectObject(dc, old);
  DeleteObject(font);
}

// Fills the image through its interface, draws the text into it through its
// device context and into a reference section of the same format, and reads
// every pixel back through the image: they must agree, and the ink must sit
// in the top rows (the image's first row is its top row).
inline void ExpectGdiTextReadsBack(CImage& image, const GdiFormat& f) {
  const std::string text = "あ漢字Agー";
  const int cell = 16, w = 90, h = 3 * cell;
  ASSERT_TRUE(image.Fill(kFillColour));
  HDC dc = image.GetDC();
  ASSERT_NE(dc, nullptr);
  DrawWhiteText(dc, 2, 0, cell, text);
  image.ReleaseDC();

  ReferenceSection ref(f, w, h);
  ASSERT_NE(ref.bits, nullptr);
  ref.FillPacked(PackedFill(f));
  DrawWhiteText(ref.dc, 2, 0, cell, text);

  int mismatches = 0, ink = 0, inkBelowCell = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t want = ref.Pixel(x, y);
      mismatches += image.GetPixel(x, y) != want;
      if ((want & 0xFFFFFF) != (kFillColour & 0xFFFFFF)) {
        ++ink;
        inkBelowCell += y > cell;
      }
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(ink, 150);
  EXPECT_EQ(inkBelowCell, 0);
}
