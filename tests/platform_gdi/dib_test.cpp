// DIB sections: the descriptions accepted and refused, their memory, and the
// copy of bottom-up rows into them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform_gdi/gdi_fixture.h"

namespace {

// Places the three colour masks directly after the header, where CreateDIBSection reads them for
// BI_BITFIELDS. The BITMAPINFO it is cast to declares room for just one colour entry.
struct Description {
  BITMAPINFOHEADER header;
  uint32_t masks[3];
};

// A negative height means top-down rows. The masks default to 0, which suits BI_RGB and serves as
// the faulty case for BI_BITFIELDS.
Description Describe(int w, int h, int bpp, DWORD compression, uint32_t r = 0, uint32_t g = 0, uint32_t b = 0) {
  Description d{};
  d.header.biSize = sizeof(BITMAPINFOHEADER);
  d.header.biWidth = w;
  d.header.biHeight = h;
  d.header.biPlanes = 1;
  d.header.biBitCount = WORD(bpp);
  d.header.biCompression = compression;
  d.masks[0] = r;
  d.masks[1] = g;
  d.masks[2] = b;
  return d;
}

HBITMAP Create(const Description& d, void** bits) {
  return CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&d), DIB_RGB_COLORS, bits, nullptr, 0);
}

TEST(GdiDib, TheFormatsTheEngineUsesAreCreatedZeroed) {
  struct Case {
    const char* name;
    Description d;
    // Rows are padded to a multiple of 4 bytes: three pixels of 24 bits take 9 bytes and a pitch
    // of 12, so two rows make 24. Three pixels of 16 bits take 6 bytes and a pitch of 8.
    size_t bytes;  // pitch x rows
  } cases[] = {
      {"24 bits 3 x 2 top-down, pitch 12", Describe(3, -2, 24, BI_RGB), 24},
      {"32 bits 888 masks", Describe(5, -3, 32, BI_BITFIELDS, 0xFF0000, 0xFF00, 0xFF), 60},
      {"16 bits 565 masks 4 x 4, pitch 8", Describe(4, -4, 16, BI_BITFIELDS, 0xF800, 0x7E0, 0x1F), 32},
      {"16 bits 555 masks, odd width", Describe(3, -1, 16, BI_BITFIELDS, 0x7C00, 0x3E0, 0x1F), 8},
      {"16 bits BI_RGB", Describe(7, -2, 16, BI_RGB), 32},
      {"32 bits BI_RGB", Describe(1, -1, 32, BI_RGB), 4},
      {"24 bits bottom-up", Describe(5, 2, 24, BI_RGB), 32},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    void* bits = reinterpret_cast<void*>(1);
    HBITMAP b = Create(c.d, &bits);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(bits, nullptr);
    std::vector<uint8_t> zero(c.bytes, 0);
    EXPECT_EQ(memcmp(bits, zero.data(), c.bytes), 0);
    memset(bits, 0xAB, c.bytes);  // the whole pitch x rows is ours (checked under ASan)
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_FALSE(DeleteObject(b)) << "a stale handle";
  }
}

TEST(GdiDib, OtherDescriptionsAreRefused) {
  struct Case {
    const char* name;
    // Two masks need a look at their bits: 0xF800 and 0xFE0 share bit 11, and 0xF400 leaves bit 11
    // clear between set bits. 0x3FF00000 is ten bits wide. The size case needs 30000 * 30000 * 4
    // bytes, about 3.6 billion, and INT32_MIN has no positive counterpart in an int.
    Description d;
  } cases[] = {
      {"bit fields with zero masks", Describe(4, -4, 32, BI_BITFIELDS, 0, 0, 0)},
      {"bit fields with one zero mask", Describe(4, -4, 16, BI_BITFIELDS, 0xF800, 0, 0x1F)},
      {"overlapping masks", Describe(4, -4, 16, BI_BITFIELDS, 0xF800, 0xFE0, 0x1F)},
      {"mask with a gap", Describe(4, -4, 16, BI_BITFIELDS, 0xF400, 0x7E0, 0x1F)},
      {"mask wider than 8 bits", Describe(4, -4, 32, BI_BITFIELDS, 0x3FF00000, 0xFF00, 0xFF)},
      {"mask beyond 16 bits", Describe(4, -4, 16, BI_BITFIELDS, 0xF8000, 0x7E0, 0x1F)},
      {"bit fields at 24 bits", Describe(4, -4, 24, BI_BITFIELDS, 0xFF0000, 0xFF00, 0xFF)},
      {"8 bits", Describe(4, -4, 8, BI_RGB)},
      {"1 bit", Describe(4, -4, 1, BI_RGB)},
      {"compressed", Describe(4, -4, 24, 1)},
      {"zero width", Describe(0, -4, 24, BI_RGB)},
      {"negative width", Describe(-4, -4, 24, BI_RGB)},
      {"zero height", Describe(4, 0, 24, BI_RGB)},
      {"above 1 GiB", Describe(30000, -30000, 32, BI_RGB)},
      {"largest negative height", Describe(4, INT32_MIN, 24, BI_RGB)},
  };
  // Taken before the refusals and compared at the end, so a refused call that leaves an object
  // behind is noticed.
  size_t live = gdi::test::LiveObjectCount();
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refusal must also clear the caller's pointer, hence the non-null start.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(Create(c.d, &bits), nullptr);
    EXPECT_EQ(bits, nullptr);
  }
  Description planes = Describe(4, -4, 24, BI_RGB);
  planes.header.biPlanes = 2;
  EXPECT_EQ(Create(planes, nullptr), nullptr);
  Description small = Describe(4, -4, 24, BI_RGB);
  small.header.biSize = 12;
  EXPECT_EQ(Create(small, nullptr), nullptr);
  Description ok = Describe(4, -4, 24, BI_RGB);
  // Its address merely stands for a section handle; the value is never set. The same description
  // without a section is valid.
  int mapping;
  EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&ok), DIB_RGB_COLORS, nullptr, &mapping, 0),
            nullptr);
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(gdi::test::LiveObjectCount(), live);
}

// A bottom-up 24-bit picture of w x h whose pixel (x, row from the top) has a
// colour of its own.
struct Picture {
  int w, h, pitch;
  std::vector<uint8_t> rows;
  Picture(int width, int height) : w(width), h(height), pitch((width * 3 + 3) / 4 * 4), rows(size_t(pitch) * height) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Row y from the top is stored at h - 1 - y, and the pitch is rounded up to 4 bytes. The
        // bytes are blue, green and red, so blue tells the column and green the row.
        uint8_t* p = &rows[size_t(h - 1 - y) * pitch + x * 3];
        p[0] = uint8_t(10 + x), p[1] = uint8_t(100 + y), p[2] = 200;
      }
  }
  BITMAPINFO Info() const {
    BITMAPINFO i{};
    i.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    i.bmiHeader.biWidth = w;
    // The positive height declares the rows bottom-up, matching how the constructor stored them.
    i.bmiHeader.biHeight = h;
    i.bmiHeader.biPlanes = 1;
    i.bmiHeader.biBitCount = 24;
    return i;
  }
};

TEST(GdiDib, RowsCopyIntoTheSelectedBitmapAsTheImageDecoderAsks) {
  Picture pic(5, 4);
  BITMAPINFO info = pic.Info();
  struct Case {
    const char* name;
    int xDest, yDest, width, height, xSrc, ySrcTopDown;
  } cases[] = {
      {"whole picture", 0, 0, 5, 4, 0, 0},
      {"a part of it, elsewhere", 2, 1, 2, 2, 1, 1},
      {"clipped at the destination", -1, 5, 5, 4, 0, 0},
      {"clipped at the source", 0, 0, 9, 9, 3, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas dst(6, 7, 32);
    dst.Fill(0xEE);
    // The decoder's call: the source row given top-down becomes the bottom-up
    // index of the rectangle's bottom row.
    int ySrc = pic.h - c.height - c.ySrcTopDown;
    int lines = SetDIBitsToDevice(dst.dc, c.xDest, c.yDest, DWORD(c.width), DWORD(c.height), c.xSrc, ySrc, 0,
                                  UINT(pic.h), pic.rows.data(), &info, DIB_RGB_COLORS);
    // The result counts the scan lines handed in, not the rows that remained after clipping.
    EXPECT_EQ(lines, pic.h);
    for (int y = 0; y < dst.height; ++y)
      for (int x = 0; x < dst.width; ++x) {
        // Maps each destination pixel back to the source. In the second case pixel (3, 2) comes
        // from (2, 2) and must be 0xC8660C; pixels outside either rectangle keep the fill.
        int sx = c.xSrc + x - c.xDest, sy = c.ySrcTopDown + y - c.yDest;
        bool inside = x >= c.xDest && x < c.xDest + c.width && y >= c.yDest && y < c.yDest + c.height &&
                      sx >= 0 && sx < pic.w && sy >= 0 && sy < pic.h;
        uint32_t want = inside ? (200u << 16) | uint32_t(100 + sy) << 8 | uint32_t(10 + sx) : 0xEEEEEEEEu;
        ASSERT_EQ(dst.Pixel(x, y), want) << x << "," << y;
      }
  }
}

TEST(GdiDib, OnlyTheGivenScanLinesAreCopied) {
  Picture pic(3, 6);
  BITMAPINFO info = pic.Info();
  Canvas dst(3, 6, 24);
  // Lines 2 and 3 from the bottom: rows 3 and 2 from the top.
  int lines = SetDIBitsToDevice(dst.dc, 0, 0, 3, 6, 0, 0, 2, 2, &pic.rows[size_t(2) * pic.pitch], &info,
                                DIB_RGB_COLORS);
  EXPECT_EQ(lines, 2);
  for (int y = 0; y < 6; ++y) {
    bool given = y == 2 || y == 3;
    // Compares the green byte, which holds 100 + row; rows that weren't given keep the canvas's
    // initial 0.
    EXPECT_EQ(dst.At(1, y)[1], given ? 100 + y : 0) << y;
  }
  HDC screen = GetDC(nullptr);
  // The screen has no bitmap to copy into, so nothing is copied and the result is 0.
  EXPECT_EQ(SetDIBitsToDevice(screen, 0, 0, 3, 6, 0, 0, 0, 6, pic.rows.data(), &info, DIB_RGB_COLORS), 0);
  ReleaseDC(nullptr, screen);
  BITMAPINFO topDown = info;
  // Top-down source rows are refused with 0, even though the destination is valid.
  topDown.bmiHeader.biHeight = -6;
  EXPECT_EQ(SetDIBitsToDevice(dst.dc, 0, 0, 3, 6, 0, 0, 0, 6, pic.rows.data(), &topDown, DIB_RGB_COLORS), 0);
}

}  // namespace
