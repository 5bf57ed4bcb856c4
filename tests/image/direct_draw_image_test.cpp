// CDirectDrawImage: surfaces of the window's DirectDraw, rows only while
// locked, the surface's refusals, GDI text read back, refusals that leave the
// image empty, and loads from BMP files.
#include "image/direct_draw_image.h"

#include <gtest/gtest.h>

#include "d3d/d3d_fixture.h"
#include "d3d/direct_draw.h"
#include "d3d/direct_draw_surface.h"
#include "gdi_text_reference.h"
#include "support/bmp_fixture.h"
#include "support/log_capture.h"

namespace {

// Gives each test a window with its own DirectDraw. The pointer is borrowed from the manager,
// which is told to destroy the object in TearDown; images made in a test body are locals and are
// gone by then.
class DirectDrawImageTest : public D3DWindowTest {
 protected:
  void SetUp() override {
    // The base goes first because it supplies the window that Initialize needs; TearDown runs the
    // other way round.
    D3DWindowTest::SetUp();
    ASSERT_TRUE(CDirectDrawManager::Initialize(Hwnd()));
    m_DirectDraw = CDirectDrawManager::Find(Hwnd());
    ASSERT_NE(m_DirectDraw, nullptr);
  }
  void TearDown() override {
    CDirectDrawManager::Destroy(Hwnd());
    D3DWindowTest::TearDown();
  }
  CDirectDraw* m_DirectDraw = nullptr;
};

// Unlike a DIB section, a surface has no fixed address: bits and pitch read null and 0 until Lock
// and again after Unlock. The alpha plane is the image's own and shows its pitch without a lock.
TEST_F(DirectDrawImageTest, CreatesSurfacesWhoseRowsAreAddressableOnlyWhileLocked) {
  struct Case {
    int w, h;
    bool alpha, keyed;
    int format;
    int bytesPerPixel;
  } cases[] = {
      {3, 2, false, false, 20, 3}, {4, 4, true, false, 23, 2}, {5, 3, false, true, 21, 4},
      {5, 1, false, false, 22, 4}, {3, 2, true, true, 24, 2},  {7, 2, false, false, 25, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    CDirectDrawImage image(m_DirectDraw);
    ASSERT_TRUE(image.Create(c.w, c.h, c.alpha, c.keyed, c.format, 0));
    EXPECT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetKind(), 2);
    EXPECT_EQ(image.GetBitmapHandle(), nullptr);
    EXPECT_EQ(image.GetFormat(), c.format);
    EXPECT_EQ(image.GetSize().cx, c.w);
    EXPECT_EQ(image.GetSize().cy, c.h);
    EXPECT_EQ(image.IsColourKeyed(), c.keyed);
    EXPECT_EQ(image.HasAlphaPlane(), c.alpha);
    EXPECT_EQ(image.GetAlphaPitch(), c.alpha ? c.w : 0);
    EXPECT_TRUE(image.GetSurface()->IsSystemMemory());
    EXPECT_EQ(CImageRegistry::GetInstance().CountOf(&image), 1u);
    EXPECT_EQ(image.GetBits(), nullptr);
    EXPECT_EQ(image.GetPitch(), 0);
    ASSERT_TRUE(image.Lock());
    EXPECT_NE(image.GetBits(), nullptr);
    // The surface chooses its own row length, so the pitch is checked as a lower bound: at least
    // the width times the pixel size.
    EXPECT_GE(image.GetPitch(), c.w * c.bytesPerPixel);
    image.Unlock();
    EXPECT_EQ(image.GetBits(), nullptr);
    // The pixel operations lock for themselves.
    image.SetPixel(c.w - 1, c.h - 1, 0x2040F8);  // exact in every format
    // Each channel has its low three bits clear, so five bits hold it exactly. Blue 0xF8 is 31 in
    // five bits and comes back as 0xF8, not 0xFF. The top byte is masked off because it depends on
    // format and alpha plane.
    EXPECT_EQ(image.GetPixel(c.w - 1, c.h - 1) & 0xFFFFFF, 0x2040F8u);
    image.Release();
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(CImageRegistry::GetInstance().CountOf(&image), 0u);
    // The surface object stays for the next creation.
    EXPECT_TRUE(image.Create(2, 2, false, false, 22, 0));
  }
}

// Lock and GetDC exclude each other, and neither a refused lock nor a refused guard ends the lock
// that is held. The five log lines follow the calls: the second Lock, GetDC, the guard's Lock,
// then the Lock and the Fill made while the context is out.
TEST_F(DirectDrawImageTest, NestedLocksAndContextsWhileLockedAreRefusedAndLogged) {
  CDirectDrawImage image(m_DirectDraw);
  ASSERT_TRUE(image.Create(8, 8, false, false, 22, 0));
  LogCapture log;
  ASSERT_TRUE(image.Lock());
  EXPECT_FALSE(image.Lock());
  EXPECT_EQ(image.GetDC(), nullptr);
  {
    CImageLock guard(&image);
    EXPECT_FALSE(guard.IsLocked());
  }
  EXPECT_NE(image.GetBits(), nullptr);  // a refused guard does not unlock
  image.Unlock();
  ASSERT_NE(image.GetDC(), nullptr);
  EXPECT_FALSE(image.Lock());
  // Pixel operations while the context is out find no rows and change nothing.
  EXPECT_FALSE(image.Fill(0xFFFFFFFF));
  image.ReleaseDC();
  // With the context given back, the same Fill succeeds and adds no line to the log.
  EXPECT_TRUE(image.Fill(0xFFFFFFFF));
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "CDirectDrawSurface::Lock() Lock中に再度lockしようとしました",
                             "CDirectDrawSurface::GetDC() Lock中にデバイスコンテキストを取得できません",
                             "CDirectDrawSurface::Lock() Lock中に再度lockしようとしました",
                             "CDirectDrawSurface::Lock() デバイスコンテキスト取得中にLockはできません",
                             "CDirectDrawSurface::Lock() デバイスコンテキスト取得中にLockはできません",
                         }));
}

// Same helper, formats and 90 x 48 size as for the DIB image, so both kinds of image are held to
// one reference.
TEST_F(DirectDrawImageTest, GdiTextDrawnIntoEachFormatReadsBackThroughTheImage) {
  for (const GdiFormat& f : kGdiFormats) {
    SCOPED_TRACE(f.format);
    CDirectDrawImage image(m_DirectDraw);
    ASSERT_TRUE(image.Create(90, 48, false, false, f.format, 0));
    ExpectGdiTextReadsBack(image, f);
  }
}

// Sizes, formats and the missing DirectDraw all end in the same empty state: no plane, no size, no
// lock, no context and no registry entry.
TEST_F(DirectDrawImageTest, BadSizesFormatsAndAMissingDirectDrawAreRefusedLeavingTheImageEmpty) {
  struct Case {
    const char* name;
    bool withDirectDraw;
    int w, h, format;
  } cases[] = {
      {"no width", true, 0, 4, 22},     {"no height", true, 4, 0, 22},   {"negative width", true, -3, 4, 22},
      {"negative height", true, 4, -1, 20}, {"A4R4G4B4", true, 4, 4, 26}, {"unknown format", true, 4, 4, 99},
      {"no DirectDraw", false, 4, 4, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDirectDrawImage image(c.withDirectDraw ? m_DirectDraw : nullptr);
    // With a DirectDraw the image is made valid first, so the refusal has something to clear away;
    // without one there is no earlier image to make.
    if (c.withDirectDraw) ASSERT_TRUE(image.Create(4, 4, true, true, 22, 0));
    EXPECT_FALSE(image.Create(c.w, c.h, true, true, c.format, 0));
    EXPECT_FALSE(image.IsValid());
    EXPECT_FALSE(image.HasAlphaPlane());
    EXPECT_EQ(image.GetSize().cx, 0);
    EXPECT_EQ(image.GetFormat(), 0);
    EXPECT_FALSE(image.Lock());
    EXPECT_EQ(image.GetDC(), nullptr);
    EXPECT_EQ(CImageRegistry::GetInstance().CountOf(&image), 0u);
  }
}

// Paths are built from the fixture's data directory, and the stored file name is the full path as
// passed in, which Restore uses to read the file again.
TEST_F(DirectDrawImageTest, LoadsBmpFilesIntoTheSurfaceAndRestoresFromThem) {
  BmpFixture b;
  b.width = 3;
  b.height = 2;
  b.pixels = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x00FF00};
  WriteFileBytes(m_Data.Path("pic.bmp"), b.Bytes());
  WriteFileBytes(m_Data.Path("pic.alp"), {0, 50, 100, 150, 200, 255});
  CDirectDrawImage image(m_DirectDraw);
  ASSERT_TRUE(image.LoadFromFile(m_Data.Path("pic.bmp"), false, 22, 0));
  EXPECT_EQ(image.GetFileName(), m_Data.Path("pic.bmp"));
  ASSERT_TRUE(image.HasAlphaPlane());
  EXPECT_EQ(image.GetAlphaPitch(), 3);
  for (int i = 0; i < 6; ++i) {
    const uint32_t plane = image.GetAlphaBits()[i];
    // The plane byte is placed above the colour: i = 1 is (1, 0), with plane 50 over 0x405060, and
    // reads 0x32405060.
    EXPECT_EQ(image.GetPixel(i % 3, i / 3), plane << 24 | b.pixels[size_t(i)]) << i;
  }
  EXPECT_EQ(image.GetBits(), nullptr);  // the load unlocked again
  b.pixels[5] = 0xFF0000;
  WriteFileBytes(m_Data.Path("pic.bmp"), b.Bytes());
  ASSERT_TRUE(image.Restore());
  // Index 5 is (2, 1), the last pixel. The mask drops its plane byte, 255, and leaves the new red.
  EXPECT_EQ(image.GetPixel(2, 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_FALSE(image.LoadFromFile(m_Data.Path("missing.bmp"), false, 22, 0));
  EXPECT_FALSE(image.IsValid());
  EXPECT_EQ(image.GetFileName(), "");
}

// The image outlives what it was built on: after the DirectDraw's Release it reports itself
// invalid and refuses a lock, and its destructor runs later in that state.
TEST_F(DirectDrawImageTest, ReleasingTheDirectDrawEmptiesItsImages) {
  CDirectDrawImage image(m_DirectDraw);
  ASSERT_TRUE(image.Create(4, 4, false, false, 22, 0));
  m_DirectDraw->Release();
  EXPECT_FALSE(image.IsValid());
  EXPECT_FALSE(image.Lock());
}

}  // namespace
