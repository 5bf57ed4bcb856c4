// The transitions that work on the CPU: the ZyamiZyami software path shows
// the picture where its runs leave pixels unwritten, and the dissolves and
// ZyamiZyami still draw on a device whose largest texture is below the
// picture (through a tiled temporary), instead of cutting.
#include <algorithm>

#include "transition/dissolve_transitions.h"
#include "transition/software_frame.h"
#include "transition/zyami_transitions.h"
#include "transition_fixture.h"

namespace {

constexpr uint32_t kOut = 0xFFC04020u, kIn = 0xFF2040C0u;

// Pictures of stripes (rows and columns both show a tear) that hold no black.
uint32_t Stripes(int x, int y) {
  return 0xFF000000u | uint32_t(64 + (x * 7) % 160) << 16 | uint32_t(64 + (y * 5) % 160) << 8 | 0x60u;
}

class CpuTransitions : public TransitionTest {
 protected:
  // Remakes the device: the basic profile (no pixel shaders), or textures of
  // at most 512 x 512.
  void Remake(bool basic, bool smallTextures) {
    CDirect3D8Manager::Destroy(Hwnd());
    d3d8::SetProfile(basic ? d3d8::Profile::kBasic : d3d8::Profile::kFull);
    if (smallTextures) d3d8::SetMaxTextureSize(512, 512);
    m_Device = MakeDevice();
    ASSERT_NE(m_Device, nullptr);
  }
  static size_t Count(const std::vector<uint32_t>& f, uint32_t colour) {
    return size_t(std::count(f.begin(), f.end(), colour & 0xFFFFFF));
  }
};

TEST_F(CpuTransitions, TheZyamiSoftwarePathLeavesNoBlackBorder) {
  Remake(true, false);
  CTiledTextureImage* out = Picture(Stripes);
  CTiledTextureImage* in = Picture([](int x, int y) { return Stripes(y, x); });
  CTransitionZyamiZyami1 rows;
  CTransitionZyamiZyami2 columns;
  std::vector<std::vector<uint32_t>> frames;
  for (CTransitionEffect* e : {static_cast<CTransitionEffect*>(&rows), static_cast<CTransitionEffect*>(&columns)})
    for (int progress : {100, 300, 511, 700, 1000}) {
      m_Device->ClearTarget(kGreen);
      EXPECT_TRUE(e->RunBoth(m_Device, out, in, progress));
      frames.push_back(Frame());
      EXPECT_EQ(Count(frames.back(), 0xFF000000u), 0u) << (e == &rows ? "rows " : "columns ") << progress;
      EXPECT_EQ(Count(frames.back(), kGreen), 0u) << (e == &rows ? "rows " : "columns ") << progress;
    }
  WriteStrip("zyami_software", frames);
}

TEST_F(CpuTransitions, OnASmallTextureDeviceTheDissolvesAndZyamiStillDraw) {
  Remake(false, true);
  ASSERT_FALSE(FitsOneTexture(W, H));
  CTiledTextureImage* out = Flat(kOut);
  CTiledTextureImage* in = Flat(kIn);
  ASSERT_GT(out->GetTileCount().cx * out->GetTileCount().cy, 1);
  CTransitionBit1 dither;
  CTransitionBit2 spiral;
  CTransitionBit3 blocks;
  for (CTransitionEffect* e : {static_cast<CTransitionEffect*>(&dither), static_cast<CTransitionEffect*>(&spiral),
                               static_cast<CTransitionEffect*>(&blocks)}) {
    // Half-way, about half the outgoing picture is left over the incoming set.
    m_Device->ClearTarget(kIn);
    EXPECT_TRUE(e->RunOutgoing(m_Device, out, 512));
    const std::vector<uint32_t> f = Frame();
    const double left = double(Count(f, kOut)) / double(f.size());
    EXPECT_GT(left, 0.35);
    EXPECT_LT(left, 0.65);
    EXPECT_EQ(Count(f, kOut) + Count(f, kIn), f.size());
  }
  CTransitionZyamiZyami1 rows;
  CTransitionZyamiZyami2 columns;
  for (CTransitionEffect* e : {static_cast<CTransitionEffect*>(&rows), static_cast<CTransitionEffect*>(&columns)})
    for (int progress : {300, 700}) {
      m_Device->ClearTarget(kGreen);
      EXPECT_TRUE(e->RunBoth(m_Device, out, in, progress));
      const std::vector<uint32_t> f = Frame();
      EXPECT_EQ(Count(f, progress < 512 ? kOut : kIn), f.size()) << progress;
    }
}

TEST_F(CpuTransitions, AFrameThatFitsIsOneTextureAndOneThatDoesNotIsTiled) {
  Remake(false, true);
  CSoftwareFrame small, large;
  ASSERT_TRUE(small.Create(512, 300, D3DFMT_A8R8G8B8));
  ASSERT_TRUE(large.Create(W, H, D3DFMT_A8R8G8B8));
  EXPECT_FALSE(small.IsTiled());
  EXPECT_TRUE(large.IsTiled());
  // What is written into the tiled frame is drawn in place.
  CImage* image = large.GetImage();
  ASSERT_TRUE(image->Lock());
  for (int y = 0; y < H; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image->GetBits() + ptrdiff_t(y) * image->GetPitch());
    for (int x = 0; x < W; ++x) row[x] = x < W / 2 ? kOut : 0;  // the right half transparent
  }
  image->Unlock();
  m_Device->ClearTarget(kIn);
  EXPECT_TRUE(large.Draw(0xFFFFFFFFu));
  const std::vector<uint32_t> f = Frame();
  for (int y : {0, H / 2, H - 1})
    for (int x : {0, W / 2 - 1, W / 2, W - 1}) EXPECT_EQ(At(f, x, y), (x < W / 2 ? kOut : kIn) & 0xFFFFFF) << x << "," << y;
}

}  // namespace
