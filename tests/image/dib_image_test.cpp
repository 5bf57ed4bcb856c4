// CDibImage: sections in the six formats GDI draws, refusals that leave the
// image empty, GDI text read back through the image, device contexts and
// locks, and loads from BMP files.
#include "image/dib_image.h"

#include <gtest/gtest.h>

#include "gdi_text_reference.h"
#include "platform/gdi/gdi_test_hooks.h"
#include "platform/win32/display_mode.h"
#include "support/bmp_fixture.h"
#include "support/temp_dir.h"

namespace {

// Rows are padded to a multiple of four bytes, as GDI requires: three pixels of three bytes make
// 9, padded to 12, and seven of two bytes make 14, padded to 16. The alpha plane is separate
// memory with one byte per pixel and no padding, so its pitch is the width.
TEST(DibImage, CreatesTopDownSectionsWithTheirPitchesAndPlanes) {
  struct Case {
    int w, h;
    bool alpha, keyed;
    int format;
    int pitch;
  } cases[] = {
      {3, 2, false, false, 20, 12}, {4, 4, true, false, 23, 8}, {5, 3, false, true, 21, 20},
      {5, 1, false, false, 22, 20}, {3, 2, true, true, 24, 8},  {7, 2, false, false, 25, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    CDibImage image;
    ASSERT_TRUE(image.Create(c.w, c.h, c.alpha, c.keyed, c.format, 0));
    EXPECT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetKind(), 1);
    EXPECT_NE(image.GetBitmapHandle(), nullptr);
    EXPECT_NE(image.GetBits(), nullptr);
    EXPECT_EQ(image.GetPitch(), c.pitch);
    EXPECT_EQ(image.GetFormat(), c.format);
    EXPECT_EQ(image.GetSize().cx, c.w);
    EXPECT_EQ(image.GetSize().cy, c.h);
    EXPECT_EQ(image.IsColourKeyed(), c.keyed);
    EXPECT_EQ(image.HasAlphaPlane(), c.alpha);
    EXPECT_EQ(image.GetAlphaPitch(), c.alpha ? c.w : 0);
    EXPECT_EQ(CImageRegistry::GetInstance().CountOf(&image), 1u);
    // The section's memory is zeroed; a pixel set through the image lands in row y of the rows.
    image.SetPixel(c.w - 1, c.h - 1, 0xFFFFFF);
    EXPECT_NE(image.GetBits()[size_t(c.h - 1) * c.pitch], 0xFF);
    // The offset is rows times pitch plus columns times pixel size: 3 bytes for format 20, 4 for
    // 21 and 22, 2 for the rest. The low byte of white is 0xFF in each of them, while the first
    // byte of the row, in another pixel, has to stay clear.
    EXPECT_EQ(image.GetBits()[size_t(c.h - 1) * c.pitch + size_t(c.w - 1) * (c.format == 20 ? 3 : c.format <= 22 ? 4 : 2)],
              0xFF);
    image.Release();
    EXPECT_EQ(CImageRegistry::GetInstance().CountOf(&image), 0u);
    EXPECT_EQ(image.GetBitmapHandle(), nullptr);
  }
}

TEST(DibImage, FormatsWithoutMasksAndBadSizesAreRefusedLeavingTheImageEmpty) {
  struct Case {
    const char* name;
    int w, h, format;
  } cases[] = {
      {"A4R4G4B4", 4, 4, 26}, {"R3G3B2", 4, 4, 27},  {"A8", 4, 4, 28},        {"A8R3G3B2", 4, 4, 29},
      {"X4R4G4B4", 4, 4, 30}, {"unknown", 4, 4, 99}, {"zero", 4, 4, 0},       {"no width", 0, 5, 22},
      {"no height", 5, 0, 22}, {"negative width", -1, 5, 22}, {"negative height", 5, -2, 20},
      {"more than GDI allocates", 30000, 30000, 22}, {"a pitch beyond 32 bits", 0x7FFFFFFF, 2, 21},
  };
  const size_t live = gdi::test::LiveObjectCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDibImage image;
    // A valid keyed image with an alpha plane comes first, so the checks show that a refused
    // Create drops the old section, plane and size instead of keeping them.
    ASSERT_TRUE(image.Create(4, 4, true, true, 22, 0));
    EXPECT_FALSE(image.Create(c.w, c.h, true, true, c.format, 0));
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetBits(), nullptr);
    EXPECT_EQ(image.GetBitmapHandle(), nullptr);
    EXPECT_EQ(image.GetAlphaBits(), nullptr);
    EXPECT_EQ(image.GetSize().cx, 0);
    EXPECT_EQ(image.GetPitch(), 0);
    EXPECT_EQ(image.GetFormat(), 0);
    EXPECT_EQ(image.GetDC(), nullptr);
    EXPECT_FALSE(image.Fill(0xFFFFFFFF));
    EXPECT_EQ(CImageRegistry::GetInstance().CountOf(&image), 0u);
    // The count is back at its value from before the loop, so the section of the first Create has
    // been deleted and the refused one left nothing behind.
    EXPECT_EQ(gdi::test::LiveObjectCount(), live);
  }
}

TEST(DibImage, GdiTextDrawnIntoEachFormatReadsBackThroughTheImage) {
  for (const GdiFormat& f : kGdiFormats) {
    SCOPED_TRACE(f.format);
    CDibImage image;
    ASSERT_TRUE(image.Create(90, 48, false, false, f.format, 0));
    ExpectGdiTextReadsBack(image, f);
  }
}

// An image has at most one device context out. SetBkMode serves as a probe here: it returns 0 for
// a handle that is no longer valid and the previous mode, which is not 0, for a live one.
TEST(DibImage, DeviceContextsAreGivenBackBeforeAnotherAndAtRelease) {
  const size_t live = gdi::test::LiveObjectCount();
  CDibImage image;
  EXPECT_EQ(image.GetDC(), nullptr);  // nothing to draw into yet
  ASSERT_TRUE(image.Create(8, 8, false, false, 22, 0));
  HDC first = image.GetDC();
  ASSERT_NE(first, nullptr);
  HDC second = image.GetDC();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(SetBkMode(first, OPAQUE), 0) << "the first context was not deleted";
  EXPECT_NE(SetBkMode(second, OPAQUE), 0);
  EXPECT_EQ(gdi::test::LiveObjectCount(), live + 2);  // the section and one context
  image.ReleaseDC();
  EXPECT_EQ(SetBkMode(second, OPAQUE), 0);
  EXPECT_EQ(gdi::test::LiveObjectCount(), live + 1);
  // Every lock is granted, also nested ones.
  EXPECT_TRUE(image.Lock());
  EXPECT_TRUE(image.Lock());
  image.Unlock();
  image.Unlock();
  // Release with a context out gives it back first, so the section can go too.
  ASSERT_NE(image.GetDC(), nullptr);
  image.Release();
  EXPECT_EQ(gdi::test::LiveObjectCount(), live);
  // Release leaves the object reusable, in another size and format too.
  EXPECT_TRUE(image.Create(2, 2, false, false, 23, 0));
}

// The .alp file next to the picture is loaded as the alpha plane without being named in the call.
// Restore reads the file again under the stored name.
TEST(DibImage, LoadsBmpFilesIntoTheSectionAndRestoresFromThem) {
  TempCurrentDir dir;
  BmpFixture b;
  b.width = 3;
  b.height = 2;
  b.pixels = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x00FF00};
  WriteFileBytes("pic.bmp", b.Bytes());
  WriteFileBytes("pic.alp", {0, 50, 100, 150, 200, 255});
  CDibImage image;
  ASSERT_TRUE(image.LoadFromFile("pic.bmp", true, 22, 0));
  EXPECT_EQ(image.GetKind(), 1);
  EXPECT_NE(image.GetBitmapHandle(), nullptr);
  EXPECT_TRUE(image.IsColourKeyed());
  EXPECT_EQ(image.GetFileName(), "pic.bmp");
  ASSERT_TRUE(image.HasAlphaPlane());
  for (int i = 0; i < 6; ++i) {
    const uint32_t plane = image.GetAlphaBits()[i];
    // Pixels run row by row from the top: i = 4 is (1, 1), with plane 200 over 0xD0E0F0, and reads
    // 0xC8D0E0F0. The key pixel at i = 5 keeps its plane value 255, so keying does not change the
    // alpha of this image.
    EXPECT_EQ(image.GetPixel(i % 3, i / 3), plane << 24 | b.pixels[size_t(i)]) << i;
  }
  b.pixels[0] = 0x0000FF;
  WriteFileBytes("pic.bmp", b.Bytes());
  ASSERT_TRUE(image.Restore());
  EXPECT_EQ(image.GetPixel(0, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_NE(image.GetBitmapHandle(), nullptr);
  // A failed load does not fall back to the previous picture: the image and its file name are both
  // emptied.
  EXPECT_FALSE(image.LoadFromFile("missing.bmp", false, 22, 0));
  EXPECT_FALSE(image.IsValid());
  EXPECT_EQ(image.GetFileName(), "");
}

// Format 103 resolves to the desktop's depth at the time of Create: 16 bits give 23 and 32 bits
// give 22.
TEST(DibImage, TheDefaultFormatIsTheDesktops) {
  struct Case {
    DWORD depth;
    int format;
  } cases[] = {{16, 23}, {32, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = 640;
    mode.dmPelsHeight = 480;
    mode.dmBitsPerPel = c.depth;
    const bool changed = ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
    CDibImage image;
    const bool made = image.Create(6, 2, false, false, 103, 0);
    // The desktop's mode is put back before the first ASSERT, because a failing ASSERT leaves the
    // test at once and would leave the changed mode to the tests after it.
    ChangeDisplaySettingsA(nullptr, 0);
    ASSERT_TRUE(changed);
    ASSERT_TRUE(made);
    EXPECT_EQ(image.GetFormat(), c.format);
    EXPECT_TRUE(image.IsDefaultFormat());
    EXPECT_NE(image.GetBitmapHandle(), nullptr);
  }
}

}  // namespace
