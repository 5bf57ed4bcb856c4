// CImage::SaveBitmapFile: byte-exact headers and sizes, bottom-up B, G, R
// rows with zero padding, no alpha, a round trip through the decoder, and
// every failure reported as false.
#include <gtest/gtest.h>

#include <filesystem>

#include "image/image_file.h"
#include "image/soft_image.h"
#include "platform/win32/file_api_test_hooks.h"
#include "support/bmp_fixture.h"
#include "support/byte_writer.h"
#include "support/temp_dir.h"

namespace {

class BmpWriter : public ::testing::Test {
 protected:
  TempCurrentDir m_Dir;
};

TEST_F(BmpWriter, HeadersAndSizesAreByteExact) {
  struct Case {
    int w, h;
    uint32_t rowSize, fileSize;
  } cases[] = {{100, 75, 300, 22554}, {3, 2, 12, 78}, {1, 1, 4, 58}, {4, 3, 12, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    CSoftImage image;
    ASSERT_TRUE(image.Create(c.w, c.h, false, false, 22, 0));
    ASSERT_TRUE(image.Fill(0xFFFFFFFF));
    ASSERT_TRUE(image.SaveBitmapFile("shot.bmp"));
    const std::vector<uint8_t> bytes = ReadFileBytes("shot.bmp");
    ASSERT_EQ(bytes.size(), c.fileSize);
    ByteWriter want;
    want.U16(0x4D42).U32(c.fileSize).U16(0).U16(0).U32(54);
    want.U32(40).I32(c.w).I32(c.h).U16(1).U16(24).U32(0).U32(c.rowSize * uint32_t(c.h)).U32(0).U32(0).U32(0).U32(0);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 54), want.Bytes());
    // Padding bytes are zero.
    for (int y = 0; y < c.h; ++y)
      for (uint32_t i = uint32_t(3 * c.w); i < c.rowSize; ++i) EXPECT_EQ(bytes[54 + y * c.rowSize + i], 0) << y;
  }
}

TEST_F(BmpWriter, RowsAreBottomUpWithoutAlphaAndRoundTrip) {
  for (int format : {21, 22, 23, 20, 26}) {
    SCOPED_TRACE(format);
    CSoftImage image;
    ASSERT_TRUE(image.Create(5, 3, format == 21, false, format, 0));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) image.SetPixel(x, y, uint32_t(x * 0x30) << 16 | uint32_t(y * 0x50) << 8 | 0x80);
    if (format == 21) {
      image.FillRectAlpha(0, RECT{0, 0, 1, 1});  // a fully transparent pixel keeps its colour
      image.SetPixel(4, 2, 0x00FF0000);
      image.SetPixelAlpha(4, 2, 0);
    }
    ASSERT_TRUE(image.SaveBitmapFile("round.bmp"));
    const std::vector<uint8_t> bytes = ReadFileBytes("round.bmp");
    ASSERT_EQ(bytes.size(), 54u + 16 * 3);
    // The first stored row is the picture's bottom row.
    const uint32_t bottomRight = image.GetPixel(4, 2);
    EXPECT_EQ(bytes[54 + 12], bottomRight & 0xFF);
    EXPECT_EQ(bytes[54 + 13], (bottomRight >> 8) & 0xFF);
    EXPECT_EQ(bytes[54 + 14], (bottomRight >> 16) & 0xFF);
    CSoftImage back;
    ASSERT_TRUE(back.LoadFromFile("round.bmp", false, 22, 0));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(back.GetPixel(x, y), 0xFF000000u | (image.GetPixel(x, y) & 0xFFFFFF)) << x << "," << y;
  }
  CSoftImage red;
  ASSERT_TRUE(red.Create(1, 1, false, false, 21, 0));
  ASSERT_TRUE(red.Fill(0x00FF0000));
  ASSERT_TRUE(red.SaveBitmapFile("red.bmp"));
  const std::vector<uint8_t> bytes = ReadFileBytes("red.bmp");
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 54, bytes.end()), (std::vector<uint8_t>{0, 0, 255, 0}));
}

TEST_F(BmpWriter, AnExistingFileIsReplacedWhole) {
  WriteFileBytes("old.bmp", std::vector<uint8_t>(5000, 0x5A));
  CSoftImage image;
  ASSERT_TRUE(image.Create(3, 2, false, false, 22, 0));
  ASSERT_TRUE(image.Fill(0));
  ASSERT_TRUE(image.SaveBitmapFile("old.bmp"));
  EXPECT_EQ(ReadFileBytes("old.bmp").size(), 78u);
}

TEST_F(BmpWriter, FailuresAreReportedAndRefusedImagesMakeNoFile) {
  CSoftImage empty;
  EXPECT_FALSE(empty.SaveBitmapFile("empty.bmp"));
  EXPECT_FALSE(std::filesystem::exists("empty.bmp"));
  CSoftImage unknown;  // a format the conversions do not know
  ASSERT_TRUE(unknown.Create(4, 4, false, false, 28, 0));
  EXPECT_FALSE(unknown.SaveBitmapFile("unknown.bmp"));
  EXPECT_FALSE(std::filesystem::exists("unknown.bmp"));
  CSoftImage image;
  ASSERT_TRUE(image.Create(4, 4, false, false, 22, 0));
  EXPECT_FALSE(image.SaveBitmapFile("no\\such\\folder\\x.bmp"));
  // A write that fails (a full device) is a failure too.
  std::filesystem::create_symlink("/dev/full", "full.bmp");
  EXPECT_FALSE(image.SaveBitmapFile("full.bmp"));
  // A disk that fills up in the headers or in the rows leaves no truncated
  // picture (4 x 4 at 24 bits: 54 + 48 bytes).
  std::filesystem::create_directory("disk");
  for (int64_t room : {0, 20, 54, 80}) {
    SCOPED_TRACE(room);
    WriteFileBytes("disk/full.bmp", std::vector<uint8_t>(10, 1));
    win32::test::SetWriteLimit("disk", room);
    EXPECT_FALSE(image.SaveBitmapFile("disk\\full.bmp"));
    win32::test::SetWriteLimit(nullptr, 0);
    EXPECT_FALSE(std::filesystem::exists("disk/full.bmp"));
  }
  win32::test::SetWriteLimit("disk", 102);
  EXPECT_TRUE(image.SaveBitmapFile("disk\\full.bmp"));  // exactly what fits
  win32::test::SetWriteLimit(nullptr, 0);
  EXPECT_EQ(ReadFileBytes("disk/full.bmp").size(), 102u);
}

}  // namespace
