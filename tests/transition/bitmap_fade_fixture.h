// The bitmap-fade tests' fixture: the transition fixture with the mask
// singletons emptied before each test, grey-level mask files written into the
// test's folder, single-texture pictures, and switching the device's profile.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/single_texture_image.h"
#include "support/bmp_fixture.h"
#include "transition/bitmap_fade_mask.h"
#include "transition_fixture.h"

class BitmapFadeTest : public TransitionTest {
 protected:
  void SetUp() override {
    TransitionTest::SetUp();
    ResetMask();
  }
  void TearDown() override {
    ResetMask();
    m_Singles.clear();
    TransitionTest::TearDown();
  }
  static void ResetMask() {
    GetBitmapFadeMask().Free();
    GetBitmapFadeMask().SetSoftness(255);
    GetBitmapFadeMaskTexture().Release();
  }

  // A new device of the profile (hooks given are applied before it is made).
  void UseDevice(d3d8::Profile profile, const std::function<void()>& hooks = {}) {
    m_Singles.clear();
    m_Pictures.clear();
    GetBitmapFadeMaskTexture().Release();
    CDirect3D8Manager::Destroy(Hwnd());
    d3d8::SetProfile(profile);
    if (hooks) hooks();
    m_Device = MakeDevice();
    ASSERT_NE(m_Device, nullptr);
  }

  // A 24-bit file whose pixel (x, y) is rgb(x, y) (0x00RRGGBB).
  static void WriteBmp(const std::string& name, int w, int h, const std::function<uint32_t(int, int)>& rgb) {
    BmpFixture b;
    b.width = w;
    b.height = h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.pixels.push_back(rgb(x, y));
    WriteFileBytes(name, b.Bytes());
  }
  // A grey-level mask file.
  static void WriteMask(const std::string& name, int w, int h, const std::function<int(int, int)>& grey) {
    WriteBmp(name, w, h, [&](int x, int y) { return uint32_t(grey(x, y)) * 0x010101u; });
  }

  // A one-texture picture of the back buffer's size and format.
  CSingleTextureImage* Single(const std::function<uint32_t(int, int)>& pixel) {
    return FilledPicture(&m_Singles, pixel);
  }
  CSingleTextureImage* SingleFlat(uint32_t colour) {
    return Single([colour](int, int) { return colour; });
  }

  // Draws one frame of the effect over a target cleared to `in`.
  std::vector<uint32_t> RunFrame(CTransitionEffect* e, CTextureImage* out, uint32_t in, int progress,
                                 bool* result = nullptr) {
    const bool r = RunOn(e, in, out, nullptr, progress);
    if (result) *result = r;
    return Frame();
  }

  // One frame at full size, written where the strips go.
  void WriteFrame(const std::string& name, std::vector<uint32_t> frame) {
    for (uint32_t& p : frame) p |= 0xFF000000u;
    EXPECT_TRUE(raster::WritePng(StripDir() + name + ".png", frame.data(), W, H, W * 4, false));
  }

  std::vector<std::unique_ptr<CSingleTextureImage>> m_Singles;
};
