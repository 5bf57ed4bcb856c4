// The bitmap-fade mask: sizes and pitches, tiling and cutting, the
// blue-channel rule of every format, the softness, the refusals (sizes from
// callers and files included), the mask texture on capable and weaker
// devices and across a device reset, and one object for threads that ask
// first at once.
#include <climits>
#include <set>
#include <thread>

#include "bitmap_fade_fixture.h"
#include "image/soft_image.h"
#include "pixel_core/pixel_reference.h"

namespace {

using MaskTest = BitmapFadeTest;

int MaskAt(int x, int y) {
  CBitmapFadeMask& m = GetBitmapFadeMask();
  return m.GetBits()[size_t(y) * size_t(m.GetPitch()) + size_t(x)];
}
bool IsEmpty(CBitmapFadeMask& m) {
  return m.GetBits() == nullptr && m.GetWidth() == 0 && m.GetHeight() == 0 && m.GetPitch() == 0;
}

TEST_F(MaskTest, SizesPitchesAndTheFilesOwnSizeForZero) {
  WriteMask("m.bmp", 7, 3, [](int x, int y) { return x * 30 + y; });
  struct Case {
    int width, height;
    int wantWidth, wantHeight, wantPitch;
  } cases[] = {
      {800, 600, 800, 600, 800}, {801, 600, 801, 600, 804}, {1, 1, 1, 1, 4}, {2, 5, 2, 5, 4},
      {3, 2, 3, 2, 4},           {5, 1, 5, 1, 8},           {0, 0, 7, 3, 8}, {0, 9, 7, 9, 8},
      {4, 0, 4, 3, 4},
  };
  CBitmapFadeMask& m = GetBitmapFadeMask();
  for (const Case& c : cases) {
    ASSERT_TRUE(LoadBitmapFadeMask("m.bmp", c.width, c.height)) << c.width << " x " << c.height;
    EXPECT_EQ(m.GetWidth(), c.wantWidth);
    EXPECT_EQ(m.GetHeight(), c.wantHeight);
    EXPECT_EQ(m.GetPitch(), c.wantPitch) << c.width << " x " << c.height;
  }
}

TEST_F(MaskTest, ASmallPictureRepeatsALargeOneIsCutNothingIsScaled) {
  // Blue values a, b (top row) and c, d (bottom row); red and green differ
  // so only blue can come through.
  WriteBmp("2x2.bmp", 2, 2, [](int x, int y) { return 0x7F3300u | uint32_t(10 + 20 * x + 100 * y); });
  ASSERT_TRUE(LoadBitmapFadeMask("2x2.bmp", 3, 3));
  const int a = 10, b = 30, c = 110, d = 130;
  const int want[3][3] = {{a, b, a}, {c, d, c}, {a, b, a}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(MaskAt(x, y), want[y][x]) << x << "," << y;

  const auto blue = [](int x, int y) { return uint32_t((x * 7 + y * 13) & 255); };
  WriteBmp("big.bmp", 1024, 768, [&](int x, int y) { return 0xFF0000u | blue(x, y); });
  ASSERT_TRUE(LoadBitmapFadeMask("big.bmp", 800, 600));
  for (int y = 0; y < 600; y += 7)
    for (int x = 0; x < 800; ++x) ASSERT_EQ(MaskAt(x, y), int(blue(x, y))) << x << "," << y;
  EXPECT_EQ(MaskAt(799, 599), int(blue(799, 599)));
}

TEST_F(MaskTest, TheMaskIsTheBlueChannelWidenedInEveryFormat) {
  // A file: grey 128 gives 128, pure red 0, pure blue 255.
  WriteBmp("grey.bmp", 3, 1, [](int x, int) { return x == 0 ? 0x808080u : x == 1 ? 0xFF0000u : 0x0000FFu; });
  ASSERT_TRUE(LoadBitmapFadeMask("grey.bmp", 0, 0));
  EXPECT_EQ(MaskAt(0, 0), 128);
  EXPECT_EQ(MaskAt(1, 0), 0);
  EXPECT_EQ(MaskAt(2, 0), 255);
  // An 8-bit grey file, as transition masks are made.
  BmpFixture grey;
  grey.width = 3;
  grey.height = 1;
  grey.bits = 8;
  grey.pixels = {0, 7, 255};
  for (uint32_t i = 0; i < 256; ++i) grey.palette.push_back(i * 0x010101u);
  WriteFileBytes("grey8.bmp", grey.Bytes());
  ASSERT_TRUE(LoadBitmapFadeMask("grey8.bmp", 0, 0));
  EXPECT_EQ(MaskAt(0, 0), 0);
  EXPECT_EQ(MaskAt(1, 0), 7);
  EXPECT_EQ(MaskAt(2, 0), 255);
  // Pictures in memory: each format's blue widened with zero low bits (the
  // 5-bit blue times 8, the 4-bit blue times 16 ...).
  for (int format : {20, 21, 22, 23, 24, 25, 26, 27, 29, 30}) {
    CSoftImage image;
    ASSERT_TRUE(image.Create(4, 2, false, false, format, 0)) << format;
    ASSERT_TRUE(image.Lock());
    const int bytes = ref::Bytes(format);
    std::vector<uint32_t> values;
    for (int i = 0; i < 8; ++i) {
      const uint32_t v = (0x9E3779B9u * uint32_t(i + format)) & (bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1);
      values.push_back(v);
      BYTE* p = image.GetBits() + ptrdiff_t(i / 4) * image.GetPitch() + ptrdiff_t(i % 4) * bytes;
      for (int k = 0; k < bytes; ++k) p[k] = BYTE(v >> (8 * k));
    }
    image.Unlock();
    CBitmapFadeMask& m = GetBitmapFadeMask();
    ASSERT_TRUE(m.LoadFromImage(&image, 0, 0)) << format;
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(MaskAt(i % 4, i / 4), int(ref::Widen(format, values[size_t(i)]).b))
          << "format " << format << std::hex << " value " << values[size_t(i)];
  }
  // The four the loader's own table names, spelled out.
  struct Case {
    int format;
    uint32_t value;
    int mask;
  } cases[] = {{23, 0x001F, 0xF8}, {23, 0xFFE0, 0}, {26, 0x000F, 0xF0}, {26, 0x1234, 0x40}, {21, 0x00123456, 0x56}};
  for (const Case& c : cases) {
    CSoftImage image;
    ASSERT_TRUE(image.Create(1, 1, false, false, c.format, 0));
    image.Lock();
    for (int k = 0; k < ref::Bytes(c.format); ++k) image.GetBits()[k] = BYTE(c.value >> (8 * k));
    image.Unlock();
    ASSERT_TRUE(GetBitmapFadeMask().LoadFromImage(&image, 1, 1));
    EXPECT_EQ(MaskAt(0, 0), c.mask) << c.format << std::hex << " " << c.value;
  }
}

class UnlockableImage : public CSoftImage {
 public:
  bool Lock() override { return false; }
};

TEST_F(MaskTest, RefusedLoadsLeaveTheMaskEmptyAndKeepTheSoftness) {
  WriteMask("m.bmp", 4, 4, [](int x, int y) { return x + y; });
  CBitmapFadeMask& m = GetBitmapFadeMask();
  SetBitmapFadeSoftness(77);
  CSoftImage empty;
  UnlockableImage unlockable;
  ASSERT_TRUE(unlockable.Create(4, 4, false, false, 20, 0));
  CSoftImage good;
  ASSERT_TRUE(good.Create(4, 4, false, false, 20, 0));
  struct Case {
    const char* what;
    std::function<bool()> load;
  } cases[] = {
      {"a missing file", [] { return LoadBitmapFadeMask("none.bmp", 800, 600); }},
      {"a damaged file", [] {
         WriteFileBytes("bad.bmp", {'B', 'M', 1, 2, 3});
         return LoadBitmapFadeMask("bad.bmp", 800, 600);
       }},
      {"a null picture", [&] { return m.LoadFromImage(nullptr, 8, 8); }},
      {"a picture of no size", [&] { return m.LoadFromImage(&empty, 8, 8); }},
      {"a picture that cannot be locked", [&] { return m.LoadFromImage(&unlockable, 8, 8); }},
      {"a negative width", [&] { return m.LoadFromImage(&good, -1, 8); }},
      {"a negative height", [] { return LoadBitmapFadeMask("m.bmp", 8, -8); }},
      {"a width past the limit", [] { return LoadBitmapFadeMask("m.bmp", kMaxBitmapFadeMaskSide + 1, 1); }},
      {"a height past the limit", [&] { return m.LoadFromImage(&good, 1, kMaxBitmapFadeMaskSide + 1); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(LoadBitmapFadeMask("m.bmp", 8, 8));
    EXPECT_FALSE(m.GetBits() == nullptr);
    EXPECT_FALSE(c.load()) << c.what;
    EXPECT_TRUE(IsEmpty(m)) << c.what;
    EXPECT_EQ(m.GetSoftness(), 77) << c.what;
  }
  // The largest side the limit allows still loads.
  EXPECT_TRUE(m.LoadFromImage(&good, kMaxBitmapFadeMaskSide, 2));
  EXPECT_EQ(m.GetPitch(), kMaxBitmapFadeMaskSide);
}

TEST_F(MaskTest, SoftnessIsClampedStartsAt255AndSurvivesFreeAndLoads) {
  CBitmapFadeMask fresh;
  EXPECT_EQ(fresh.GetSoftness(), 255);
  EXPECT_TRUE(IsEmpty(fresh));
  for (auto [set, want] : {std::pair{-5, 0}, {300, 255}, {0, 0}, {128, 128}, {255, 255}, {INT_MIN, 0}}) {
    SetBitmapFadeSoftness(set);
    EXPECT_EQ(GetBitmapFadeMask().GetSoftness(), want) << set;
  }
  SetBitmapFadeSoftness(9);
  WriteMask("m.bmp", 2, 2, [](int, int) { return 1; });
  ASSERT_TRUE(LoadBitmapFadeMask("m.bmp", 0, 0));
  GetBitmapFadeMask().Free();
  EXPECT_TRUE(IsEmpty(GetBitmapFadeMask()));
  EXPECT_EQ(GetBitmapFadeMask().GetSoftness(), 9);
}

TEST_F(MaskTest, TheTextureIsLoadedOnlyOnDevicesWithTwoStagesAndPixelShader12) {
  WriteMask("m.bmp", 40, 30, [](int x, int y) { return (x * 5 + y) & 255; });
  struct Case {
    const char* what;
    d3d8::Profile profile;
    int stages;
    DWORD shader;
    bool texture;
  } cases[] = {
      {"full profile", d3d8::Profile::kFull, 4, D3DPS_VERSION(1, 4), true},
      {"two stages, pixel shader 1.2", d3d8::Profile::kFull, 2, D3DPS_VERSION(1, 2), true},
      {"one stage", d3d8::Profile::kFull, 1, D3DPS_VERSION(1, 4), false},
      {"pixel shader 1.1", d3d8::Profile::kFull, 4, D3DPS_VERSION(1, 1), false},
      {"basic profile", d3d8::Profile::kBasic, 2, 0, false},
  };
  for (const Case& c : cases) {
    UseDevice(c.profile, [&] {
      d3d8::SetMaxTextureBlendStages(c.stages);
      d3d8::SetPixelShaderVersion(c.shader);
    });
    EXPECT_TRUE(LoadBitmapFadeMask("m.bmp", W, H)) << c.what;
    EXPECT_EQ(GetBitmapFadeMask().GetWidth(), W) << c.what;
    CD3DTexture& t = GetBitmapFadeMaskTexture();
    ASSERT_EQ(t.IsValid(), c.texture) << c.what;
    if (!c.texture) continue;
    // The file's own size, A8R8G8B8 in the managed pool, blue in alpha.
    EXPECT_EQ(t.GetSize().cx, 40);
    EXPECT_EQ(t.GetSize().cy, 30);
    EXPECT_EQ(t.GetFormat(), int(D3DFMT_A8R8G8B8));
    EXPECT_EQ(t.GetPool(), D3DPOOL_MANAGED);
    const std::vector<uint32_t> texels = ReadTexture(t);
    const int pitch = t.GetTextureSize().cx;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        ASSERT_EQ(texels[size_t(y * pitch + x)] >> 24, uint32_t((x * 5 + y) & 255)) << x << "," << y;
  }
}

TEST_F(MaskTest, WithoutADeviceTheMaskLoadsAndTheTextureStaysAsItWas) {
  WriteMask("a.bmp", 8, 8, [](int, int) { return 10; });
  WriteMask("b.bmp", 4, 4, [](int, int) { return 20; });
  ASSERT_TRUE(LoadBitmapFadeMask("a.bmp", 16, 16));
  ASSERT_TRUE(GetBitmapFadeMaskTexture().IsValid());
  CDirect3D8Manager::Destroy(Hwnd());
  m_Device = nullptr;
  // The device's end released the texture; a load now leaves it so.
  EXPECT_TRUE(LoadBitmapFadeMask("b.bmp", 16, 16));
  EXPECT_EQ(MaskAt(15, 15), 20);
  EXPECT_FALSE(GetBitmapFadeMaskTexture().IsValid());
}

TEST_F(MaskTest, ATextureThatCannotBeLoadedEmptiesTheMask) {
  WriteMask("m.bmp", 8, 8, [](int, int) { return 10; });
  d3d8::RefusePool(D3DPOOL_MANAGED);
  EXPECT_FALSE(LoadBitmapFadeMask("m.bmp", 16, 16));
  EXPECT_TRUE(IsEmpty(GetBitmapFadeMask()));
  EXPECT_FALSE(GetBitmapFadeMaskTexture().IsValid());
}

TEST_F(MaskTest, TheTextureRebuildsItselfFromItsFileAfterAReset) {
  WriteMask("m.bmp", 16, 8, [](int x, int) { return x * 16; });
  ASSERT_TRUE(LoadBitmapFadeMask("m.bmp", W, H));
  d3d8::ProvokeDeviceLoss(m_Device->GetD3DDevice8());
  EXPECT_FALSE(m_Device->Restore());
  EXPECT_FALSE(GetBitmapFadeMaskTexture().IsValid());
  d3d8::RegainDeviceFocus(m_Device->GetD3DDevice8());
  ASSERT_TRUE(m_Device->Restore());
  CD3DTexture& t = GetBitmapFadeMaskTexture();
  ASSERT_TRUE(t.IsValid());
  const std::vector<uint32_t> texels = ReadTexture(t);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(texels[size_t(x)] >> 24, uint32_t(x * 16)) << x;
}

// No fixture: each test runs in a process of its own, so these are the first calls.
TEST(BitmapFadeMaskSingletons, ThreadsAskingFirstAtOnceGetOneMaskAndOneTexture) {
  std::vector<std::thread> threads;
  std::vector<CBitmapFadeMask*> masks(8);
  std::vector<CD3DTexture*> textures(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      masks[size_t(i)] = &GetBitmapFadeMask();
      textures[size_t(i)] = &GetBitmapFadeMaskTexture();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<CBitmapFadeMask*>(masks.begin(), masks.end()).size(), 1u);
  EXPECT_EQ(std::set<CD3DTexture*>(textures.begin(), textures.end()).size(), 1u);
  EXPECT_EQ(masks[0], &GetBitmapFadeMask());
  // The mask is what the mask-alpha blit reads.
  EXPECT_EQ(GetMaskAlphaSource(), static_cast<IMaskAlphaSource*>(&GetBitmapFadeMask()));
}

}  // namespace
