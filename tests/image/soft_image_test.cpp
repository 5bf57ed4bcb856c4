// CSoftImage and the operations CImage implements for every image: sizes and
// pitches, creation refusals, loads from BMP files with and without plane,
// Restore, the registry, single pixels, clears, fills and the colour key.
#include "image/soft_image.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win32/display_mode.h"
#include "support/bmp_fixture.h"
#include "support/temp_dir.h"

namespace {

// Edges go in as left, top, right, bottom; the clipping tests below show right and bottom to be
// exclusive, so (0, 0, 4, 4) covers pixels 0 to 3.
RECT Rect(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }

// Formats are given as Direct3D format numbers. The pitch is the row's bytes rounded up to a
// multiple of 4: 3 pixels of R8G8B8 (20) take 9 bytes and get 12, 5 of R5G6B5 (23) take 10 and get
// 12. The plane's pitch is the bare width with no rounding, as the 7 wide case shows.
TEST(SoftImage, CreateSizesPitchesAndPlanes) {
  struct Case {
    int w, h;
    bool alpha, keyed;
    int format;
    int pitch, alphaPitch;
  } cases[] = {
      {3, 2, false, false, 20, 12, 0}, {10, 4, true, true, 22, 40, 10}, {5, 1, false, false, 23, 12, 0},
      {7, 3, true, false, 27, 8, 7},   {1, 1, false, true, 21, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    CSoftImage image;
    ASSERT_TRUE(image.Create(c.w, c.h, c.alpha, c.keyed, c.format, 0));
    EXPECT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetPitch(), c.pitch);
    EXPECT_EQ(image.GetAlphaPitch(), c.alphaPitch);
    EXPECT_EQ(image.HasAlphaPlane(), c.alpha);
    EXPECT_EQ(image.IsColourKeyed(), c.keyed);
    EXPECT_EQ(image.GetFormat(), c.format);
    EXPECT_EQ(image.GetSize().cx, c.w);
    EXPECT_EQ(image.GetKind(), 0);
    EXPECT_TRUE(image.Lock());
    EXPECT_TRUE(image.Lock());  // every lock is granted
    EXPECT_EQ(image.GetFileName(), "");
  }
}

// Besides zero and negative sides, the table holds sizes whose byte counts overflow 32 bits:
// 0x40000000 pixels of 4 bytes are 2^32, and 100000 x 100000 pixels need 4 * 10^10 bytes although
// one row of 400000 still fits.
TEST(SoftImage, NonPositiveAndAbsurdSizesAreRefusedAndLeaveTheImageEmpty) {
  struct Case {
    int w, h;
  } cases[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {0x40000000, 0x40000000}, {0x7FFFFFFF, 2}, {100000, 100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    CSoftImage image;
    // A valid keyed image with a plane comes first, so the refusal has to tear down existing
    // buffers and the registry entry rather than merely not make new ones.
    ASSERT_TRUE(image.Create(4, 4, true, true, 21, 0));
    EXPECT_FALSE(image.Create(c.w, c.h, true, false, 21, 0));
    EXPECT_FALSE(image.IsValid());
    EXPECT_FALSE(image.HasAlphaPlane());
    EXPECT_EQ(image.GetBits(), nullptr);
    EXPECT_EQ(image.GetSize().cx, 0);
    EXPECT_EQ(image.GetPitch(), 0);
    EXPECT_EQ(CImageRegistry::GetInstance().CountOf(&image), 0u);
  }
}

TEST(SoftImage, FormatsOutsideTheTenMakeImagesEveryOperationRefuses) {
  // A8 has a pixel size but no conversions; 99 has neither (a pitch of 0).
  for (int format : {28, 99}) {
    SCOPED_TRACE(format);
    CSoftImage image;
    ASSERT_TRUE(image.Create(4, 4, false, false, format, 0));
    // Create itself succeeds for both formats, so the refusals below have to come from the
    // operations. The A8 pitch is 4 pixels of 1 byte.
    EXPECT_EQ(image.GetPitch(), format == 28 ? 4 : 0);
    EXPECT_FALSE(image.Fill(0xFFFFFFFF));
    EXPECT_FALSE(image.FillAlpha(7));
    // GetPixel has no way to report failure, so a refusal reads as 0.
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
    EXPECT_FALSE(image.SaveBitmapFile("never.bmp"));
  }
}

// One image goes through creation, replacement, release and unregistered creation, so each count
// depends on the steps before it. Keep the order when adding cases.
TEST(SoftImage, ReleaseKeepsKeyOwnerAndFlagAndTheRegistryFollowsCreations) {
  CImageRegistry& registry = CImageRegistry::GetInstance();
  CSoftImage image;
  EXPECT_EQ(image.GetStoredColourKey(), 0xFF00FF00u);
  EXPECT_TRUE(image.GetRegisterFlag());
  EXPECT_EQ(image.GetOwner(), nullptr);          // this thread has no window
  EXPECT_EQ(image.GetColourKey(), 0xFF00FF00u);  // empty: format 0
  ASSERT_TRUE(image.Create(2, 2, false, false, 22, 0));
  EXPECT_EQ(registry.CountOf(&image), 1u);
  // The count stays 1 because a creation over a live image drops the earlier entry before adding
  // its own.
  ASSERT_TRUE(image.Create(3, 3, false, false, 22, 0));  // replaces the first
  EXPECT_EQ(registry.CountOf(&image), 1u);
  image.SetColorKey(0x00123456);
  // An arbitrary handle value is enough here, since it is only stored and compared.
  image.SetOwner(reinterpret_cast<HWND>(0x1234));
  image.Release();
  EXPECT_EQ(registry.CountOf(&image), 0u);
  EXPECT_EQ(image.GetStoredColourKey(), 0x00123456u);
  EXPECT_EQ(image.GetOwner(), reinterpret_cast<HWND>(0x1234));
  // With the flag off, Create still builds the image but leaves the registry alone.
  image.SetRegisterFlag(false);
  ASSERT_TRUE(image.Create(2, 2, false, false, 22, 0));
  EXPECT_EQ(registry.CountOf(&image), 0u);
  // The registry lists an image as often as it is registered.
  registry.Register(&image, nullptr);
  registry.Register(&image, nullptr);
  // Unregister takes out one entry, not all of them: two registrations less one leave 1.
  registry.Unregister(&image);
  EXPECT_EQ(registry.CountOf(&image), 1u);
  registry.Unregister(&image);
  // This call finds the list already without the image and must change nothing; the count may not
  // run below 0.
  registry.Unregister(&image);
  EXPECT_EQ(registry.CountOf(&image), 0u);
  {
    // This image leaves its scope while still registered and without a call to Release, so its
    // count has to be read inside the block.
    CSoftImage dies;
    ASSERT_TRUE(dies.Create(1, 1, false, false, 22, 0));
    EXPECT_EQ(registry.CountOf(&dies), 1u);
  }
  // A lock on a null image is allowed: it reports not locked, and its destructor at the end of the
  // test has to cope with null too.
  CImageLock none(nullptr);
  EXPECT_FALSE(none.IsLocked());
}

// In formats with fewer bits the reported key loses its top byte and the low bits the format can't
// hold. For R3G3B2 (27), 0x34, 0x56 and 0x78 are masked with 0xE0, 0xE0 and 0xC0 to 0x20, 0x40 and
// 0x40. The 24 and 32-bit formats report the key unchanged, top byte included.
TEST(SoftImage, TheColourKeyIsReportedInTheImagesPrecision) {
  struct Case {
    int format;
    uint32_t key, want;
  } cases[] = {
      {22, 0xFF00FF00, 0xFF00FF00}, {21, 0x12345678, 0x12345678}, {20, 0xFF00FF00, 0xFF00FF00},
      {23, 0xFF00FF00, 0x0000FC00}, {26, 0xFF00FF00, 0x0000F000}, {27, 0xFF345678, 0x00204040},
      {29, 0xFF345678, 0x00204040}, {24, 0xFF0F1F2F, 0x00081828}, {25, 0xFF0F1F2F, 0x00081828},
      {30, 0xFFFFFFFF, 0x00F0F0F0},
  };
  for (const Case& c : cases) {
    CSoftImage image;
    ASSERT_TRUE(image.Create(1, 1, false, false, c.format, 0));
    image.SetColorKey(c.key);
    EXPECT_EQ(image.GetColourKey(), c.want) << c.format;
    // The stored key keeps full precision; the reduction happens on reading, so a later creation
    // in a finer format loses nothing.
    EXPECT_EQ(image.GetStoredColourKey(), c.key);
  }
}

TEST(SoftImage, SinglePixels) {
  CSoftImage image;
  ASSERT_TRUE(image.Create(8, 8, false, false, 21, 0));
  image.Fill(0x80102030);
  image.SetPixel(5, 5, 0x00FF0000);
  // SetPixel ignores the top byte of its colour and makes the pixel opaque: 0x00FF0000 reads back
  // as 0xFFFF0000.
  EXPECT_EQ(image.GetPixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(image.GetPixel(4, 5), 0x80102030u);
  EXPECT_EQ(image.GetPixelAlpha(4, 5), 0x80);
  // One step beyond each of the four edges, to catch a bound that is off by one.
  for (POINT p : {POINT{-1, 0}, POINT{8, 0}, POINT{0, -1}, POINT{0, 8}}) {
    EXPECT_EQ(image.GetPixel(p.x, p.y), 0u) << p.x << "," << p.y;
    image.SetPixel(p.x, p.y, 0xFFFFFF);  // writes nothing
  }
  EXPECT_EQ(image.GetPixel(0, 0), 0x80102030u);
  EXPECT_EQ(image.GetPixel(7, 7), 0x80102030u);

  CSoftImage planed;
  ASSERT_TRUE(planed.Create(8, 8, true, false, 21, 0));
  planed.FillAlpha(9);
  planed.SetPixel(5, 5, 0x00FF0000);
  // With a plane, SetPixel writes the opaque alpha there too. The index is y * alpha pitch + x,
  // here 5 * 8 + 5 = 45.
  EXPECT_EQ(planed.GetAlphaBits()[5 * 8 + 5], 255);
  planed.GetAlphaBits()[5 * 8 + 5] = 128;
  // Only the plane's byte was changed, so the 0x80 shows that GetPixel takes the alpha from the
  // plane when there is one.
  EXPECT_EQ(planed.GetPixel(5, 5), 0x80FF0000u);

  CSoftImage opaque;
  ASSERT_TRUE(opaque.Create(2, 2, false, false, 23, 0));
  opaque.SetPixel(1, 1, 0x00FFFFFF);
  // White in 5, 6 and 5 bits reads back as F8, FC, F8: the lost low bits come back as zeros.
  // Without any alpha the pixel reads as opaque.
  EXPECT_EQ(opaque.GetPixel(1, 1), 0xFFF8FCF8u);
  CSoftImage empty;
  EXPECT_EQ(empty.GetPixel(0, 0), 0u);
}

// Alpha is cut to what the format holds. A4R4G4B4 keeps only the 5 of 0x5A and reads it back as
// 0x5F, with the low bits set; in A1R5G5B5 a value of 0x01 already sets the single bit. R5G6B5
// without a plane has nowhere to put alpha, so the call succeeds and changes nothing.
TEST(SoftImage, SetPixelAlphaAndFillRectAlphaWriteOnlyTheAlpha) {
  struct Case {
    const char* name;
    int format;
    bool plane;
    uint32_t alpha;
    uint32_t want;  // GetPixel of a filled pixel that was 0xFF336699 before
  } cases[] = {
      {"A8R8G8B8", 21, false, 0x5A, 0x5A336699},           {"A8R8G8B8 with plane", 21, true, 0x5A, 0x5A336699},
      {"A4R4G4B4", 26, false, 0x5A, 0x5F306090},           {"A1R5G5B5 clear", 25, false, 0x00, 0x00306098},
      {"A1R5G5B5 set", 25, false, 0x01, 0xFF306098},       {"A8R3G3B2", 29, false, 0x5A, 0x5A206080},
      {"X8R8G8B8 with plane", 22, true, 0x21, 0x21336699}, {"R5G6B5 without alpha", 23, false, 0x10, 0xFF306498},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSoftImage image;
    ASSERT_TRUE(image.Create(6, 5, c.plane, false, c.format, 0));
    ASSERT_TRUE(image.Fill(0xFF336699));
    // Read back instead of written as a constant, because the narrower formats change 0xFF336699
    // when it is stored.
    const uint32_t untouched = image.GetPixel(0, 0);
    // Clipped to the 6 x 5 image this leaves columns 0 and 1 of rows 2 to 4, which is what the
    // test for inside below spells out.
    ASSERT_TRUE(image.FillRectAlpha(c.alpha, Rect(-3, 2, 2, 9)));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool inside = x < 2 && y >= 2;
        EXPECT_EQ(image.GetPixel(x, y), inside ? c.want : untouched) << x << "," << y;
      }
    image.SetPixelAlpha(5, 0, c.alpha + 0x100);  // the low byte counts
    EXPECT_EQ(image.GetPixel(5, 0), c.want);
    EXPECT_EQ(image.GetPixel(4, 0), untouched);
    EXPECT_TRUE(image.FillRectAlpha(1, Rect(10, 10, 20, 20)));  // outside: nothing, true
  }
  CSoftImage empty;
  EXPECT_FALSE(empty.FillRectAlpha(1, Rect(0, 0, 1, 1)));
}

TEST(SoftImage, ClearZeroesRowsSpareBytesAndPlane) {
  CSoftImage image;
  ASSERT_TRUE(image.Create(3, 4, true, false, 20, 0));  // pitch 12 for 9 bytes
  // Patterns other than zero go into the whole buffers first, so a zero found later was written by
  // Clear. The 48 bytes include 3 spare ones at the end of each row.
  std::memset(image.GetBits(), 0xAB, 12 * 4);
  std::memset(image.GetAlphaBits(), 0xCD, 3 * 4);
  EXPECT_TRUE(image.Clear());
  for (int i = 0; i < 48; ++i) EXPECT_EQ(image.GetBits()[i], 0) << i;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(image.GetAlphaBits()[i], 0) << i;
  CSoftImage empty;
  EXPECT_FALSE(empty.Clear());
}

// The fills build on one another: a whole fill, a clipped one at the top left, then a colour-only
// one at the bottom right. The two rectangles share just pixel (4, 4), which therefore shows whose
// alpha survives.
TEST(SoftImage, FillsAreClippedAndKeepWhatTheyDoNotFill) {
  CSoftImage image;
  ASSERT_TRUE(image.Create(8, 8, true, false, 21, 0));
  ASSERT_TRUE(image.Fill(0x11223344));
  EXPECT_EQ(image.GetAlphaBits()[0], 0x11);  // the plane takes the alpha
  ASSERT_TRUE(image.FillRect(0x80FF0000, Rect(-10, -10, 5, 5)));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(image.GetPixel(x, y), x < 5 && y < 5 ? 0x80FF0000u : 0x11223344u) << x << "," << y;
  ASSERT_TRUE(image.FillRectColour(0x000000FF, Rect(4, 4, 100, 100)));
  EXPECT_EQ(image.GetPixel(4, 4), 0x800000FFu);  // alpha kept
  // This pixel was outside the first rectangle, so it keeps the 0x11 of the whole fill while its
  // colour changes.
  EXPECT_EQ(image.GetPixel(7, 7), 0x110000FFu);
  EXPECT_EQ(image.GetPixel(3, 3), 0x80FF0000u);
  ASSERT_TRUE(image.FillColour(0x00010203));
  EXPECT_EQ(image.GetPixel(0, 7), 0x11010203u);
  EXPECT_TRUE(image.FillRect(0, Rect(20, 20, 30, 30)));  // nothing left: true, nothing written
  EXPECT_EQ(image.GetPixel(7, 7), 0x11010203u);
  CSoftImage empty;
  EXPECT_FALSE(empty.FillRect(0, Rect(0, 0, 1, 1)));
  EXPECT_FALSE(empty.FillRectColour(0, Rect(0, 0, 1, 1)));
}

// Records the hooks a front end calls.
class HookedImage : public CSoftImage {
 public:
  // Counts the call and does no drawing, so the pixels checked afterwards come from the stretch
  // itself.
  void OnStretchBlt(CBlitImage*, RECT, RECT, RECT, int, int, RECT affected) override {
    ++stretchHooks;
    lastAffected = affected;
  }
  int stretchHooks = 0;
  RECT lastAffected{};
};

// The refused calls have, in order, no source, a destination without width, a source without
// height and a clip rectangle without width. The hook must run only for a stretch that goes ahead,
// since a front end would otherwise act on a picture that did not change.
TEST(SoftImage, StretchRefusalsCallNoHook) {
  HookedImage dst;
  CSoftImage src;
  ASSERT_TRUE(dst.Create(8, 8, false, false, 22, 0));
  ASSERT_TRUE(src.Create(4, 4, false, false, 22, 0));
  ASSERT_TRUE(src.Fill(0xFF00FF00));
  ASSERT_TRUE(dst.Fill(0xFF000000));
  EXPECT_FALSE(dst.StretchBlt(nullptr, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4)));
  EXPECT_FALSE(dst.StretchBlt(&src, Rect(4, 0, 4, 8), Rect(0, 0, 4, 4)));
  EXPECT_FALSE(dst.StretchBlt(&src, Rect(0, 0, 8, 8), Rect(0, 4, 4, 4)));
  EXPECT_FALSE(dst.StretchBlt(BlitTag{}, &src, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 0, 8), 255, 0));
  EXPECT_EQ(dst.stretchHooks, 0);
  EXPECT_TRUE(dst.StretchBlt(&src, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4)));
  EXPECT_EQ(dst.stretchHooks, 1);
  // The top byte is masked out because X8R8G8B8 gives it no meaning. The destination was black
  // before, so green proves the copy reached the far corner.
  EXPECT_EQ(dst.GetPixel(7, 7) & 0xFFFFFF, 0x00FF00u);
}

// Format 103 asks for the desktop's format. It becomes R5G6B5 (23) on a 16-bit desktop, with 6 * 2
// = 12 bytes a row, and X8R8G8B8 (22) with 24 on a 32-bit one.
TEST(SoftImage, TheDefaultFormatFollowsTheDesktopDepth) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmPelsWidth = 640;
  mode.dmPelsHeight = 480;
  mode.dmBitsPerPel = 16;
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  CSoftImage image, fixed;
  // The result is only kept here and asserted once the desktop is back at 32 bits, so a failure of
  // this creation doesn't leave the mode changed for later tests.
  const bool made = image.Create(6, 2, true, false, 103, 0);
  ASSERT_TRUE(fixed.Create(6, 2, false, false, 22, 0));
  ChangeDisplaySettingsA(nullptr, 0);  // back to the 32-bit desktop
  ASSERT_TRUE(made);
  EXPECT_EQ(image.GetFormat(), 23);
  EXPECT_EQ(image.GetPitch(), 12);
  EXPECT_TRUE(image.IsDefaultFormat());
  EXPECT_FALSE(fixed.IsDefaultFormat());
  // Restore resolves the default again instead of repeating the format first chosen, so the image
  // moves to the new depth and must still remember that it asked for the default.
  ASSERT_TRUE(image.Restore());
  EXPECT_EQ(image.GetFormat(), 22);
  EXPECT_EQ(image.GetPitch(), 24);
  EXPECT_TRUE(image.HasAlphaPlane());
  EXPECT_TRUE(image.IsDefaultFormat());
}

class SoftImageFiles : public ::testing::Test {
 protected:
  TempCurrentDir m_Dir;
};

// The steps share one image and the files on disk: a load without an alpha file, one with it,
// Restore after the bitmap changed, and finally a missing file.
TEST_F(SoftImageFiles, LoadsConvertRowsTopDownAndCopyThePlane) {
  BmpFixture b;
  b.width = 3;
  b.height = 2;
  b.bits = 8;
  b.pixels = {1, 2, 3, 4, 5, 6};
  for (uint32_t i = 0; i < 7; ++i) b.palette.push_back(0x102030u * i);
  WriteFileBytes("pic8.bmp", b.Bytes());
  CSoftImage image;
  ASSERT_TRUE(image.LoadFromFile("pic8.bmp", true, 21, 0));
  EXPECT_EQ(image.GetFormat(), 21);
  EXPECT_TRUE(image.IsColourKeyed());
  EXPECT_FALSE(image.HasAlphaPlane());
  EXPECT_EQ(image.GetFileName(), "pic8.bmp");
  // Index i is pixel (i % 3, i / 3), so the fourth fixture pixel has to appear at (0, 1), the
  // start of the second row.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(image.GetPixel(i % 3, i / 3), 0xFF000000u | b.palette[b.pixels[size_t(i)]]) << i;

  // Raw bytes under the bitmap's base name, one per pixel and without a header. The loader picks
  // the file up by itself, which gives the image a plane.
  WriteFileBytes("pic8.alp", {0, 50, 100, 150, 200, 255});
  ASSERT_TRUE(image.LoadFromFile("pic8.bmp", false, 22, 0));
  ASSERT_TRUE(image.HasAlphaPlane());
  EXPECT_EQ(image.GetAlphaPitch(), 3);
  EXPECT_EQ(std::vector<uint8_t>(image.GetAlphaBits(), image.GetAlphaBits() + 6),
            (std::vector<uint8_t>{0, 50, 100, 150, 200, 255}));
  EXPECT_EQ(image.GetPixelAlpha(1, 0), 50);

  // Restore loads the same file again (changed on disk meanwhile), keeping its name.
  b.pixels = {6, 6, 6, 6, 6, 6};
  WriteFileBytes("pic8.bmp", b.Bytes());
  ASSERT_TRUE(image.Restore());
  EXPECT_EQ(image.GetFileName(), "pic8.bmp");
  // The top byte is masked because the alpha here comes from the plane, not from the bitmap.
  EXPECT_EQ(image.GetPixel(0, 0) & 0xFFFFFF, b.palette[6]);
  EXPECT_TRUE(image.HasAlphaPlane());

  // A created image comes back empty at its size, with its plane.
  CSoftImage made;
  ASSERT_TRUE(made.Create(5, 2, true, true, 26, 0));
  ASSERT_TRUE(made.Restore());
  EXPECT_EQ(made.GetSize().cx, 5);
  EXPECT_EQ(made.GetFormat(), 26);
  EXPECT_TRUE(made.HasAlphaPlane());
  EXPECT_TRUE(made.IsColourKeyed());

  // A failed load also empties the image that was there and forgets its name, which leaves Restore
  // nothing to load.
  EXPECT_FALSE(image.LoadFromFile("missing.bmp", false, 22, 0));
  EXPECT_FALSE(image.IsValid());
  EXPECT_EQ(image.GetFileName(), "");
  EXPECT_FALSE(image.Restore());
}

}  // namespace
