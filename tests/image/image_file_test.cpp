// CImageFile and CBmpImage: fixture BMPs of 8, 24 and 32 bits with 40- and
// 108-byte headers, with and without ".alp", decode to the expected rows and
// plane; short files read as zeros; hostile headers are refused.
#include "image/image_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/bmp_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// The decoded pixel (x, y), y counted from the top, as 0x00RRGGBB.
uint32_t Decoded(IImageFile& f, int x, int y) {
  const SIZE size = f.GetSize();
  const int bytes = f.GetBitsPerPixel() / 8;
  // Rows lie bottom first, so y is turned over: with a height of 3, y = 0 reads stored row 2. The
  // pitch, not width times bytes, steps between rows because rows carry padding.
  const BYTE* p = f.GetBits() + size_t(size.cy - 1 - y) * size_t(f.GetPitch()) + size_t(x) * size_t(bytes);
  // Bytes are blue, green, red in memory. A 32-bit pixel's fourth byte is left out, so one
  // expected value serves both depths.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// Gives each test its own current folder. m_Dir is a member and so exists before SetUp runs, which
// puts "pic" inside that folder.
class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories("pic"); }
  void Write(const std::string& hostPath, const BmpFixture& bmp) { WriteFileBytes(hostPath, bmp.Bytes()); }
  TempCurrentDir m_Dir;
};

// Builds a fixture whose pixels run top row first, so (x, y) is pixels[y * w + x]. With 8 bits the
// pixels are palette indices, otherwise colours: pixel 0 is 0x010203 ^ 0x405060 = 0x415263.
BmpFixture Picture(int w, int h, int bits, uint32_t headerSize) {
  BmpFixture b;
  b.width = w;
  b.height = h;
  b.bits = bits;
  b.headerSize = headerSize;
  for (int i = 0; i < w * h; ++i)
    b.pixels.push_back(bits == 8 ? uint32_t(i * 7 % 256) : 0x010203u * uint32_t(i + 1) ^ 0x405060u);
  // Entry i has red i, green 255 - i and blue 3i modulo 256. Entry 0 is therefore 0x00FF00 and not
  // black, which lets the tests tell "index 0 looked up" from "bytes left at zero".
  if (bits == 8)
    for (int i = 0; i < 256; ++i)
      b.palette.push_back(uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 3 % 256));
  return b;
}

TEST_F(ImageFiles, DepthsAndHeadersDecodeToTheirPixelsBottomRowFirst) {
  struct Case {
    const char* name;
    int w, h, bits;
    uint32_t headerSize;
    uint32_t compression;
    // Rounded up to four bytes, and for 8-bit files counted after expansion to three bytes a
    // pixel: 5 pixels give 15, so 16; 7 pixels of 24 bits give 21, so 24.
    int pitch;  // of the decoded rows
  } cases[] = {
      {"8 bits, 40-byte header", 2, 2, 8, 40, 0, 8}, {"8 bits, 108-byte header", 5, 3, 8, 108, 0, 16},
      {"24 bits 3 x 1", 3, 1, 24, 40, 0, 12},        {"24 bits, 108-byte header", 7, 4, 24, 108, 0, 24},
      {"32 bits 3 x 1", 3, 1, 32, 40, 0, 12},        {"32 bits bit fields, 108-byte header", 6, 5, 32, 108, 3, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFixture b = Picture(c.w, c.h, c.bits, c.headerSize);
    b.compression = c.compression;
    b.dataOffsetField = 9999;  // never read: rows follow the headers (and palette)
    Write("pic/bg01.bmp", b);
    CImageFile f;
    // The file on disk is "pic/bg01.bmp"; opening it with a backslash and capitals checks that the
    // lookup ignores both differences, while GetFileName below must return the name as it was
    // passed.
    ASSERT_TRUE(f.Open("pic\\BG01.BMP"));
    EXPECT_TRUE(f.IsLoaded());
    // Palette pictures come out as 24-bit colours, so callers see no 8-bit depth.
    EXPECT_EQ(f.GetBitsPerPixel(), c.bits == 8 ? 24 : c.bits);
    EXPECT_EQ(f.GetSize().cx, c.w);
    EXPECT_EQ(f.GetSize().cy, c.h);
    EXPECT_EQ(f.GetPitch(), c.pitch);
    EXPECT_EQ(f.GetAlphaBits(), nullptr);
    EXPECT_EQ(f.GetAlphaPitch(), 0);
    EXPECT_EQ(f.GetFileName(), "pic\\BG01.BMP");
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        uint32_t want = b.pixels[size_t(y * c.w + x)];
        if (c.bits == 8) want = b.palette[want];
        EXPECT_EQ(Decoded(f, x, y), want) << x << "," << y;
      }
    if (c.bits == 8) {
      // The spare bytes of the expanded rows are zero, not left over.
      for (int y = 0; y < c.h; ++y)
        for (int i = 3 * c.w; i < c.pitch; ++i) EXPECT_EQ(f.GetBits()[y * c.pitch + i], 0) << y << " " << i;
    }
  }
}

TEST_F(ImageFiles, TheExtensionPicksTheDecoderInAnyCase) {
  Write("pic/bg01.bmp", Picture(2, 2, 24, 40));
  std::filesystem::copy_file("pic/bg01.bmp", "pic/bg01.png");
  CImageFile f;
  EXPECT_TRUE(f.Open("pic/Bg01.bMp"));
  // The .png is a byte copy of a BMP that opens, so its extension is what gets it refused. The
  // same object held a picture from the line before, and the checks below require the failed open
  // to drop it.
  EXPECT_FALSE(f.Open("pic\\bg01.png"));
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_EQ(f.GetBits(), nullptr);
  EXPECT_EQ(f.GetFileName(), "");
  EXPECT_FALSE(f.Open("pic\\missing.bmp"));
  EXPECT_EQ(f.GetSize().cx, 0);
}

TEST_F(ImageFiles, AnAlphaPlaneBesideTheFileIsReadTopRowFirst) {
  // Slashes become backslashes, a doubled slash collapses to one, and the extension is replaced.
  EXPECT_EQ(CBmpImage::AlphaPlanePath("a/b//c.bmp"), "a\\b\\c.alp");
  EXPECT_EQ(CBmpImage::AlphaPlanePath("pic\\bg01.bmp"), "pic\\bg01.alp");
  EXPECT_EQ(CBmpImage::AlphaPlanePath("bg01.bmp"), "bg01.alp");

  Write("pic/bg01.bmp", Picture(3, 2, 24, 40));
  struct Case {
    const char* name;
    // A 3 x 2 picture needs 3 * 2 = 6 plane bytes; the sizes sit on, above and below that.
    size_t bytes;
    bool plane;
  } cases[] = {{"exact", 6, true}, {"longer", 9, true}, {"shorter", 5, false}, {"empty", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> alp;
    // The bytes are distinct, so a swapped row shows. Past i = 6 (250) the value wraps: i = 7
    // gives 290 - 256 = 34.
    for (size_t i = 0; i < c.bytes; ++i) alp.push_back(uint8_t(10 + 40 * i));
    WriteFileBytes("pic/bg01.alp", alp);
    CImageFile f;
    ASSERT_TRUE(f.Open("pic\\bg01.bmp"));
    // A plane that is too short is dropped whole, not padded with zeros as pixel rows are, and the
    // picture itself still opens.
    if (!c.plane) {
      EXPECT_EQ(f.GetAlphaBits(), nullptr);
      EXPECT_EQ(f.GetAlphaPitch(), 0);
      continue;
    }
    ASSERT_NE(f.GetAlphaBits(), nullptr);
    // Plane rows are packed without padding: 3 bytes, not 4.
    EXPECT_EQ(f.GetAlphaPitch(), 3);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(f.GetAlphaBits()[i], alp[i]) << i;
  }
  // Without an ".alp" file the plane of an earlier open is gone.
  std::filesystem::remove("pic/bg01.alp");
  CImageFile f;
  ASSERT_TRUE(f.Open("pic/bg01.bmp"));
  EXPECT_EQ(f.GetAlphaBits(), nullptr);
}

TEST_F(ImageFiles, FilesEndingEarlyReadTheMissingBytesAsZero) {
  for (int bits : {8, 24, 32}) {
    SCOPED_TRACE(bits);
    BmpFixture b = Picture(4, 3, bits, 40);
    std::vector<uint8_t> bytes = b.Bytes();
    // This is the pitch of the rows in the file, before any palette expansion: 4, 12 and 16 bytes
    // for 8, 24 and 32 bits.
    const size_t pitch = size_t((4 * bits / 8 + 3) & ~3);
    // Keep the bottom row and half of the next; the top row is missing.
    bytes.resize(bytes.size() - pitch - pitch / 2);
    WriteFileBytes("pic/cut.bmp", bytes);
    CImageFile f;
    ASSERT_TRUE(f.Open("pic\\cut.bmp"));
    for (int x = 0; x < 4; ++x) {
      // The fixture lists the top row first, so the bottom row of a 4 x 3 picture starts at index
      // 2 * 4 = 8.
      uint32_t bottom = b.pixels[size_t(8 + x)];
      if (bits == 8) bottom = b.palette[bottom];
      EXPECT_EQ(Decoded(f, x, 2), bottom) << x;
      // An index 0 reads palette entry 0.
      EXPECT_EQ(Decoded(f, x, 0), bits == 8 ? b.palette[0] : 0u) << x;
    }
  }
}

TEST_F(ImageFiles, AFileWithoutOneWholeRowIsRefusedAndLogged) {
  struct Case {
    const char* name;
    BmpFixture bmp;
    size_t keep;  // bytes of the file kept
    bool opens;
    int32_t declaredSide = 0;  // written over width and height when not 0
  };
  BmpFixture shortPalette = Picture(4, 3, 8, 40);
  // With 16 colours the palette takes 16 * 4 = 64 bytes instead of 1024, so the rows start
  // earlier. The indices are rewritten below to stay under 16.
  shortPalette.colorsUsed = 16;
  for (size_t i = 0; i < shortPalette.pixels.size(); ++i) shortPalette.pixels[i] = uint32_t(i * 5 % 16);
  // The kept sizes add up from the parts: 14 + 40 = 54 or 14 + 108 = 122 bytes of headers, then
  // the palette, then one row of 12 bytes (24 bits) or 4 bytes (8 bits). One whole row is the
  // least that opens.
  const Case cases[] = {
      {"16384 x 16384 x 32 headers only", Picture(1, 1, 32, 40), 54, false, 16384},
      {"24 bits, headers only", Picture(4, 3, 24, 40), 54, false},
      {"24 bits, a byte short of a row", Picture(4, 3, 24, 40), 54 + 11, false},
      {"24 bits, one whole row", Picture(4, 3, 24, 40), 54 + 12, true},
      {"32 bits, 108-byte header, headers only", Picture(4, 3, 32, 108), 122, false},
      {"8 bits, cut inside the palette", Picture(4, 3, 8, 40), 54 + 16, false},
      {"8 bits, the palette and no row", Picture(4, 3, 8, 40), 54 + 1024, false},
      {"8 bits, one whole row", Picture(4, 3, 8, 40), 54 + 1024 + 4, true},
      {"8 bits, 16 colours and no row", shortPalette, 54 + 64, false},
      {"8 bits, 16 colours and one row", shortPalette, 54 + 64 + 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = c.bmp.Bytes();
    bytes.resize(c.keep);
    // Width sits at offset 18 and height at 22, both little-endian: 16384 is 0x4000, stored as 00
    // 40 00 00. The 54 bytes then declare 1 GiB of 32-bit pixels.
    if (c.declaredSide)
      for (int i = 0; i < 4; ++i) bytes[size_t(18 + i)] = bytes[size_t(22 + i)] = uint8_t(c.declaredSide >> (8 * i));
    WriteFileBytes("pic/cut.bmp", bytes);
    LogCapture log;
    CImageFile f;
    EXPECT_EQ(f.Open("pic\\cut.bmp"), c.opens);
    EXPECT_EQ(f.IsLoaded(), c.opens);
    // A refusal logs exactly one line and a picture that opens with missing rows logs none.
    EXPECT_EQ(log.Count(), c.opens ? 0u : 1u);
    if (!f.IsLoaded()) continue;
    // The bottom row is there, the rows above read as zero.
    const BmpFixture& b = c.bmp;
    for (int x = 0; x < 4; ++x) {
      uint32_t bottom = b.pixels[size_t(8 + x)];
      if (b.bits == 8) bottom = b.palette[bottom];
      EXPECT_EQ(Decoded(f, x, 2), bottom) << x;
      EXPECT_EQ(Decoded(f, x, 0), b.bits == 8 ? b.palette[0] : 0u) << x;
    }
  }
}

TEST_F(ImageFiles, An8BitPaletteHasTheEntriesColoursUsedSays) {
  struct Case {
    int colorsUsed;  // the field; -1 writes 256
    // A field of 0 means the full 256, and 300 is capped at 256.
    int entries;     // palette entries the file holds and the reader takes
  } cases[] = {{-1, 256}, {0, 256}, {1, 1}, {2, 2}, {16, 16}, {255, 255}, {256, 256}, {300, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colorsUsed);
    BmpFixture b = Picture(5, 3, 8, 40);
    b.colorsUsed = c.colorsUsed;
    // Indices up to one past the palette: that one reads black.
    for (size_t i = 0; i < b.pixels.size(); ++i) b.pixels[i] = uint32_t(i * 7 % std::min(c.entries + 1, 256));
    b.dataOffsetField = 9999;  // never read
    Write("pic/pal.bmp", b);
    CImageFile f;
    ASSERT_TRUE(f.Open("pic\\pal.bmp"));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const uint32_t index = b.pixels[size_t(y * 5 + x)];
        // With 16 entries the indices are 7i modulo 17, so pixel 12 has 84 % 17 = 16, one past the
        // last entry, and must read 0.
        EXPECT_EQ(Decoded(f, x, y), int(index) < c.entries ? b.palette[index] : 0u) << x << "," << y;
      }
  }
}

TEST_F(ImageFiles, HostileHeadersAreRefusedAndLeaveTheDecoderEmpty) {
  struct Case {
    const char* name;
    // Edits the finished file bytes, not the fixture, so a header can contradict the data behind
    // it. Offsets used: 14 header size, 18 width, 22 height, 28 bits per pixel, 30 compression.
    void (*edit)(BmpFixture&, std::vector<uint8_t>&);
  } cases[] = {
      {"not BM", [](BmpFixture&, std::vector<uint8_t>& d) { d[1] = 'X'; }},
      {"16 bits", [](BmpFixture&, std::vector<uint8_t>& d) { d[28] = 16; }},
      {"4 bits", [](BmpFixture&, std::vector<uint8_t>& d) { d[28] = 4; }},
      {"1 bit", [](BmpFixture&, std::vector<uint8_t>& d) { d[28] = 1; }},
      {"width 0", [](BmpFixture&, std::vector<uint8_t>& d) { d[18] = d[19] = d[20] = d[21] = 0; }},
      {"negative width", [](BmpFixture&, std::vector<uint8_t>& d) { d[21] = 0x80; }},
      {"height 0", [](BmpFixture&, std::vector<uint8_t>& d) { d[22] = d[23] = d[24] = d[25] = 0; }},
      {"top-down (negative height)",
       [](BmpFixture&, std::vector<uint8_t>& d) { d[22] = d[23] = d[24] = d[25] = 0xFF; }},
      {"width over 16384",
       [](BmpFixture&, std::vector<uint8_t>& d) {
         // 0x4001 is 16385, one more than the largest side accepted.
         d[18] = 0x01;
         d[19] = 0x40;
         d[20] = 0;
       }},
      {"height over 16384",
       [](BmpFixture&, std::vector<uint8_t>& d) {
         d[22] = 0x01;
         d[23] = 0x40;
         d[24] = 0;
       }},
      {"pitch x height past 32 bits",
       [](BmpFixture&, std::vector<uint8_t>& d) {
         // Pitch 3 * 2^30 times height 65536 has zero in its low 32 bits, so a size computed in 32
         // bits would look tiny.
         d[18] = 0;
         d[19] = 0;
         d[20] = 0x00;
         d[21] = 0x40;  // width 2^30
         d[22] = 0;
         d[23] = 0;
         d[24] = 0x01;
         d[25] = 0;
       }},
      {"run-length 8", [](BmpFixture&, std::vector<uint8_t>& d) { d[30] = 1; }},
      {"run-length 4", [](BmpFixture&, std::vector<uint8_t>& d) { d[30] = 2; }},
      {"JPEG", [](BmpFixture&, std::vector<uint8_t>& d) { d[30] = 4; }},
      {"bit fields in a 40-byte header", [](BmpFixture&, std::vector<uint8_t>& d) { d[30] = 3; }},
      {"header size 12", [](BmpFixture&, std::vector<uint8_t>& d) { d[14] = 12; }},
      {"cut inside the header", [](BmpFixture&, std::vector<uint8_t>& d) { d.resize(40); }},
      {"empty file", [](BmpFixture&, std::vector<uint8_t>& d) { d.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a picture with ordinary headers each time, so the single edit is what causes the
    // refusal.
    BmpFixture b = Picture(4, 4, 24, 40);
    std::vector<uint8_t> bytes = b.Bytes();
    c.edit(b, bytes);
    WriteFileBytes("pic/bad.bmp", bytes);
    // The plane is long enough for 4 x 4 pixels, so a null GetAlphaBits below comes from the
    // refused picture and not from a short plane.
    WriteFileBytes("pic/bad.alp", std::vector<uint8_t>(64, 0x80));
    CBmpImage f;
    EXPECT_FALSE(f.Open("pic\\bad.bmp"));
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(f.GetBits(), nullptr);
    EXPECT_EQ(f.GetAlphaBits(), nullptr);
    EXPECT_EQ(f.GetSize().cx, 0);
    EXPECT_EQ(f.GetBitsPerPixel(), 0);
    EXPECT_EQ(f.GetFileName(), "");
  }
  // Bit fields other than 8-8-8 in a 32-bit file with a 108-byte header,
  // and bit fields in a 24-bit file, are refused too.
  BmpFixture swapped = Picture(2, 2, 32, 108);
  swapped.compression = 3;
  // Red and blue trade places here; the other fixture keeps its masks and is refused for its
  // 24-bit depth.
  swapped.masks[0] = 0x000000FF;
  swapped.masks[2] = 0x00FF0000;
  BmpFixture wide = Picture(2, 2, 24, 108);
  wide.compression = 3;
  for (const BmpFixture* b : {&swapped, &wide}) {
    Write("pic/fields.bmp", *b);
    CBmpImage f;
    EXPECT_FALSE(f.Open("pic\\fields.bmp"));
  }
  // The largest side is read.
  BmpFixture tall = Picture(1, 16384, 24, 40);
  // Counterpart of the 16385 cases above: a side of exactly 16384 must open.
  Write("pic/tall.bmp", tall);
  CBmpImage f;
  EXPECT_TRUE(f.Open("pic\\tall.bmp"));
}

TEST_F(ImageFiles, DrawToDCDrawsTheRowsTopDown) {
  BmpFixture b = Picture(3, 2, 24, 40);
  Write("pic/dc.bmp", b);
  CImageFile f;
  ASSERT_TRUE(f.Open("pic\\dc.bmp"));
  BITMAPINFO bmi{};
  // The negative height makes the section top-down, so px[i] follows the same order as the
  // fixture's pixels.
  bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, dib);
  // With every position and size argument 0, the whole picture is expected at the top left corner.
  EXPECT_TRUE(f.DrawToDC(dc, 0, 0, 0, 0, 0, 0));
  const uint32_t* px = static_cast<const uint32_t*>(bits);
  // The section's high byte carries no colour and is masked off.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(px[i] & 0xFFFFFF, b.pixels[size_t(i)]) << i;
  // The context goes first because GDI does not delete a bitmap that is still selected into one.
  DeleteDC(dc);
  DeleteObject(dib);
  CImageFile empty;
  EXPECT_FALSE(empty.DrawToDC(dc, 0, 0, 0, 0, 0, 0));
}

}  // namespace
