// The blend cursor's operations at the cursor and at a point: every pair in
// every mode against the reference, cursors put back after every call,
// offsets in both directions, the plane cases and the worked cursor moves.
#include <gtest/gtest.h>

#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/pixel_blender.h"
#include "pixel/core/pixel_pair_table.h"
#include "pixel_blend/blend_reference.h"

namespace {

using blend_test::Expected;
using blend_test::ModeImages;

struct Cursors {
  BYTE* d;
  const BYTE* s;
  BYTE* dp;
  const BYTE* sp;
  bool operator==(const Cursors&) const = default;
};
Cursors CursorsOf(const CPixelBlender& b) { return {b.dstRow, b.srcRow, b.dstAlphaRow, b.srcAlphaRow}; }

CPixelBlender BlenderOf(CTestImage& dst, CTestImage& src, uint32_t key) {
  return CPixelBlender(dst.GetBits(), src.GetBits(), dst.GetAlphaBits(), src.GetAlphaBits(), src.m_Keyed ? 1 : 0, key,
                       dst.m_Pitch, src.m_Pitch, dst.GetAlphaPitch(), src.GetAlphaPitch());
}

// Cursors placed at (3, 2) of the destination and (2, 3) of the source; each
// offset addresses one pixel, which alone changes, as the reference says.
template <class D, class S>
void CheckPair(int mode, std::mt19937& rng) {
  struct Offset {
    int x, y, sx, sy;
  };
  const Offset offsets[] = {{0, 0, 0, 0}, {2, 1, -2, 1}, {-3, -2, 1, -3}, {1, 3, 2, 0}};
  for (const Offset& o : offsets) {
    ModeImages im(D::kCode, S::kCode, mode, 5, 7, 6, 6);
    im.src.Randomize(rng);
    im.dst.Randomize(rng);
    if (mode == 1 && rng() % 2) {
      // The source pixel at the point shows the key colour.
      blend_test::PlantKey(im.src);
      im.src.SetPixel(2 + o.sx, 3 + o.sy, im.src.Pixel(0, 0));
    }
    const uint32_t key = ColourKeyForBlit(im.src.GetColourKey());
    const CTestImage before = im.dst;
    CPixelBlender b = BlenderOf(im.dst, im.src, key);
    b.dstRow += 2 * b.dstPitch + 3 * D::kBytes;
    b.dstAlphaRow += 2 * b.dstAlphaPitch + 3 * b.hasDstAlpha;
    b.srcRow += 3 * b.srcPitch + 2 * S::kBytes;
    b.srcAlphaRow += 3 * b.srcAlphaPitch + 2 * b.hasSrcAlpha;
    const Cursors at = CursorsOf(b);
    const int opacity = int(rng() % 256);
    if (o.x == 0 && o.y == 0 && o.sx == 0 && o.sy == 0 && rng() % 2)
      b.BlendAtCursor<D, S>(opacity);
    else
      b.BlendAtPoint<D, S>(o.x, o.y, o.sx, o.sy, opacity);
    ASSERT_TRUE(CursorsOf(b) == at) << D::kName << " <- " << S::kName;
    const int x = 3 + o.x, y = 2 + o.y, sx = 2 + o.sx, sy = 3 + o.sy;
    BYTE plane = mode >= 3 ? before.m_Plane[size_t(y) * before.m_AlphaPitch + x] : 0;
    const BYTE sp = (mode == 2 || mode == 4) ? im.src.Plane(sx, sy) : 0;
    const uint32_t want = Expected(D::kCode, S::kCode, before.Pixel(x, y), im.src.Pixel(sx, sy), mode, key, plane, sp,
                                   opacity);
    ASSERT_EQ(im.dst.Pixel(x, y), want) << D::kName << " <- " << S::kName << " mode " << mode;
    if (mode >= 3) {
      ASSERT_EQ(im.dst.Plane(x, y), plane) << D::kName << " <- " << S::kName << " mode " << mode;
    }
    ASSERT_TRUE(blend_test::OutsideUnchanged(im.dst, before, {x, y, x + 1, y + 1})) << D::kName << " <- " << S::kName;
  }
}

TEST(BlendAtPoint, EveryPairInEveryModeBlendsOnePixelAndPutsTheCursorsBack) {
  BuildPixelTables();
  std::mt19937 rng(31);
  ForEachPixelPair([&](auto d, auto s) {
    for (int mode = 0; mode <= 4; ++mode)
      for (int rep = 0; rep < 3; ++rep) CheckPair<decltype(d), decltype(s)>(mode, rng);
  });
}

// Modes outside 0..4, opacity 0 and a keyed pixel write nothing and leave the
// cursors; without planes the plane cursors stay null for any offset.
TEST(BlendAtPoint, CallsThatDrawNothing) {
  BuildPixelTables();
  CTestImage src(4, 4, 21), dst(4, 4, 21);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.SetPixel(x, y, 0xFF00FF00u);  // the default key colour
  CPixelBlender b = BlenderOf(dst, src, ColourKeyForBlit(src.GetColourKey()));
  const std::vector<BYTE> before = dst.m_Pixels;
  const Cursors at = CursorsOf(b);
  for (int mode : {5, -1, 1000}) {
    b.mode = mode;
    b.BlendAtPoint_A8R8G8B8_A8R8G8B8(1, 2, 3, 1, 255);
    b.BlendAtCursor_A8R8G8B8_A8R8G8B8(255);
  }
  b.mode = CPixelBlender::kModePlain;
  b.BlendAtPoint_A8R8G8B8_A8R8G8B8(3, 3, 3, 3, 0);
  b.mode = CPixelBlender::kModeColorKey;
  b.BlendAtPoint_A8R8G8B8_A8R8G8B8(2, 2, 1, 1, 255);
  EXPECT_EQ(dst.m_Pixels, before);
  EXPECT_TRUE(CursorsOf(b) == at);
  EXPECT_EQ(b.dstAlphaRow, nullptr);
  EXPECT_EQ(b.srcAlphaRow, nullptr);
}

// Mode 2 weights the opacity by the plane byte: AlphaMul(p, o).
TEST(BlendAtPoint, SourcePlaneMode) {
  BuildPixelTables();
  struct Case {
    BYTE plane;
    int opacity, same;  // acts as mode 0 with opacity `same`
  };
  for (const Case c : {Case{0, 255, 0}, Case{255, 77, 77}, Case{100, 100, 39}, Case{128, 255, 128}}) {
    CTestImage src(2, 2, 20, true), a(2, 2, 23), b(2, 2, 23);
    src.SetPixel(1, 1, 0xF08040);
    src.Plane(1, 1) = c.plane;
    a.SetPixel(0, 1, 0x1234);
    b.SetPixel(0, 1, 0x1234);
    CPixelBlender pa = BlenderOf(a, src, 0);
    ASSERT_EQ(pa.mode, CPixelBlender::kModeSrcPlane);
    pa.BlendAtPoint_R5G6B5_R8G8B8(0, 1, 1, 1, c.opacity);
    CTestImage plain(2, 2, 20);
    plain.SetPixel(1, 1, 0xF08040);
    CPixelBlender pb = BlenderOf(b, plain, 0);
    pb.BlendAtPoint_R5G6B5_R8G8B8(0, 1, 1, 1, c.same);
    EXPECT_EQ(a.Pixel(0, 1), b.Pixel(0, 1)) << int(c.plane) << " " << c.opacity;
  }
}

// Mode 4: the source plane byte goes to the operator as read, and the
// destination plane byte at the point is the one updated.
TEST(BlendAtPoint, BothPlanesModeUsesThePlaneBytesAtThePoint) {
  BuildPixelTables();
  CTestImage src(3, 3, 21, true), dst(3, 3, 21, true);
  for (auto& v : dst.m_Plane) v = 90;
  for (auto& v : src.m_Plane) v = 0;
  src.SetPixel(2, 1, 0xFF204060);
  src.Plane(2, 1) = 200;
  dst.SetPixel(1, 2, 0xFF808080);
  CPixelBlender b = BlenderOf(dst, src, 0);
  ASSERT_EQ(b.mode, CPixelBlender::kModeBothPlanes);
  b.BlendAtPoint_A8R8G8B8_A8R8G8B8(1, 2, 2, 1, 180);
  BYTE plane = 90;
  const uint32_t want = ref::BlendPlanes(21, 21, 0xFF808080, 0xFF204060, plane, 200, 180);
  EXPECT_EQ(dst.Pixel(1, 2), want);
  EXPECT_EQ(dst.Plane(1, 2), plane);
  EXPECT_NE(plane, 90);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      if (x != 1 || y != 2) {
        EXPECT_EQ(dst.Plane(x, y), 90);
      }
}

// (A8R8G8B8, X8R8G8B8): the source steps 4 bytes a column and its fourth
// byte plays no part, as with an R8G8B8 source.
TEST(BlendAtPoint, X8R8G8B8SourceStepsFourBytesAndIgnoresItsFourthByte) {
  BuildPixelTables();
  CTestImage src(4, 1, 22), dst(4, 1, 21);
  for (int x = 0; x < 4; ++x) src.SetPixel(x, 0, uint32_t(x) << 24 | 0x102030u * uint32_t(x + 1));
  for (int x = 0; x < 4; ++x) dst.SetPixel(x, 0, 0xFF000000u);
  CPixelBlender b = BlenderOf(dst, src, 0);
  for (int x = 0; x < 4; ++x) b.BlendAtPoint_A8R8G8B8_X8R8G8B8(x, 0, 3 - x, 0, 128);
  for (int x = 0; x < 4; ++x)
    EXPECT_EQ(dst.Pixel(x, 0), ref::Blend(21, 20, 0xFF000000u, 0x102030u * uint32_t(4 - x), 128)) << x;
}

// (R5G6B5, R8G8B8) with pitches 1600 and 2400 at offsets (2, 3) and (5, 7):
// the destination pixel 4804 bytes on and the source pixel 16815 bytes on.
TEST(BlendAtPoint, WorkedCursorMoves) {
  BuildPixelTables();
  std::vector<BYTE> dst(1600 * 4, 0), src(2400 * 8, 0);
  src[16815] = 0xFF, src[16816] = 0xFF, src[16817] = 0xFF;
  CPixelBlender b(dst.data(), src.data(), nullptr, nullptr, 0, 0, 1600, 2400, 0, 0);
  b.BlendAtPoint_R5G6B5_R8G8B8(2, 3, 5, 7, 255);
  EXPECT_EQ(dst[4804], 0xFF);
  EXPECT_EQ(dst[4805], 0xFF);
  int changed = 0;
  for (BYTE v : dst) changed += v != 0;
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(b.dstRow, dst.data());
  EXPECT_EQ(b.srcRow, src.data());
}

}  // namespace
