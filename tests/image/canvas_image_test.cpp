// CImageCanvas: the backing image chosen at each creation, forwarding, what
// the backing image takes from the canvas, failures and loads.
#include "image/canvas_image.h"

#include <gtest/gtest.h>

#include "d3d/d3d_fixture.h"
#include "d3d/direct_draw.h"
#include "support/bmp_fixture.h"

namespace {

// DirectDraw objects belong to a window here, and tests make and destroy them on the fixture's own
// window. An ASSERT that fails leaves the test body before its own Destroy call, so the teardown
// destroys the object again.
class ImageCanvasTest : public D3DWindowTest {
 protected:
  void TearDown() override {
    // Comes before the base teardown because it still needs the base fixture's window handle.
    CDirectDrawManager::Destroy(Hwnd());
    D3DWindowTest::TearDown();
  }
};

// Walks the choice of backing image as a table. Kind 0 is system memory, 1 a DIB and 2 DirectDraw,
// while the canvas itself reports 3. DirectDraw wins only when the window has an object and the
// canvas asks for it; otherwise useDib decides. So true, true, 1 gives kind 2, but true, false, 1
// gives kind 1.
TEST_F(ImageCanvasTest, TheBackingImageIsChosenAtEachCreation) {
  struct Case {
    const char* name;
    bool directDrawObject, useDirectDraw;
    int useDib;
    int backingKind;
  } cases[] = {
      {"system memory", false, false, 0, 0},
      {"DIB", false, false, 1, 1},
      {"DirectDraw asked for, the window has none: DIB", false, true, 1, 1},
      {"DirectDraw asked for, the window has none: system memory", false, true, 0, 0},
      {"DirectDraw", true, true, 0, 2},
      {"DirectDraw before DIB", true, true, 1, 2},
      {"DirectDraw exists, not asked for", true, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row sets the window's state both ways, so no row depends on the one before. Destroy
    // also runs for a window without an object, as in the first row.
    if (c.directDrawObject)
      ASSERT_TRUE(CDirectDrawManager::Initialize(Hwnd()));
    else
      CDirectDrawManager::Destroy(Hwnd());
    CImageCanvas canvas;
    EXPECT_EQ(canvas.GetOwner(), Hwnd());
    // Set before Create, since the backing image is picked during creation.
    canvas.SetUseDirectDraw(c.useDirectDraw);
    ASSERT_TRUE(canvas.Create(6, 3, true, true, 23, c.useDib));
    ASSERT_NE(canvas.GetImage(), nullptr);
    EXPECT_EQ(canvas.GetImage()->GetKind(), c.backingKind);
    EXPECT_EQ(canvas.GetKind(), 3);
    EXPECT_TRUE(canvas.IsValid());
    EXPECT_TRUE(canvas.IsColourKeyed());
    EXPECT_TRUE(canvas.HasAlphaPlane());
    EXPECT_EQ(canvas.GetSize().cx, 6);
    EXPECT_EQ(canvas.GetSize().cy, 3);
    EXPECT_EQ(canvas.GetFormat(), 23);
    EXPECT_EQ(canvas.GetBitmapHandle() != nullptr, c.backingKind == 1);
    EXPECT_EQ(canvas.GetBitmapHandle(), canvas.GetImage()->GetBitmapHandle());
    // One alpha byte per pixel and no row padding: a width of 6 gives a pitch of 6.
    EXPECT_EQ(canvas.GetAlphaPitch(), 6);
    EXPECT_EQ(canvas.GetAlphaBits(), canvas.GetImage()->GetAlphaBits());
    // The pixel operations reach the backing image's pixels.
    EXPECT_TRUE(canvas.FillRect(0x80F80000u, RECT{1, 1, 3, 2}));
    // Format 23 is R5G6B5 and has no alpha bits, so the 0x80 has to come from the alpha plane. Red
    // 0xF8 fits in five bits without loss, and (2, 1) is the last pixel inside the filled
    // rectangle, whose right and bottom edges are exclusive.
    EXPECT_EQ(canvas.GetPixel(2, 1), 0x80F80000u);
    EXPECT_EQ(canvas.GetImage()->GetPixel(2, 1), 0x80F80000u);
    // Lock and context go to the backing image.
    ASSERT_TRUE(canvas.Lock());
    EXPECT_EQ(canvas.GetBits(), canvas.GetImage()->GetBits());
    EXPECT_EQ(canvas.GetPitch(), canvas.GetImage()->GetPitch());
    EXPECT_NE(canvas.GetBits(), nullptr);
    canvas.Unlock();
    HDC dc = canvas.GetDC();
    // Only the system memory image has no device context; ReleaseDC is called after a null one
    // too.
    EXPECT_EQ(dc != nullptr, c.backingKind != 0);
    canvas.ReleaseDC();
    CDirectDrawManager::Destroy(Hwnd());
  }
}

// The owner is a made-up handle that differs from the fixture's window, so finding it on the
// backing image shows it was handed on and not picked up by default.
TEST_F(ImageCanvasTest, TheBackingImageTakesOwnerAndRegisterFlagButNotTheColourKey) {
  CImageRegistry& registry = CImageRegistry::GetInstance();
  for (bool reg : {true, false}) {
    SCOPED_TRACE(reg);
    CImageCanvas canvas;
    canvas.SetOwner(reinterpret_cast<HWND>(0x1234));
    canvas.SetRegisterFlag(reg);
    canvas.SetColorKey(0xFF0000FFu);
    ASSERT_TRUE(canvas.Create(4, 4, false, false, 22, 1));
    CImage* backing = canvas.GetImage();
    EXPECT_EQ(backing->GetOwner(), reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(backing->GetRegisterFlag(), reg);
    EXPECT_EQ(backing->GetStoredColourKey(), kDefaultColourKey);
    EXPECT_EQ(canvas.GetColourKey(), 0xFF0000FFu);
    // The flag decides whether the backing image is in the registry; the canvas is in it in
    // neither case.
    EXPECT_EQ(registry.CountOf(backing), reg ? 1u : 0u);
    EXPECT_EQ(registry.CountOf(&canvas), 0u);
    // Created again, the canvas has a new backing image; the old one is gone.
    ASSERT_TRUE(canvas.Create(4, 4, false, false, 22, 0));
    EXPECT_EQ(canvas.GetImage()->GetKind(), 0);
    EXPECT_EQ(canvas.GetBitmapHandle(), nullptr);
    EXPECT_EQ(registry.CountOf(canvas.GetImage()), reg ? 1u : 0u);
    canvas.Release();
    EXPECT_EQ(canvas.GetImage(), nullptr);
  }
}

TEST_F(ImageCanvasTest, WithoutABackingImageEveryQueryIsEmpty) {
  CImageCanvas canvas;
  // Starts from a working backing image, so the failed creation below has something to drop.
  ASSERT_TRUE(canvas.Create(4, 4, true, false, 21, 1));
  // A creation that fails leaves no backing image.
  EXPECT_FALSE(canvas.Create(0, 4, true, false, 21, 1));
  EXPECT_EQ(canvas.GetImage(), nullptr);
  EXPECT_FALSE(canvas.Create(4, 4, true, false, 26, 1));  // no DIB in A4R4G4B4
  EXPECT_EQ(canvas.GetImage(), nullptr);
  EXPECT_FALSE(canvas.LoadFromFile("missing.bmp", false, 22, 0));
  EXPECT_EQ(canvas.GetImage(), nullptr);
  EXPECT_FALSE(canvas.IsValid());
  EXPECT_FALSE(canvas.IsColourKeyed());
  EXPECT_FALSE(canvas.HasAlphaPlane());
  EXPECT_EQ(canvas.GetSize().cx, 0);
  EXPECT_EQ(canvas.GetSize().cy, 0);
  EXPECT_EQ(canvas.GetFormat(), 0);
  EXPECT_EQ(canvas.GetBitmapHandle(), nullptr);
  EXPECT_EQ(canvas.GetDC(), nullptr);
  EXPECT_FALSE(canvas.Lock());
  EXPECT_EQ(canvas.GetBits(), nullptr);
  EXPECT_EQ(canvas.GetAlphaBits(), nullptr);
  EXPECT_EQ(canvas.GetPitch(), 0);
  EXPECT_EQ(canvas.GetAlphaPitch(), 0);
  EXPECT_FALSE(canvas.Restore());
  // These two return nothing; the check is that they can be called without a backing image.
  canvas.Unlock();
  canvas.ReleaseDC();
  EXPECT_FALSE(canvas.Fill(0));
}

TEST_F(ImageCanvasTest, LoadsFilesIntoEachBackingImage) {
  BmpFixture b;
  b.width = 2;
  b.height = 2;
  // Listed top row first: index 2 is read back at (0, 1). Format 22 keeps eight bits per colour,
  // so the values compare exactly.
  b.pixels = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  WriteFileBytes(m_Data.Path("c.bmp"), b.Bytes());
  for (bool directDraw : {false, true}) {
    for (int useDib : {0, 1}) {
      SCOPED_TRACE(std::to_string(directDraw) + " " + std::to_string(useDib));
      if (directDraw) ASSERT_TRUE(CDirectDrawManager::Initialize(Hwnd()));
      CImageCanvas canvas;
      canvas.SetUseDirectDraw(directDraw);
      ASSERT_TRUE(canvas.LoadFromFile(m_Data.Path("c.bmp"), true, 22, useDib));
      // With DirectDraw on, both useDib values give kind 2; with it off, the kind equals useDib.
      EXPECT_EQ(canvas.GetImage()->GetKind(), directDraw ? 2 : useDib);
      EXPECT_TRUE(canvas.IsColourKeyed());
      for (int i = 0; i < 4; ++i) EXPECT_EQ(canvas.GetPixel(i % 2, i / 2), 0xFF000000u | b.pixels[size_t(i)]) << i;
      // The file changes after the load, so the new blue pixel can appear only if Restore reads
      // the file again.
      b.pixels[0] = 0x0000FF;
      WriteFileBytes(m_Data.Path("c.bmp"), b.Bytes());
      ASSERT_TRUE(canvas.Restore());
      EXPECT_EQ(canvas.GetPixel(0, 0), 0xFF0000FFu);
      // The fixture and the file are shared by all four passes, so the first pixel is put back for
      // the next one.
      b.pixels[0] = 0x102030;
      WriteFileBytes(m_Data.Path("c.bmp"), b.Bytes());
      canvas.Release();
      CDirectDrawManager::Destroy(Hwnd());
    }
  }
}

}  // namespace
