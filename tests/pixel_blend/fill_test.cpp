// BltFill and BltFillColor: every pair with and without a destination plane
// against the reference conversions, the worked values, clipping and refusals.
#include <gtest/gtest.h>

#include <set>

#include "pixel/blend/blt_fill.h"
#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/pixel_pair_table.h"
#include "pixel_blend/blend_reference.h"

namespace {

using blend_test::OutsideUnchanged;
using Family = bool (*)(BlitParams);

// The record of the image layer's fills: the colour as a one-pixel source
// whose size is the destination's, pitch 0, point = rectangle's corner,
// source rectangle = clip rectangle = the rectangle.
BlitParams FillRecord(CTestImage& dst, const BYTE* colour, int srcFormat, RECT rect) {
  BlitParams p;
  p.dstBits = dst.GetBits();
  p.srcBits = colour;
  p.dstFormat = dst.m_Format;
  p.srcFormat = srcFormat;
  p.dstAlpha = dst.GetAlphaBits();
  p.dstWidth = p.srcWidth = dst.m_Width;
  p.dstHeight = p.srcHeight = dst.m_Height;
  p.dstPitch = dst.m_Pitch;
  p.dstAlphaPitch = dst.GetAlphaPitch();
  p.dstX = rect.left;
  p.dstY = rect.top;
  p.srcRect = p.clipRect = rect;
  p.opacity = 255;
  return p;
}

// Bits of a destination value the colour-only fill replaces.
uint32_t ColourFieldBits(int d) { return ref::Narrow(d, {0, 255, 255, 255}) & ~ref::Narrow(d, {0, 0, 0, 0}); }

// The expected pixel (and plane byte) of one filled pixel.
uint32_t ExpectedFill(int d, int s, uint32_t colour, uint32_t old, bool plane, BYTE& planeByte) {
  ref::Wide w = ref::Widen(s == 22 ? 20 : s, s == 22 ? colour & 0xFFFFFF : colour);
  if (!plane) return ref::Narrow(d, w);
  planeByte = BYTE(w.a);
  w.a = 255;
  (void)old;
  return ref::Narrow(d, w);
}
uint32_t ExpectedFillColour(int d, int s, uint32_t colour, uint32_t old) {
  const uint32_t bits = ColourFieldBits(d);
  uint32_t kept = old & ~bits;
  if (d == 24) kept &= ~0x8000u;  // X1R5G5B5's spare bit is written 0
  return kept | (ref::Narrow(d, ref::Widen(s, colour)) & bits);
}

void CheckFill(bool colourOnly, int d, int s, bool plane, RECT rect, std::mt19937& rng) {
  CTestImage dst(6, 5, d, plane);
  dst.Randomize(rng);
  const CTestImage before = dst;
  BYTE colour[4];
  for (BYTE& b : colour) b = BYTE(rng());
  uint32_t cv = 0;
  for (int i = 0; i < ref::Bytes(s); ++i) cv |= uint32_t(colour[i]) << (8 * i);
  const BlitParams p = FillRecord(dst, colour, s, rect);
  ASSERT_TRUE((colourOnly ? &BltFillColor : &BltFill)(p));
  const RECT area{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, 6),
                  std::min<LONG>(rect.bottom, 5)};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      BYTE planeByte = plane ? before.m_Plane[size_t(y) * before.m_AlphaPitch + x] : 0;
      const uint32_t want = colourOnly ? ExpectedFillColour(d, s, cv, before.Pixel(x, y))
                                       : ExpectedFill(d, s, cv, before.Pixel(x, y), plane, planeByte);
      ASSERT_EQ(dst.Pixel(x, y), want) << (colourOnly ? "colour " : "") << FormatName(d) << " <- " << FormatName(s)
                                       << " plane " << plane << " at " << x << "," << y;
      if (plane) {
        ASSERT_EQ(dst.Plane(x, y), planeByte) << FormatName(d) << " <- " << FormatName(s);
      }
    }
  ASSERT_TRUE(OutsideUnchanged(dst, before, area)) << FormatName(d) << " <- " << FormatName(s);
}

TEST(Fill, EveryPairWithAndWithoutAPlaneMatchesTheReference) {
  std::mt19937 rng(13);
  const RECT rects[] = {{1, 1, 4, 3}, {-2, -3, 3, 2}, {4, 2, 9, 8}, {0, 0, 6, 5}, {2, 4, 3, 5}};
  for (bool colourOnly : {false, true})
    for (int d : AllFormats())
      for (int s : AllFormats())
        for (bool plane : {false, true})
          for (const RECT& r : rects) CheckFill(colourOnly, d, s, plane, r, rng);
}

struct Worked {
  int dst;
  bool plane;
  uint32_t colour;  // A8R8G8B8 unless srcFormat says otherwise
  uint32_t before;
  uint32_t after;
  int planeAfter;  // -1 without a plane
  int srcFormat = 21;
};

uint32_t FillOne(Family family, const Worked& c, BYTE* planeOut) {
  CTestImage dst(1, 1, c.dst, c.plane, 0);
  dst.SetPixel(0, 0, c.before);
  if (c.plane) dst.Plane(0, 0) = 0x5A;
  BYTE colour[4];
  for (int i = 0; i < 4; ++i) colour[i] = BYTE(c.colour >> (8 * i));
  EXPECT_TRUE(family(FillRecord(dst, colour, c.srcFormat, {0, 0, 1, 1})));
  if (planeOut) *planeOut = c.plane ? dst.Plane(0, 0) : 0;
  return dst.Pixel(0, 0);
}

TEST(Fill, WorkedValues) {
  const Worked cases[] = {
      {21, true, 0x80123456, 0, 0xFF123456, 0x80},   // plane takes the alpha, the pixel is opaque
      {21, false, 0x80123456, 0, 0x80123456, -1},
      {25, false, 0x01FFFFFF, 0, 0xFFFF, -1},        // alpha 1 sets the A1R5G5B5 bit
      {25, false, 0x00FFFFFF, 0, 0x7FFF, -1},
      {26, false, 0x0F000000, 0xFFFF, 0x0000, -1},   // alpha 15 -> nibble 0, 16 -> 1
      {26, false, 0x10000000, 0xFFFF, 0x1000, -1},
      {26, true, 0x10000000, 0, 0xF000, 0x10},
      {21, false, 0x1000, 0, 0x1F000000, -1, 26},    // A4R4G4B4 nibble 1 -> alpha 31
      {21, false, 0x0FFF, 0, 0x00F0F0F0, -1, 26},
      {22, false, 0xAB123456, 0x11111111, 0x00123456, -1, 22},  // X8R8G8B8 colour: alpha 255, byte 3 0
      {24, false, 0xFFFF, 0, 0x7FFF, -1, 24},        // same format: X bits with the fill value
      {30, false, 0x0123, 0, 0xF123, -1, 30},
      {29, true, 0x80FF, 0, 0xFFFF, 0x80, 29},
      {20, false, 0xFF, 0, 0xE0E0C0, -1, 27},         // R3G3B2 0xFF: zero low bits, none repeated
  };
  for (const Worked& c : cases) {
    BYTE plane = 0;
    EXPECT_EQ(FillOne(&BltFill, c, &plane), c.after) << FormatName(c.dst) << " colour " << std::hex << c.colour;
    if (c.planeAfter >= 0) {
      EXPECT_EQ(plane, c.planeAfter) << FormatName(c.dst);
    }
  }
}

TEST(FillColour, WorkedValues) {
  // The colour alpha 0x80, red 0xFF, green 0x80, blue 0x40 as A8R8G8B8.
  const Worked cases[] = {
      {21, false, 0x80FF8040, 0x12000000, 0x12FF8040, -1}, {22, false, 0x80FF8040, 0x34000000, 0x34FF8040, -1},
      {20, false, 0x80FF8040, 0x000000, 0xFF8040, -1},     {23, false, 0x80FF8040, 0x0000, 0xFC08, -1},
      {24, false, 0x80FF8040, 0x8000, 0x7E08, -1},         {25, false, 0x80FF8040, 0x8000, 0xFE08, -1},
      {26, false, 0x80FF8040, 0x1234, 0x1F84, -1},         {30, false, 0x80FF8040, 0x5234, 0x5F84, -1},
      {27, false, 0x80FF8040, 0x00, 0xF1, -1},             {29, false, 0x80FF8040, 0xAB00, 0xABF1, -1},
      {21, false, 0xFFFF, 0x77000000, 0x77F8FCF8, -1, 23}, {20, false, 0xFF, 0, 0xE0E0C0, -1, 27},
      {21, false, 0x00FF8040, 0x12000000, 0x12FF8040, -1},  // the colour's own alpha has no effect
      {21, true, 0x80FF8040, 0x12000000, 0x12FF8040, 0x5A},  // the plane is not touched
  };
  for (const Worked& c : cases) {
    BYTE plane = 0;
    EXPECT_EQ(FillOne(&BltFillColor, c, &plane), c.after) << FormatName(c.dst) << " colour " << std::hex << c.colour;
    if (c.planeAfter >= 0) {
      EXPECT_EQ(plane, c.planeAfter) << FormatName(c.dst);
    }
  }
}

// The colour is read at the source bits whatever the source rectangle's
// position; a 1 x 1 source leaves only a rectangle starting at (0, 0).
TEST(Fill, TheColourIsTheFirstSourcePixelAndTheSourceSizeClips) {
  for (Family family : {&BltFill, &BltFillColor}) {
    CTestImage dst(8, 8, 21);
    const uint32_t colour = 0xFF102030;
    BlitParams p = FillRecord(dst, reinterpret_cast<const BYTE*>(&colour), 21, {5, 5, 8, 8});
    ASSERT_TRUE(family(p));
    EXPECT_EQ(dst.Pixel(6, 6) & 0xFFFFFF, 0x102030u);
    CTestImage small(8, 8, 21);
    const std::vector<BYTE> before = small.m_Pixels;
    p = FillRecord(small, reinterpret_cast<const BYTE*>(&colour), 21, {2, 2, 5, 5});
    p.srcWidth = p.srcHeight = 1;
    EXPECT_TRUE(family(p));
    EXPECT_EQ(small.m_Pixels, before);
    p = FillRecord(small, reinterpret_cast<const BYTE*>(&colour), 21, {0, 0, 5, 5});
    p.srcWidth = p.srcHeight = 1;
    EXPECT_TRUE(family(p));
    EXPECT_EQ(small.Pixel(0, 0) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(small.Pixel(1, 0), 0xCDCDCDCDu);
    EXPECT_EQ(small.Pixel(0, 1), 0xCDCDCDCDu);
  }
}

TEST(Fill, RefusalsAndNothingToFill) {
  for (Family family : {&BltFill, &BltFillColor}) {
    CTestImage dst(4, 4, 21, true);
    const std::vector<BYTE> before = dst.m_Pixels, planeBefore = dst.m_Plane;
    const uint32_t colour = 0xFFFFFFFF;
    const BYTE* c = reinterpret_cast<const BYTE*>(&colour);
    for (int bad : {28, 103, 0}) {
      BlitParams p = FillRecord(dst, c, 21, {0, 0, 4, 4});
      p.dstFormat = bad;
      EXPECT_FALSE(family(p));
      p = FillRecord(dst, c, bad, {0, 0, 4, 4});
      EXPECT_FALSE(family(p));
    }
    BlitParams p = FillRecord(dst, nullptr, 21, {0, 0, 4, 4});
    EXPECT_FALSE(family(p));
    p = FillRecord(dst, c, 21, {0, 0, 4, 4});
    p.dstBits = nullptr;
    EXPECT_FALSE(family(p));
    for (RECT r : {RECT{2, 0, 2, 4}, RECT{3, 0, 1, 4}, RECT{4, 4, 8, 8}, RECT{-5, 0, 0, 4}})
      EXPECT_TRUE(family(FillRecord(dst, c, 21, r)));
    // Opacity, level, key and a source plane change nothing.
    p = FillRecord(dst, c, 21, {5, 5, 9, 9});
    p.opacity = 0;
    p.level = 1024;
    p.useColorKey = 1;
    p.colorKey = 0x00FFFFFF;
    EXPECT_TRUE(family(p));
    EXPECT_EQ(dst.m_Pixels, before);
    EXPECT_EQ(dst.m_Plane, planeBefore);
  }
  CTestImage a(3, 3, 23), b(3, 3, 23);
  const uint32_t colour = 0xFF8040C0;
  const BYTE plane = 7;
  BlitParams p = FillRecord(a, reinterpret_cast<const BYTE*>(&colour), 21, {0, 0, 3, 3});
  p.opacity = 0;
  p.useColorKey = 1;
  p.colorKey = colour & 0xFFFFFF;
  p.srcAlpha = &plane;
  EXPECT_TRUE(BltFill(p));
  EXPECT_TRUE(BltFill(FillRecord(b, reinterpret_cast<const BYTE*>(&colour), 21, {0, 0, 3, 3})));
  EXPECT_EQ(a.m_Pixels, b.m_Pixels);
}

// The X8R8G8B8 column of BltFill is the R8G8B8 worker of its row: 90 workers.
TEST(Fill, WorkersAndNames) {
  std::set<void*> fill, colour;
  for (int d = 0; d < 10; ++d)
    for (int s = 0; s < 10; ++s) {
      fill.insert(reinterpret_cast<void*>(PixelPairTable<BltFillCell>::At(d, s)));
      colour.insert(reinterpret_cast<void*>(PixelPairTable<BltFillColorCell>::At(d, s)));
    }
  EXPECT_EQ(fill.size(), 90u);
  EXPECT_EQ(colour.size(), 100u);
  EXPECT_EQ(&BltFill_A4R4G4B4_X8R8G8B8, &BltFill_A4R4G4B4_R8G8B8);
  EXPECT_EQ(PixelPairTable<BltFillCell>::Find(23, 21), &BltFill_R5G6B5_A8R8G8B8);
  EXPECT_EQ(PixelPairTable<BltFillColorCell>::Find(29, 26), &BltFillColor_A8R3G3B2_A4R4G4B4);
}

}  // namespace
