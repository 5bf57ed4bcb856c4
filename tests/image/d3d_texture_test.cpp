// CD3DTexture on the software device: sizes and byte counts, the format,
// pool and size fall-backs with their logs, locks, fills through staging
// surfaces, keyed and alpha-masked loads read back through their lock,
// device loss and reset, and the device's pool with real textures.
#include <gtest/gtest.h>

#include "d3d/filter_shader.h"
#include "image/image_file.h"
#include "image/single_texture_image.h"
#include "image/soft_image.h"
#include "image_d3d_fixture.h"

namespace {

using Textures = ImageOnDevice;

// The square-textures setting is in place before MakeDevice, and the device is destroyed at the
// end of each pass, so a case runs on a device made under its own rule. Each side rounds up to a
// power of two: 300 x 200 gives 512 x 256, and with square textures both sides take the larger,
// 512. A side that already is a power of two, such as 1024 or 1, stays. GetSize keeps the size
// asked for, GetTextureSize the allocated one.
TEST_F(Textures, CreateAllocatesPowersOfTwoAndCountsItsBytes) {
  struct Case {
    int w, h;
    bool square;
    LONG tw, th;
  } cases[] = {{300, 200, false, 512, 256}, {300, 200, true, 512, 512}, {1, 3, false, 1, 4}, {1024, 1, false, 1024, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + (c.square ? " square" : ""));
    d3d8::SetSquareTexturesOnly(c.square);
    CD3DDevice* device = MakeDevice();
    ASSERT_NE(device, nullptr);
    CD3DDeviceCaps* caps = device->GetDeviceCaps();
    // Byte counts are compared as differences from this baseline, so whatever the device has
    // counted before the texture exists does not matter.
    const int32_t before = caps->GetTextureBytes();
    {
      CD3DTexture t;
      ASSERT_TRUE(t.Create(c.w, c.h, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, false));
      EXPECT_EQ(t.GetTextureSize().cx, c.tw);
      EXPECT_EQ(t.GetTextureSize().cy, c.th);
      EXPECT_EQ(t.GetSize().cx, c.w);
      EXPECT_EQ(t.GetSize().cy, c.h);
      EXPECT_EQ(t.GetFormat(), D3DFMT_A8R8G8B8);
      EXPECT_EQ(t.GetPool(), D3DPOOL_DEFAULT);
      EXPECT_EQ(t.GetKind(), 6);
      EXPECT_EQ(t.GetOwner(), Hwnd());
      // Four bytes a pixel over the allocated size, not the size asked for: 512 x 256 x 4 = 524288
      // in the first case.
      EXPECT_EQ(caps->GetTextureBytes() - before, c.tw * c.th * 4);
      EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&t), 1u);
      // An explicit Release gives the bytes back, zeroes the size and takes the texture out of the
      // reset registry, and the same object can then be created again.
      t.Release();
      EXPECT_EQ(caps->GetTextureBytes(), before);
      EXPECT_FALSE(t.IsValid());
      EXPECT_EQ(t.GetTextureSize().cx, 0);
      EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&t), 0u);
      // Created once more and left alive, so that the byte count after the closing brace measures
      // what the destructor gives back.
      ASSERT_TRUE(t.Create(c.w, c.h, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    }
    EXPECT_EQ(caps->GetTextureBytes(), before);  // the destructor released
    CDirect3D8Manager::Destroy(Hwnd());
  }
  // Without the register flag the texture is not told of resets.
  ASSERT_NE(MakeDevice(), nullptr);
  CD3DTexture quiet;
  // The flag is set before Create, because it is a created texture that the registry holds; the
  // loop above found one entry after Create and none after Release.
  quiet.SetRegisterFlag(false);
  ASSERT_TRUE(quiet.Create(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&quiet), 0u);
}

// The limit holds for each side by itself: 1025 x 16 is refused for its width although the height
// is tiny. A size over the limit writes a log line, while a zero or negative size only returns
// false.
TEST_F(Textures, SizeOverIsLoggedAndEmptySizesFailQuietly) {
  ASSERT_NE(MakeDevice(), nullptr);
  CD3DTexture t;
  LogCapture log;
  EXPECT_FALSE(t.Create(1025, 16, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // Comparing the whole log, not just searching it, also shows that one refusal writes exactly one
  // line.
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{
                "CD3DTexture::Create() テクスチャサイズオーバー [作成サイズ:1025,16][最大サイズ:1024,1024]"}));
  log.Clear();
  // The lowered limit is tried on a new device: the old one is destroyed and the next is made
  // after the setting. Of 100 x 129 the width fits under 256, and the height passes 128 by one, so
  // the height alone causes the refusal.
  d3d8::SetMaxTextureSize(256, 128);
  CDirect3D8Manager::Destroy(Hwnd());
  ASSERT_NE(MakeDevice(), nullptr);
  EXPECT_FALSE(t.Create(100, 129, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(log.CountOf("CD3DTexture::Create() テクスチャサイズオーバー [作成サイズ:100,129][最大サイズ:256,128]"), 1u);
  log.Clear();
  // The log was cleared just before, so the empty log at the end speaks for these two calls.
  EXPECT_FALSE(t.Create(0, 16, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_FALSE(t.Create(16, -1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_FALSE(t.IsValid());
  EXPECT_TRUE(log.Lines().empty());
}

// CreateUpToDeviceMaximum rounds up like Create but measures against the device's 2048 instead of
// 1024: 1280 x 720 becomes 2048 x 1024, and 2049 is one too many. The larger limit must also hold
// when the texture is rebuilt after a reset, or a 1280 x 720 texture would come back empty.
TEST_F(Textures, CreateUpToDeviceMaximumTakesTheDevicesLargestTextureAndKeepsItOverAReset) {
  struct Case {
    const char* name;
    int width, height;
    bool made;
    int textureWidth, textureHeight;
  };
  const Case cases[] = {
      {"a 1280 x 720 movie frame", 1280, 720, true, 2048, 1024},
      {"at the device's largest", 2048, 2048, true, 2048, 2048},
      {"over it", 2049, 16, false, 0, 0},
      {"small", 166, 120, true, 256, 128},
  };
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    CD3DTexture t;
    EXPECT_EQ(t.CreateUpToDeviceMaximum(c.width, c.height, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), c.made);
    // A refusal writes one line and a success none, so a size above 1024 that the device can hold
    // passes without a message.
    EXPECT_EQ(log.Count(), c.made ? 0u : 1u);
    EXPECT_EQ(t.GetTextureSize().cx, c.textureWidth);
    EXPECT_EQ(t.GetTextureSize().cy, c.textureHeight);
    // A refused texture has nothing to rebuild, so the loss and the reset are run for the created
    // ones.
    if (!c.made) continue;
    // Rebuilt at the same size after a loss and a reset.
    d3d8::ProvokeDeviceLoss(device->GetD3DDevice8());
    d3d8::RegainDeviceFocus(device->GetD3DDevice8());
    ASSERT_TRUE(device->Restore());
    ASSERT_TRUE(t.IsValid());
    EXPECT_EQ(t.GetSize().cx, c.width);
    EXPECT_EQ(t.GetTextureSize().cx, c.textureWidth);
    EXPECT_EQ(t.GetTextureSize().cy, c.textureHeight);
    // The same capture has been open since before the creation, so this covers the rebuild too:
    // coming back at 2048 x 1024 logs no size error.
    EXPECT_EQ(log.Count(), 0u);
  }
  // Plain Create keeps its limit of 1024.
  CD3DTexture plain;
  LogCapture log;
  EXPECT_FALSE(plain.Create(1280, 720, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(log.Count(), 1u);
}

// A format the device refuses is replaced by A4R4G4B4 (26) for the first four cases. A1R5G5B5 has
// no such replacement, nor has the default format 103 when the back buffer's format is refused;
// both fail and log the number that was asked for. When A4R4G4B4 is refused as well, the log names
// 26, the format tried last, and not the A8R8G8B8 of the call.
TEST_F(Textures, RefusedFormatsFallBackToA4R4G4B4OrAreLogged) {
  struct Case {
    const char* name;
    D3DFORMAT refused, asked;
    int want;  // the format made, or 0 for a failure
    const char* log;
  } cases[] = {
      {"A8R8G8B8", D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 26, nullptr},
      {"X8R8G8B8", D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 26, nullptr},
      {"R5G6B5", D3DFMT_R5G6B5, D3DFMT_R5G6B5, 26, nullptr},
      {"X1R5G5B5", D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, 26, nullptr},
      {"A1R5G5B5", D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5, 0, "CD3DTexture::Create() 対応しないテクスチャフォーマット[25]"},
      {"default, refused back-buffer format", D3DFMT_X8R8G8B8, D3DFORMAT(103), 0,
       "CD3DTexture::Create() 対応しないテクスチャフォーマット[103]"},
      {"A4R4G4B4 itself", D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, 0,
       "CD3DTexture::Create() 対応しないテクスチャフォーマット[26]"},
  };
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  // The case with format 103 refuses X8R8G8B8, which hits the default format only if the back
  // buffer has that very format.
  ASSERT_EQ(device->GetBackBufferFormat(), D3DFMT_X8R8G8B8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from reset hooks and then sets its own profile and refusal on the device
    // made above; the refusals take effect without making a new device.
    d3d8::ResetTestHooks();
    d3d8::SetProfile(d3d8::Profile::kFull);
    d3d8::RefuseFormat(c.refused);
    // This case needs two refusals: the first sends Create to its replacement format, the second
    // makes the replacement fail too.
    if (std::string(c.name) == "A4R4G4B4 itself") d3d8::RefuseFormat(D3DFMT_A8R8G8B8);
    LogCapture log;
    CD3DTexture t;
    EXPECT_EQ(t.Create(16, 16, c.asked, D3DPOOL_MANAGED, false), c.want != 0);
    // After a failed Create the format reads 0, which is why 0 can stand for failure in the table.
    EXPECT_EQ(t.GetFormat(), c.want);
    // The refusal itself is logged by the capabilities' format check.
    EXPECT_GE(
        log.CountOf("CD3DDeviceCaps::IsTextureFormat() CheckDeviceFormat()に失敗[APIReturnValue:D3DERR_NOTAVAILABLE]"),
        1u);
    size_t textureLines = 0;
    // rfind with position 0 tests whether the line starts with the prefix. The format check's own
    // lines start with CD3DDeviceCaps and are left out, so a silent fall-back counts 0 and a
    // failure 1.
    for (const std::string& line : log.Lines()) textureLines += line.rfind("CD3DTexture::", 0) == 0;
    EXPECT_EQ(textureLines, c.log ? 1u : 0u);
    if (c.log) {
      EXPECT_EQ(log.CountOf(c.log), 1u);
    }
  }
  d3d8::ResetTestHooks();
  CD3DTexture t;
  // Format 103 resolves to the back buffer's format. GetFormat gives the resolved format, while
  // IsDefaultFormat still remembers that the default was asked for.
  ASSERT_TRUE(t.Create(16, 16, D3DFORMAT(103), D3DPOOL_MANAGED, false));
  EXPECT_EQ(t.GetFormat(), D3DFMT_X8R8G8B8);
  EXPECT_TRUE(t.IsDefaultFormat());
}

// Create tries the default pool and, when that fails, the managed pool once, so two CreateTexture
// calls are recorded and GetPool reports the pool that worked. The retry goes one way: a failure
// in the managed pool is final after a single call.
TEST_F(Textures, ADefaultPoolFailureRetriesOnceInTheManagedPool) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  d3d8::RefusePool(D3DPOOL_DEFAULT);
  CD3DTexture t;
  d3d8::StartRecording();
  ASSERT_TRUE(t.Create(20, 20, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, false));
  d3d8::StopRecording();
  EXPECT_EQ(t.GetPool(), D3DPOOL_MANAGED);
  std::vector<std::string> creations;
  for (const std::string& name : CallNames(d3d8::TakeRecordedCalls()))
    if (name == "CreateTexture") creations.push_back(name);
  EXPECT_EQ(creations.size(), 2u);
  d3d8::RefusePool(D3DPOOL_MANAGED);
  d3d8::StartRecording();
  // The texture was valid before this call; the failed Create leaves it empty and does not keep
  // the earlier one.
  EXPECT_FALSE(t.Create(20, 20, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  d3d8::StopRecording();
  size_t count = 0;
  for (const std::string& name : CallNames(d3d8::TakeRecordedCalls())) count += name == "CreateTexture";
  EXPECT_EQ(count, 1u);
  EXPECT_FALSE(t.IsValid());
}

// Bits and pitch exist between Lock and Unlock and read null and 0 outside. A second Lock is
// refused without disturbing the first, so a caller that gets false must not call Unlock: it would
// end somebody else's lock.
TEST_F(Textures, LocksAreExclusiveAndARefusedLockIsLoggedInDecimal) {
  ASSERT_NE(MakeDevice(), nullptr);
  CD3DTexture t;
  EXPECT_FALSE(t.Lock());  // empty
  ASSERT_TRUE(t.Create(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(t.GetBits(), nullptr);
  EXPECT_EQ(t.GetPitch(), 0);
  ASSERT_TRUE(t.Lock());
  BYTE* bits = t.GetBits();
  EXPECT_NE(bits, nullptr);
  // Eight pixels of four bytes make a row of 32 bytes.
  EXPECT_EQ(t.GetPitch(), 32);
  EXPECT_FALSE(t.Lock());
  EXPECT_EQ(t.GetBits(), bits);
  {
    // A guard on a texture locked elsewhere does not lock, and leaves it locked.
    CImageLock guard(&t);
    EXPECT_FALSE(guard.IsLocked());
  }
  // The guard has been destroyed by now. Had its destructor unlocked regardless of whether it got
  // the lock, the outer holder would have lost its rows here.
  EXPECT_TRUE(t.IsLocked());
  t.Unlock();
  EXPECT_EQ(t.GetBits(), nullptr);
  EXPECT_FALSE(t.IsLocked());

  CD3DTexture target;
  // Created as a render target in the default pool, a texture that LockRect turns down. The
  // HRESULT is logged as a signed decimal: 0x8876086C appears as -2005530516, hence the cast to
  // int in the expected text.
  ASSERT_TRUE(target.Create(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  LogCapture log;
  EXPECT_FALSE(target.Lock());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CD3DTexture::Lock() LockRect()に失敗[APIReturnValue：" +
                                                   std::to_string(int(D3DERR_INVALIDCALL)) + "]"}));
  // Software pixel operations on it find no rows and refuse.
  EXPECT_EQ(target.GetPixel(0, 0), 0u);
}

// The two textures take different ways to the same pixels. The default-pool one is filled by way
// of an image surface and CopyRects, the managed one without either call. The size 10 x 12 is
// allocated as 16 x 16, which makes the area outside the image visible to the test.
TEST_F(Textures, DefaultPoolFillsGoThroughAStagingSurfaceOthersFillInPlace) {
  ASSERT_NE(MakeDevice(), nullptr);
  for (D3DPOOL pool : {D3DPOOL_DEFAULT, D3DPOOL_MANAGED}) {
    SCOPED_TRACE(pool);
    CD3DTexture t;
    ASSERT_TRUE(t.Create(10, 12, D3DFMT_A8R8G8B8, pool, pool == D3DPOOL_DEFAULT));
    ASSERT_TRUE(t.Fill(0xFF112233));
    // Recording starts after Fill, so the counted calls belong to FillRect alone: one
    // CreateImageSurface and one CopyRects for the default pool, none for the managed pool.
    d3d8::StartRecording();
    ASSERT_TRUE(t.FillRect(0x80FF0000, RECT{2, 3, 6, 5}));
    d3d8::StopRecording();
    size_t staged = 0;
    for (const std::string& name : CallNames(d3d8::TakeRecordedCalls()))
      staged += name == "CreateImageSurface" || name == "CopyRects";
    EXPECT_EQ(staged, pool == D3DPOOL_DEFAULT ? 2u : 0u);
    std::vector<uint32_t> px = ReadTexture(t);
    ASSERT_EQ(px.size(), 256u);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // Right and bottom of the rectangle are exclusive: {2, 3, 6, 5} covers x 2 to 5 and y 3 to
        // 4, eight pixels. Pixels of the managed texture outside 10 x 12 are not checked, as its
        // fill does not reach them.
        const bool inRect = x >= 2 && x < 6 && y >= 3 && y < 5;
        // A lockable texture is filled within its image size; Fill of a
        // default-pool one covers the whole allocated size.
        const bool filled = pool == D3DPOOL_DEFAULT || (x < 10 && y < 12);
        if (inRect) {
          EXPECT_EQ(px[size_t(y * 16 + x)], 0x80FF0000u) << x << "," << y;
        } else if (filled) {
          EXPECT_EQ(px[size_t(y * 16 + x)], 0xFF112233u) << x << "," << y;
        }
      }
    ASSERT_TRUE(t.Clear());
    px = ReadTexture(t);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (pool == D3DPOOL_DEFAULT || (x < 10 && y < 12)) {
          EXPECT_EQ(px[size_t(y * 16 + x)], 0u) << x << "," << y;
        }
  }
}

// A 4 x 2 picture with the colour key at (1, 0) and (2, 1).
BmpFixture KeyedPicture() {
  BmpFixture b;
  b.width = 4;
  b.height = 2;
  // Rows run from the top, index y * 4 + x: the key colour 0x00FF00 stands at index 1, which is
  // (1, 0), and at index 6, which is (2, 1).
  b.pixels = {0x102030, 0x00FF00, 0x405060, 0xFFFFFF, 0x000000, 0x8090A0, 0x00FF00, 0x336699};
  return b;
}

// Each case loads a file and compares every pixel with an expected value built from the picture.
// An .alp file of the same base name supplies one alpha byte per pixel without being named in the
// call; keyed.bmp has none, so its alpha starts at 255.
TEST_F(Textures, KeyedAndAlphaMaskedLoadsReadBackThroughTheirLock) {
  ASSERT_NE(MakeDevice(), nullptr);
  const BmpFixture b = KeyedPicture();
  WriteFileBytes("keyed.bmp", b.Bytes());
  const std::vector<uint8_t> plane = {255, 0, 128, 64, 1, 2, 3, 250};
  WriteFileBytes("planed.bmp", b.Bytes());
  WriteFileBytes("planed.alp", plane);
  struct Case {
    const char* name;
    const char* file;
    int kind;  // 0 plain, 1 keyed, 2 alpha mask
    D3DFORMAT format;
  } cases[] = {
      {"keyed A8R8G8B8", "keyed.bmp", 1, D3DFMT_A8R8G8B8},
      {"plain A8R8G8B8", "keyed.bmp", 0, D3DFMT_A8R8G8B8},
      {"plane A8R8G8B8", "planed.bmp", 0, D3DFMT_A8R8G8B8},
      {"plane and key", "planed.bmp", 1, D3DFMT_A8R8G8B8},
      {"keyed A4R4G4B4", "keyed.bmp", 1, D3DFMT_A4R4G4B4},
      {"alpha mask", "keyed.bmp", 2, D3DFMT_A8R8G8B8},
      {"keyed X8R8G8B8 (no alpha)", "keyed.bmp", 1, D3DFMT_X8R8G8B8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CD3DTexture t;
    const bool loaded = c.kind == 2 ? t.LoadAlphaFromFile(c.file, c.format, D3DPOOL_MANAGED)
                                    : t.LoadFromFile(c.file, c.format, D3DPOOL_MANAGED, c.kind == 1);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(t.GetFileName(), c.file);
    EXPECT_EQ(t.IsAlphaMask(), c.kind == 2);
    EXPECT_EQ(t.GetSize().cx, 4);
    EXPECT_EQ(t.GetTextureSize().cy, 2);
    // Declared after the texture, the guard is destroyed first, so each pass unlocks the rows
    // before the texture goes.
    CImageLock lock(&t);
    ASSERT_TRUE(lock.IsLocked());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        const uint32_t rgb = b.pixels[size_t(y * 4 + x)];
        const uint32_t got = t.GetPixel(x, y);
        uint32_t alpha = 255;
        // The order of these tests is the rule of precedence. An alpha mask takes its alpha from
        // the low byte of the colour, so 0x102030 gives 0x30. The key comes before the plane: at
        // (2, 1) the plane holds 3, but the keyed load reads 0.
        if (c.kind == 2)
          alpha = rgb & 0xFF;
        else if (c.kind == 1 && rgb == 0x00FF00)
          alpha = 0;
        else if (std::string(c.file) == "planed.bmp")
          alpha = plane[size_t(y * 4 + x)];
        // X8R8G8B8 has no alpha bits to store the key in, so the keyed pixels read back opaque
        // like the rest.
        if (c.format == D3DFMT_X8R8G8B8) alpha = 255;
        if (c.format == D3DFMT_A4R4G4B4) {
          // Four bits are kept of each channel. Alpha comes back as nibble * 16 + 15, except that
          // 0 stays 0, so the 255 and 0 of this case survive. Colours come back with the low
          // nibble cleared: 0x336699 reads 0x306090.
          const uint32_t a = alpha >> 4 ? (alpha >> 4) * 16 + 15 : 0;
          EXPECT_EQ(got, a << 24 | (rgb & 0xF0F0F0)) << x << "," << y;
        } else if (c.kind == 2) {
          EXPECT_EQ(got >> 24, alpha) << x << "," << y;  // the colour is not written
        } else {
          EXPECT_EQ(got, alpha << 24 | rgb) << x << "," << y;
        }
      }
  }
  CD3DTexture t;
  // A missing file, a null bitmap and one that was never opened all return false, and the texture
  // is still empty after the three attempts.
  EXPECT_FALSE(t.LoadFromFile("missing.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_FALSE(t.LoadFromBitmap(nullptr, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  CImageFile closed;
  EXPECT_FALSE(t.LoadFromBitmap(&closed, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_FALSE(t.IsValid());
}

// A texture loaded from a file is rebuilt by reading the file again, with its key or mask setting,
// format and pool; one made by Create is rebuilt at its size without its contents being checked. A
// texture released through SaveAndRelease before the loss is left alone by the reset until its
// owner calls RestoreSaved.
TEST_F(Textures, ALossAndResetReloadFilesAndRecreateEmptyTextures) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  WriteFileBytes("keyed.bmp", KeyedPicture().Bytes());
  CD3DTexture fromFile, mask, empty, owned, untouched;
  ASSERT_TRUE(fromFile.LoadFromFile("keyed.bmp", D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  ASSERT_TRUE(mask.LoadAlphaFromFile("keyed.bmp", D3DFMT_A4R4G4B4, D3DPOOL_MANAGED));
  ASSERT_TRUE(empty.Create(40, 30, D3DFORMAT(103), D3DPOOL_DEFAULT, true));
  ASSERT_TRUE(owned.Create(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, false));
  ASSERT_TRUE(empty.Fill(0xFFFFFFFF));
  owned.SaveAndRelease();
  EXPECT_FALSE(owned.IsValid());
  // A reset notice without a loss changes nothing.
  untouched.OnDeviceReset();
  EXPECT_FALSE(untouched.IsValid());
  untouched.OnDeviceLost();  // empty: records an empty recipe

  // The file changes while the device is lost: the reset reads it again.
  d3d8::ProvokeDeviceLoss(device->GetD3DDevice8());
  // Key and colour trade places: (0, 0) becomes the key and (1, 0) an ordinary colour. Pixels kept
  // from before the loss, or a key mask kept from then, would show in the values read below.
  BmpFixture changed = KeyedPicture();
  changed.pixels[0] = 0x00FF00;
  changed.pixels[1] = 0xABCDEF;
  WriteFileBytes("keyed.bmp", changed.Bytes());
  d3d8::RegainDeviceFocus(device->GetD3DDevice8());
  ASSERT_TRUE(device->Restore());

  ASSERT_TRUE(fromFile.IsValid());
  EXPECT_EQ(fromFile.GetPool(), D3DPOOL_DEFAULT);
  EXPECT_EQ(fromFile.GetFormat(), D3DFMT_A8R8G8B8);
  EXPECT_EQ(fromFile.GetFileName(), "keyed.bmp");
  std::vector<uint32_t> px = ReadTexture(fromFile);
  ASSERT_EQ(px.size(), 8u);
  // Keying clears the alpha and keeps the colour: 0x00FF00 reads back as 0x0000FF00, with alpha 0
  // over the green.
  EXPECT_EQ(px[0], 0x0000FF00u);  // the new key pixel, keyed again
  EXPECT_EQ(px[1], 0xFFABCDEFu);
  ASSERT_TRUE(mask.IsValid());
  EXPECT_TRUE(mask.IsAlphaMask());
  EXPECT_EQ(mask.GetFormat(), D3DFMT_A4R4G4B4);
  EXPECT_EQ(mask.GetPool(), D3DPOOL_MANAGED);
  ASSERT_TRUE(empty.IsValid());
  EXPECT_EQ(empty.GetSize().cx, 40);
  EXPECT_EQ(empty.GetSize().cy, 30);
  EXPECT_TRUE(empty.IsRenderTarget());
  EXPECT_TRUE(empty.IsDefaultFormat());
  EXPECT_EQ(empty.GetFileName(), "");
  EXPECT_EQ(empty.GetSavedParams().width, 0);  // the recipe is cleared once rebuilt
  EXPECT_FALSE(owned.IsValid());               // its owner rebuilds it
  EXPECT_FALSE(untouched.IsValid());
  untouched.OnDeviceReset();  // its empty recipe rebuilds nothing
  EXPECT_FALSE(untouched.IsValid());
  // Still one entry: releasing at the loss and creating again at the reset must not register the
  // texture twice, or it would get two notices at the next reset.
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&fromFile), 1u);

  // The parameters saved by SaveAndRelease have survived the device's own loss and reset, and they
  // bring back both size and pool.
  owned.RestoreSaved();
  ASSERT_TRUE(owned.IsValid());
  EXPECT_EQ(owned.GetSize().cx, 8);
  EXPECT_EQ(owned.GetPool(), D3DPOOL_DEFAULT);
  // Restore of the image face is a reset notice: nothing without a loss.
  EXPECT_TRUE(owned.Restore());
  EXPECT_TRUE(owned.IsValid());
  // Destruction of the device tells textures to release.
  CDirect3D8Manager::Destroy(Hwnd());
  EXPECT_FALSE(fromFile.IsValid());
  EXPECT_FALSE(empty.IsValid());
}

// Release looks for the texture at the device's stages, here 0 and 3, and clears it there, so no
// stage keeps a pointer to a released texture. Stage 1, which holds another texture, must be left
// as it was.
TEST_F(Textures, ReleaseUnbindsTheTextureFromItsStages) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  CD3DTexture t, other;
  ASSERT_TRUE(t.Create(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(other.Create(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(device->SetTexture(3, &t));
  ASSERT_TRUE(device->SetTexture(0, &t));
  ASSERT_TRUE(device->SetTexture(1, &other));
  t.Release();
  EXPECT_EQ(device->GetTexture(3), nullptr);
  EXPECT_EQ(device->GetTexture(0), nullptr);
  EXPECT_EQ(device->GetTexture(1), static_cast<ID3DTexture*>(&other));
}

// The picture travels from a software image to a default-pool texture, from there to a managed
// texture and back into a software image, so one comparison at the end checks all three copies.
TEST_F(Textures, CopiesBetweenImagesTexturesAndSurfaces) {
  ASSERT_NE(MakeDevice(), nullptr);
  CSoftImage picture;
  ASSERT_TRUE(picture.Create(6, 4, false, false, 22, 0));
  // Red grows by 40 a column and blue by 60 a row, so no two pixels are alike and a shift by a
  // single pixel shows. The largest values, 200 and 180, still fit a byte.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) picture.SetPixel(x, y, uint32_t(x * 40) << 16 | uint32_t(y * 60));
  CD3DTexture t;
  ASSERT_TRUE(t.Create(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, false));
  ASSERT_TRUE(t.Fill(0xFF000000));
  ASSERT_TRUE(t.CopyFromImage(&picture, 1, 2, 2, 1, 3, 2));  // (2..4, 1..2) of the picture at (1, 2)
  CD3DTexture copy;
  ASSERT_TRUE(copy.Create(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(copy.CopyFromTexture(&t, 0, 0, 0, 0, 8, 8));
  EXPECT_FALSE(t.IsSurfaceAcquired());
  EXPECT_FALSE(copy.IsSurfaceAcquired());
  CSoftImage back;
  ASSERT_TRUE(back.Create(8, 8, false, false, 22, 0));
  // Blue appears nowhere in the expected surroundings, so a pixel that the copy back misses stands
  // out.
  ASSERT_TRUE(back.Fill(0xFF0000FF));
  ASSERT_TRUE(CopyTextureRectToImage(&back, &copy, 0, 0, 0, 0, 8, 8));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 1 && x < 4 && y >= 2 && y < 4;
      // The destination starts at (1, 2) and the source at (2, 1), hence x + 1 and y - 1: pixel
      // (1, 2) must show picture pixel (2, 1), red 80 and blue 60.
      const uint32_t want = inside ? picture.GetPixel(x + 1, y - 1) : 0xFF000000u;
      EXPECT_EQ(back.GetPixel(x, y), want) << x << "," << y;
    }
  EXPECT_FALSE(t.CopyFromImage(nullptr, 0, 0, 0, 0, 1, 1));
  EXPECT_FALSE(CopyTextureRectToImage(&back, nullptr, 0, 0, 0, 0, 1, 1));
  CD3DTexture none;
  // A source texture that was never created is refused like the null pointers around it.
  EXPECT_FALSE(copy.CopyFromTexture(&none, 0, 0, 0, 0, 1, 1));
  EXPECT_FALSE(copy.UploadFromSurface(nullptr, 0, 0, 0, 0, 1, 1));
}

// Textures out on loan are distinct objects even for equal requests. Given back, one of them is
// lent again for the next matching request, and those on loan during a loss are usable after the
// reset through the pointers the caller already holds.
TEST_F(Textures, ThePoolLendsRealTexturesAgainAndTheyComeBackAfterAReset) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  CD3DTexturePool* pool = device->GetTexturePool();
  ID3DTexture* first = device->CreatePoolTexture(200, 100, D3DFMT_A8R8G8B8, true);
  ID3DTexture* second = device->CreatePoolTexture(200, 100, D3DFMT_A8R8G8B8, true);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  ASSERT_NE(dynamic_cast<CD3DTexture*>(first), nullptr);
  // The pool counts allocated bytes: 200 x 100 becomes 256 x 128, 131072 bytes at four a pixel, so
  // two textures make 262144.
  EXPECT_EQ(pool->GetUsed(), 2 * 256 * 128 * 4);
  UINT w = 0, h = 0;
  first->GetSize(&w, &h);
  EXPECT_EQ(w, 200u);
  first->GetTextureSize(&w, &h);
  EXPECT_EQ(h, 128u);
  device->ReleasePoolTexture(first);
  device->ReleasePoolTexture(second);
  // Both textures are free now, and the one given back first is the one lent again.
  EXPECT_EQ(device->CreatePoolTexture(200, 100, D3DFMT_A8R8G8B8, true), first);
  // A render target of the pool survives a reset in the back buffer's format.
  ID3DTexture* screen = device->CreatePoolTexture(64, 64, D3DFORMAT(103), true);
  ASSERT_NE(screen, nullptr);
  d3d8::ProvokeDeviceLoss(device->GetD3DDevice8());
  d3d8::RegainDeviceFocus(device->GetD3DDevice8());
  ASSERT_TRUE(device->Restore());
  EXPECT_NE(screen->GetD3DTexture(), nullptr);
  EXPECT_NE(first->GetD3DTexture(), nullptr);
  EXPECT_TRUE(static_cast<CD3DTexture*>(screen)->IsRenderTarget());
  // A non-null pointer alone would not show that the rebuilt texture works, so it is bound as the
  // target, cleared and read back. The default target is set again before the read.
  EXPECT_TRUE(device->SetRenderTargetTexture(screen));
  EXPECT_TRUE(device->ClearTarget(0xFF00FF00));
  EXPECT_TRUE(device->DefaultRenderTargetAndZBuffer());
  EXPECT_EQ(ReadTexture(*static_cast<CD3DTexture*>(screen))[0], 0xFF00FF00u);
  device->ReleasePoolTexture(first);
  device->ReleasePoolTexture(screen);
}

// A one-texture drawable image of one colour that counts its replacing
// rectangle draws (the blur's only use of the image).
class SolidTextureImage : public CSingleTextureImage {
 public:
  SolidTextureImage(int w, int h, D3DCOLOR colour) {
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // does not allow.
    EXPECT_TRUE(Create(w, h, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    EXPECT_TRUE(Fill(colour));
  }
  using CTextureImage::DrawRectReplace;
  // Declaring this overload hides the base's others of the same name, which is why the
  // using-declaration stands above it. The call is counted and then passed on, so the image is
  // still drawn.
  bool DrawRectReplace(CFloatRect dst, CFloatRect src, D3DCOLOR colour) override {
    ++draws;
    return CSingleTextureImage::DrawRectReplace(dst, src, colour);
  }
  int draws = 0;
};

// Blurring a single colour must give that colour again everywhere, whatever the weights, as long
// as they add up to one. The tolerance of 3 allows for rounding in 8-bit channels over two passes.
// The 8 x 8 image has to cover the whole 16 x 16 destination, which starts out red so that an
// unwritten pixel fails.
TEST_F(Textures, AnImageIsBlurredOverAScratchTextureOfThePool) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  SolidTextureImage image(8, 8, 0xFF4080C0);
  CD3DTexture destination;
  ASSERT_TRUE(destination.Create(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  ASSERT_TRUE(destination.Fill(0xFFFF0000));
  ASSERT_TRUE(BlurTextureImage(device, &destination, &image, 1.5));
  EXPECT_EQ(image.draws, 1);
  const std::vector<uint32_t> px = ReadTexture(destination);
  ASSERT_EQ(px.size(), 256u);
  for (size_t i = 0; i < px.size(); ++i) {
    EXPECT_NEAR(int((px[i] >> 16) & 255), 0x40, 3) << i;
    EXPECT_NEAR(int((px[i] >> 8) & 255), 0x80, 3) << i;
    EXPECT_NEAR(int(px[i] & 255), 0xC0, 3) << i;
  }
  // The scratch texture must be gone from the pool altogether: neither an entry nor a byte is left
  // after the blur.
  EXPECT_EQ(device->GetTexturePool()->GetCount(), 0u);
  EXPECT_EQ(device->GetTexturePool()->GetUsed(), 0);
  // Both passes straight between two real render targets.
  CD3DTexture source;
  ASSERT_TRUE(source.Create(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  ASSERT_TRUE(source.Fill(0xFF808080));
  // The passes swap roles: the first reads source and writes destination, the second reads
  // destination and writes source. No pass reads the texture it draws to, and the final picture
  // ends up in source.
  ASSERT_TRUE(ApplyBlurPass1(device, &destination, &source, 2.0));
  ASSERT_TRUE(ApplyBlurPass2(device, &source, &destination, 2.0));
  for (uint32_t p : ReadTexture(source)) EXPECT_NEAR(int((p >> 8) & 255), 0x80, 3);
}

}  // namespace
