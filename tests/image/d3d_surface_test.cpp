// CD3DSurface on the software device: creation and its A4R4G4B4 fall-back,
// the default format, attach, locks, copies, and the software operations
// through its image face (Clear refusing a surface locked elsewhere).
#include <gtest/gtest.h>

#include "image/soft_image.h"
#include "image_d3d_fixture.h"

namespace {

using Surfaces = ImageOnDevice;

// A refused 32-bit format ends up as 26, A4R4G4B4, while a refused R5G6B5 makes Create fail.
// D3DFMT_UNKNOWN is zero and means that the row refuses nothing; the last of these rows asks for a
// format value of 103 and gets 22.
TEST_F(Surfaces, CreationFallsBackForTheEightBitFormatsOnly) {
  ASSERT_NE(MakeDevice(), nullptr);
  struct Case {
    D3DFORMAT refused, asked;
    int want;
  } cases[] = {{D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 26},
               {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 26},
               {D3DFMT_R5G6B5, D3DFMT_R5G6B5, 0},
               {D3DFMT_UNKNOWN, D3DFMT_R5G6B5, 23},
               {D3DFMT_UNKNOWN, D3DFORMAT(103), 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    // Clears the previous row's refusal, which would otherwise still apply.
    d3d8::ResetTestHooks();
    if (c.refused) d3d8::RefuseFormat(c.refused);
    CD3DSurface s;
    // Only the last row is 100 wide, a width that is no power of two and must be kept as asked. A
    // failed creation reports a width of 0.
    EXPECT_EQ(s.Create(c.refused == D3DFMT_UNKNOWN && c.want == 22 ? 100 : 64, 32, c.asked), c.want != 0);
    EXPECT_EQ(s.GetFormat(), c.want);
    EXPECT_EQ(s.GetSize().cx, c.want ? (c.want == 22 ? 100 : 64) : 0);
    EXPECT_EQ(s.GetKind(), 5);
    EXPECT_FALSE(s.Restore());
  }
  // No refusal is in force any more, so the stencil creation fails by itself.
  d3d8::ResetTestHooks();
  CD3DSurface stencil;
  EXPECT_FALSE(stencil.CreateStencil(16, 16, D3DFORMAT(80)));
}

TEST_F(Surfaces, AttachLockAndRelease) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  CD3DSurface s;
  ASSERT_TRUE(s.Create(4, 4, D3DFMT_A8R8G8B8));
  // A null attach returns false and still lets go of the surface held before.
  EXPECT_FALSE(s.Attach(nullptr));
  EXPECT_FALSE(s.IsValid());
  EXPECT_EQ(s.GetSize().cx, 0);
  EXPECT_FALSE(s.Lock());
  ASSERT_TRUE(s.Attach(device->GetBackBuffer()));  // the reference passes to the surface
  EXPECT_EQ(s.GetSize().cx, 800);
  CD3DTexture t;
  ASSERT_TRUE(t.Create(20, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(s.Attach(t.GetSurface()));  // the back buffer's reference goes
  // The texture's width of 20 was rounded up to 32, the next power of two. At four bytes per pixel
  // that makes the pitch 128 below.
  EXPECT_EQ(s.GetSize().cx, 32);
  EXPECT_EQ(s.GetBits(), nullptr);
  ASSERT_TRUE(s.Lock());
  EXPECT_TRUE(s.IsLocked());
  EXPECT_EQ(s.GetPitch(), 128);
  // Locks do not nest: the second is refused, and one Unlock is enough to clear the bits and the
  // pitch.
  EXPECT_FALSE(s.Lock());
  s.Unlock();
  EXPECT_EQ(s.GetBits(), nullptr);
  EXPECT_EQ(s.GetPitch(), 0);
  s.Release();
  EXPECT_FALSE(s.IsValid());

  // Create succeeds with this failure set, so it needs no lock. The log capture starts after it
  // and holds the line from Lock alone.
  d3d8::SetMethodFailure("Surface::LockRect", D3DERR_INVALIDCALL);
  ASSERT_TRUE(s.Create(4, 4, D3DFMT_A8R8G8B8));
  LogCapture log;
  EXPECT_FALSE(s.Lock());
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"CD3DSurface::Lock() LockRect()に失敗[APIReturnValue:D3DERR_INVALIDCALL]"}));
  // Ends the forced failure, so that it does not reach later locks.
  d3d8::SetMethodFailure("Surface::LockRect", S_OK);
}

TEST_F(Surfaces, ClearRefusesASurfaceLockedElsewhereAndPixelsWorkThroughTheLock) {
  ASSERT_NE(MakeDevice(), nullptr);
  CD3DSurface s;
  ASSERT_TRUE(s.Create(5, 3, D3DFMT_A8R8G8B8));
  ASSERT_TRUE(s.Fill(0xFF123456));
  s.SetPixel(1, 1, 0x00ABCDEF);
  // The colour was given with alpha 0 but reads back opaque, so SetPixel does not store the top
  // byte as alpha.
  EXPECT_EQ(s.GetPixel(1, 1), 0xFFABCDEFu);
  EXPECT_EQ(s.GetPixel(0, 0), 0xFF123456u);
  EXPECT_FALSE(s.IsLocked());  // every operation unlocks after itself
  ASSERT_TRUE(s.Lock());
  EXPECT_FALSE(s.Clear());
  s.Unlock();
  // The refused Clear left the pixels as they were. The read comes after Unlock, as a held lock
  // would refuse another.
  EXPECT_EQ(ReadSurface(s)[0], 0xFF123456u);
  EXPECT_TRUE(s.Clear());
  EXPECT_EQ(ReadSurface(s)[0], 0u);
}

TEST_F(Surfaces, CopiesRefuseEmptyEndsAndGiveTheTexturesLevelBack) {
  ASSERT_NE(MakeDevice(), nullptr);
  CD3DSurface a, b, empty;
  ASSERT_TRUE(a.Create(8, 8, D3DFMT_A8R8G8B8));
  ASSERT_TRUE(b.Create(8, 8, D3DFMT_A8R8G8B8));
  ASSERT_TRUE(b.Fill(0xFF00FF00));
  // Recording shows that the three refusals are decided before any device call is made.
  d3d8::StartRecording();
  EXPECT_FALSE(a.CopyRects(nullptr, 0, 0, 0, 0, 4, 4));
  EXPECT_FALSE(empty.CopyRects(&b, 0, 0, 0, 0, 4, 4));
  EXPECT_FALSE(a.CopyRects(&empty, 0, 0, 0, 0, 4, 4));
  d3d8::StopRecording();
  EXPECT_TRUE(d3d8::TakeRecordedCalls().empty());
  ASSERT_TRUE(a.CopyRects(&b, 2, 2, 0, 0, 4, 4));
  EXPECT_EQ(a.GetPixel(3, 3), 0xFF00FF00u);

  CD3DTexture t;
  ASSERT_TRUE(t.Create(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  ASSERT_TRUE(t.Fill(0xFF0000FF));
  ASSERT_TRUE(a.CopyFromTexture(&t, 0, 0, 0, 0, 8, 8));
  // The copy borrows the texture's level surface and must hand it back on success and on failure
  // alike, so this is checked after each outcome.
  EXPECT_FALSE(t.IsSurfaceAcquired());
  EXPECT_EQ(a.GetPixel(7, 7), 0xFF0000FFu);
  // Eight pixels starting at 4 would reach 12, past the edge at 8.
  EXPECT_FALSE(a.CopyFromTexture(&t, 0, 0, 4, 4, 8, 8));  // outside: the copy fails
  EXPECT_FALSE(t.IsSurfaceAcquired());
  EXPECT_FALSE(empty.CopyFromTexture(&t, 0, 0, 0, 0, 1, 1));
  EXPECT_FALSE(t.IsSurfaceAcquired());
  EXPECT_FALSE(a.CopyFromTexture(nullptr, 0, 0, 0, 0, 1, 1));
}

TEST_F(Surfaces, ImagesMadeOnTheWindowThreadBelongToItsWindow) {
  ASSERT_NE(MakeDevice(), nullptr);
  CSoftImage image;
  CD3DSurface surface;
  CD3DTexture texture;
  // None of the three has been created yet, so owner, colour key and register flag are already set
  // by construction.
  for (CImage* i : std::initializer_list<CImage*>{&image, &surface, &texture}) {
    EXPECT_EQ(i->GetOwner(), Hwnd());
    EXPECT_EQ(i->GetStoredColourKey(), 0xFF00FF00u);
    EXPECT_TRUE(i->GetRegisterFlag());
  }
  ASSERT_TRUE(image.Create(2, 2, false, false, 22, 0));
  EXPECT_EQ(CImageRegistry::GetInstance().CountOf(&image), 1u);
}

}  // namespace
