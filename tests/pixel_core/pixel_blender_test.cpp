// The blend cursor: mode selection, its fields after construction, and a walk
// over a clipped rectangle following the cursor contract.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_blender.h"
#include "pixel/core/pixel_pair_table.h"

namespace {

TEST(PixelBlender, ModeFollowsThePlanesAndTheKeyByte) {
  BYTE pixels[4] = {}, dplane[1] = {}, splane[1] = {};
  struct Case {
    bool dst, src;
    uint32_t useColorKey;
    int32_t mode;
  };
  const Case cases[] = {
      {false, false, 0, 0},     {false, false, 1, 1},     {false, false, 0x100, 0},  // only the low byte counts
      {false, false, 0xFF, 1},  {false, true, 0, 2},      {false, true, 1, 2},       // key ignored with a plane
      {true, false, 0, 3},      {true, false, 1, 3},      {true, true, 0, 4},
      {true, true, 1, 4},
  };
  for (const Case& c : cases) {
    CPixelBlender b(pixels, pixels, c.dst ? dplane : nullptr, c.src ? splane : nullptr, c.useColorKey, 0, 4, 4, 1, 1);
    EXPECT_EQ(b.mode, c.mode) << c.dst << c.src << " " << c.useColorKey;
  }
}

TEST(PixelBlender, ConstructionSetsCursorsAndForcesAbsentPitchesToZero) {
  BYTE dst[64] = {}, src[64] = {}, splane[16] = {};
  CPixelBlender b(dst, src, nullptr, splane, 1, 0x11223344, 32, -16, 77, 8);
  EXPECT_EQ(b.dstRow, dst);
  EXPECT_EQ(b.srcRow, src);
  EXPECT_EQ(b.dstAlphaRow, nullptr);
  EXPECT_EQ(b.srcAlphaRow, splane);
  EXPECT_EQ(b.dstAlphaPitch, 0);
  EXPECT_EQ(b.srcAlphaPitch, 8);
  EXPECT_EQ(b.hasDstAlpha, 0);
  EXPECT_EQ(b.hasSrcAlpha, 1);
  EXPECT_EQ(b.dstPitch, 32);
  EXPECT_EQ(b.srcPitch, -16);
  EXPECT_EQ(b.colorKey, 0x11223344u);
  // Stepping rows keeps the absent plane's cursor null.
  for (int i = 0; i < 3; ++i) b.dstAlphaRow += b.dstAlphaPitch;
  EXPECT_EQ(b.dstAlphaRow, nullptr);
}

TEST(PixelBlender, SourcePlaneModeWeightsByAlphaMulOfPlaneAndOpacity) {
  // Plane 128 at opacity 255 blends with weight 128; plane 255 at opacity 100 with 100.
  struct Case {
    BYTE plane;
    int opacity;
    BYTE weight;
  };
  for (const Case c : {Case{128, 255, 128}, Case{255, 100, 100}, Case{0, 255, 0}, Case{200, 128, 100}}) {
    CPixelR8G8B8 d{{10, 20, 30}}, want = d;
    const CPixelR8G8B8 s{{200, 150, 100}};
    CPixelBlender b(d.m_Bytes, s.m_Bytes, nullptr, &c.plane, 0, 0, 3, 3, 1, 1);
    b.BlendAt_R8G8B8_R8G8B8(0, 0, c.opacity);
    want.Blend_R8G8B8(s, c.weight);
    EXPECT_EQ(d.Value(), want.Value()) << int(c.plane) << " " << c.opacity;
  }
}

TEST(PixelBlender, DestinationPlaneModeIgnoresTheColourKey) {
  CPixelX8R8G8B8 d{{0, 0, 0, 0}};
  const CPixelX8R8G8B8 s{{1, 2, 3, 0}};
  BYTE dplane = 0;
  CPixelBlender b(d.m_Bytes, s.m_Bytes, &dplane, nullptr, 1, s.Wide(), 4, 4, 1, 0);
  EXPECT_EQ(b.mode, 3);
  b.BlendAt_X8R8G8B8_X8R8G8B8(0, 0, 255);
  EXPECT_EQ(d.Value(), s.Value());
  EXPECT_EQ(dplane, 255);
}

// A walk over a clipped rectangle as the blending walkers do it, for every
// pair and mode; the result must equal per-pixel operator calls at the same
// pixels, and nothing outside the clipped rectangle may change.
template <class D, class S>
void WalkAndCompare(std::mt19937& rng, int mode) {
  const int dw = 13, dh = 9, sw = 11, sh = 7;
  const ptrdiff_t dpitch = dw * D::kBytes + 5, spitch = -(sw * S::kBytes + 3);  // a bottom-up source
  std::vector<BYTE> dbuf(dpitch * dh), sbuf(-spitch * sh), dplane(dw * dh), splane(sw * sh);
  for (auto* v : {&dbuf, &sbuf, &dplane, &splane})
    for (BYTE& x : *v) x = BYTE(rng());
  const BYTE* srcBits = sbuf.data() + (-spitch) * (sh - 1);
  const bool hasDst = mode >= 3, hasSrc = mode == 2 || mode == 4;
  BlitParams p;
  p.dstBits = dbuf.data();
  p.srcBits = srcBits;
  p.dstAlpha = hasDst ? dplane.data() : nullptr;
  p.srcAlpha = hasSrc ? splane.data() : nullptr;
  p.useColorKey = mode == 1;
  p.colorKey = CPixel<S>::At(srcBits + 2 * spitch + 3 * S::kBytes).Wide();  // a key present in the image
  p.dstWidth = dw, p.dstHeight = dh, p.srcWidth = sw, p.srcHeight = sh;
  p.dstPitch = dpitch, p.srcPitch = spitch, p.dstAlphaPitch = dw, p.srcAlphaPitch = sw;
  p.dstX = -2, p.dstY = 3;
  p.srcRect = {1, -1, 10, 6};
  p.clipRect = {0, 0, dw, dh};
  p.opacity = int(rng() % 256);

  std::vector<BYTE> wantBuf = dbuf, wantPlane = dplane;
  POINT pt{p.dstX, p.dstY};
  RECT r = p.srcRect;
  ASSERT_TRUE(ClipBlt(pt, r, p.clipRect, dw, dh, sw, sh));
  // Expected: operator calls per pixel, addressing the images directly.
  for (int y = 0; y < r.bottom - r.top; ++y)
    for (int x = 0; x < r.right - r.left; ++x) {
      CPixel<D>& d = CPixel<D>::At(wantBuf.data() + (pt.y + y) * dpitch + (pt.x + x) * D::kBytes);
      const CPixel<S>& s = CPixel<S>::At(srcBits + (r.top + y) * spitch + (r.left + x) * S::kBytes);
      BYTE& dp = wantPlane[(pt.y + y) * dw + pt.x + x];
      const BYTE sp = splane[(r.top + y) * sw + r.left + x];
      const BYTE o = BYTE(p.opacity);
      switch (mode) {
        case 0: d.Blend(s, o); break;
        case 1: d.BlendKeyed(s, p.colorKey, o); break;
        case 2: d.Blend(s, AlphaMul(sp, o)); break;
        case 3: d.BlendToPlane(s, dp, o); break;
        case 4: d.BlendPlanes(s, dp, sp, o); break;
      }
    }
  // The walk.
  CPixelBlender b(p.dstBits, p.srcBits, p.dstAlpha, p.srcAlpha, p.useColorKey, p.colorKey, p.dstPitch, p.srcPitch,
                  p.dstAlphaPitch, p.srcAlphaPitch);
  ASSERT_EQ(b.mode, mode);
  b.dstRow = b.dstBits + pt.y * b.dstPitch + pt.x * D::kBytes;
  b.dstAlphaRow = b.dstAlpha + pt.y * b.dstAlphaPitch + pt.x * b.hasDstAlpha;
  b.srcRow = b.srcBits + r.top * b.srcPitch + r.left * S::kBytes;
  b.srcAlphaRow = b.srcAlpha + r.top * b.srcAlphaPitch + r.left * b.hasSrcAlpha;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int j = 0; j < r.right - r.left; ++j) b.BlendAt<D, S>(j, j, p.opacity);
    b.dstRow += b.dstPitch;
    b.srcRow += b.srcPitch;
    b.dstAlphaRow += b.dstAlphaPitch;
    b.srcAlphaRow += b.srcAlphaPitch;
  }
  ASSERT_EQ(dbuf, wantBuf) << D::kName << " <- " << S::kName << " mode " << mode;
  ASSERT_EQ(dplane, wantPlane) << D::kName << " <- " << S::kName << " mode " << mode;
}

TEST(PixelBlender, WalkOverAClippedRectangleForEveryPairAndMode) {
  std::mt19937 rng(99);
  ForEachPixelPair([&](auto d, auto s) {
    for (int mode = 0; mode < 5; ++mode)
      for (int rep = 0; rep < 3; ++rep) WalkAndCompare<decltype(d), decltype(s)>(rng, mode);
  });
}

template <class D, class S>
struct ProbeCell {
  static int Run() { return D::kCode * 100 + S::kCode; }
};

TEST(PixelPairTable, CellsFollowTheFormatListAndRefuseOtherCodes) {
  using Table = PixelPairTable<ProbeCell>;
  for (int d = 0; d < 10; ++d)
    for (int s = 0; s < 10; ++s) {
      auto fn = Table::Find(kPixelFormatCodes[d], kPixelFormatCodes[s]);
      ASSERT_NE(fn, nullptr);
      EXPECT_EQ(fn(), kPixelFormatCodes[d] * 100 + kPixelFormatCodes[s]);
      EXPECT_EQ(Table::At(d, s), fn);
    }
  for (int32_t bad : {0, 28, 103, 31, -20})
    for (int32_t good : {20, 30}) {
      EXPECT_EQ(Table::Find(bad, good), nullptr) << bad;
      EXPECT_EQ(Table::Find(good, bad), nullptr) << bad;
    }
}

}  // namespace
