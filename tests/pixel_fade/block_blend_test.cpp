// CPixelBlender::BlendBlock: every pair in every mode against the reference
// operators at differing destination and source columns, the cursors put
// back, empty blocks, and one tall block equal to rows drawn one by one.
#include <gtest/gtest.h>

#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/pixel_blender.h"
#include "pixel_fade/fade_check.h"

namespace {

using fade_test::DrawMap;

class BlockBlendTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildPixelTables(); }
};

// A blender over two test images with its cursors on destination row dy and
// source row sy (column 0).
CPixelBlender BlenderOn(CTestImage& dst, CTestImage& src, int dy, int sy) {
  const BlitParams p = dst.MakeBlitParams(&src, 0, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, 255, 0);
  CPixelBlender b(p.dstBits, p.srcBits, p.dstAlpha, p.srcAlpha, p.useColorKey, p.colorKey, p.dstPitch, p.srcPitch,
                  p.dstAlphaPitch, p.srcAlphaPitch);
  b.dstRow += ptrdiff_t(dy) * b.dstPitch;
  b.srcRow += ptrdiff_t(sy) * b.srcPitch;
  if (b.dstAlphaRow) b.dstAlphaRow += ptrdiff_t(dy) * b.dstAlphaPitch;
  if (b.srcAlphaRow) b.srcAlphaRow += ptrdiff_t(sy) * b.srcAlphaPitch;
  return b;
}

TEST_F(BlockBlendTest, EveryPairInEveryModeBlendsItsBlockAndPutsTheCursorsBack) {
  std::mt19937 rng(23);
  ForEachPixelPair([&](auto dd, auto ss) {
    using D = decltype(dd);
    using S = decltype(ss);
    for (int mode = 0; mode <= 4; ++mode)
      for (int opacity : {255, 0, 128, int(rng() % 254) + 1}) {
        blend_test::ModeImages im(D::kCode, S::kCode, mode, 9, 6, 8, 7);
        im.src.Randomize(rng);
        im.dst.Randomize(rng);
        if (mode == 1) blend_test::PlantKey(im.src);
        const CTestImage before = im.dst;
        CPixelBlender b = BlenderOn(im.dst, im.src, 2, 1);
        const CPixelBlender kept = b;
        // Destination columns 3..6 of rows 2..4 from source columns 5..8 of rows 1..3.
        b.BlendBlock<D, S>(3, 5, opacity, 4, 3);
        ASSERT_EQ(b.dstRow, kept.dstRow);
        ASSERT_EQ(b.srcRow, kept.srcRow);
        ASSERT_EQ(b.dstAlphaRow, kept.dstAlphaRow);
        ASSERT_EQ(b.srcAlphaRow, kept.srcAlphaRow);
        DrawMap map;
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 4; ++c) map[{3 + c, 2 + r}] = {5 + c, 1 + r};
        ASSERT_TRUE(fade_test::MatchesModel(im.dst, before, im.src, map, mode, b.colorKey, opacity))
            << FormatName(D::kCode) << " <- " << FormatName(S::kCode) << " mode " << mode << " opacity " << opacity;
      }
  });
}

TEST_F(BlockBlendTest, EmptyBlocksDrawNothingAndKeepTheCursors) {
  struct Size {
    int w, h;
  };
  for (const Size sz : {Size{4, 0}, Size{4, -2}, Size{0, 3}, Size{-1, 3}, Size{0, 0}})
    for (int mode : {0, 4}) {
      blend_test::ModeImages im(21, 23, mode, 8, 8, 8, 8);
      std::mt19937 rng(1);
      im.src.Randomize(rng);
      const CTestImage before = im.dst;
      CPixelBlender b = BlenderOn(im.dst, im.src, 1, 1);
      const CPixelBlender kept = b;
      b.BlendBlock_A8R8G8B8_R5G6B5(0, 0, 255, sz.w, sz.h);
      EXPECT_EQ(b.dstRow, kept.dstRow);
      EXPECT_EQ(b.srcAlphaRow, kept.srcAlphaRow);
      EXPECT_EQ(im.dst.m_Pixels, before.m_Pixels) << sz.w << " x " << sz.h;
      EXPECT_EQ(im.dst.m_Plane, before.m_Plane);
    }
}

TEST_F(BlockBlendTest, ATallBlockIsItsRowsDrawnOneByOne) {
  std::mt19937 rng(4);
  for (int mode = 0; mode <= 4; ++mode) {
    blend_test::ModeImages a(20, 26, mode, 8, 8, 8, 8);
    a.src.Randomize(rng);
    a.dst.Randomize(rng);
    blend_test::ModeImages b(20, 26, mode, 8, 8, 8, 8);
    b.src = a.src;
    b.dst = a.dst;
    CPixelBlender ba = BlenderOn(a.dst, a.src, 0, 0), bb = BlenderOn(b.dst, b.src, 0, 0);
    ba.BlendBlock_R8G8B8_A4R4G4B4(1, 2, 200, 4, 4);
    for (int r = 0; r < 4; ++r) {
      bb.BlendBlock_R8G8B8_A4R4G4B4(1, 2, 200, 4, 1);
      bb.dstRow += bb.dstPitch;
      bb.srcRow += bb.srcPitch;
      bb.dstAlphaRow += bb.dstAlphaPitch;
      bb.srcAlphaRow += bb.srcAlphaPitch;
    }
    EXPECT_EQ(a.dst.m_Pixels, b.dst.m_Pixels) << "mode " << mode;
    EXPECT_EQ(a.dst.m_Plane, b.dst.m_Plane) << "mode " << mode;
  }
}

// The plane rules at one pixel: the source plane byte weights the opacity
// (mode 2) or is summed with it (mode 4).
TEST_F(BlockBlendTest, PlaneWeightsAtOnePixel) {
  struct Case {
    const char* what;
    int mode, srcPlane, opacity;
    bool changes;
  };
  const Case cases[] = {
      {"mode 2, plane 0", 2, 0, 255, false},
      {"mode 2, plane 255, opacity 255", 2, 255, 255, true},
      {"mode 4, opacity 0", 4, 255, 0, false},
      {"mode 4, plane 40 + opacity 200 is below 255", 4, 40, 200, false},
      {"mode 4, plane 255 passes the opacity", 4, 255, 200, true},
  };
  for (const Case& c : cases) {
    blend_test::ModeImages im(22, 22, c.mode, 2, 1, 2, 1);
    im.src.SetPixel(0, 0, 0x00FFFFFF);
    im.dst.SetPixel(0, 0, 0x00000000);
    im.src.Plane(0, 0) = BYTE(c.srcPlane);
    if (c.mode == 4) im.dst.Plane(0, 0) = 128;
    const CTestImage before = im.dst;
    CPixelBlender b = BlenderOn(im.dst, im.src, 0, 0);
    b.BlendBlock_X8R8G8B8_X8R8G8B8(0, 0, c.opacity, 1, 1);
    EXPECT_EQ(im.dst.Pixel(0, 0) != before.Pixel(0, 0), c.changes) << c.what;
    if (!c.changes) {
      EXPECT_EQ(im.dst.m_Plane, before.m_Plane) << c.what;
    }
  }
}

}  // namespace
