// The mask-alpha blit: the ramp against the worked tables and a plain model
// for every level, opacity and softness class; every destination format with
// every source format and several placements against a model that reads the
// mask by destination coordinates (wrapping) and checks every other byte;
// the refusals; the worker names.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "pixel/mask/mask_alpha.h"
#include "pixel_copy/test_image.h"
#include "pixel_core/pixel_reference.h"

namespace {

// Exercises the mask-alpha blit, which writes a ramp value, picked by a mask byte, into the alpha
// of each clipped destination pixel. A fake mask source is installed through SetMaskAlphaSource,
// Record builds the call's parameters over a test image, and BltMaskAlpha runs on them. The image
// is then compared with Model or with worked pixels. The ramp is checked first on its own against
// ModelRamp, since the blit tests take their expected ramp from BuildMaskAlphaRamp itself. The
// installed source is shared global state, so a mask must be installed before a blit that is
// expected to write.
class TestMask : public IMaskAlphaSource {
 public:
  TestMask(int width, int height, int softness = 255) : m_W(width), m_H(height), m_S(softness) {
    // Rounds the row length up to a multiple of 4, so width 5 gives pitch 8 and width 1 gives 4. A
    // reader that steps rows by width instead of pitch then lands on the wrong bytes.
    m_Pitch = (width + 3) & ~3;
    m_Bits.assign(size_t(m_Pitch) * size_t(height), 0);
  }
  // Not range checked: callers reduce x and y modulo the mask size first, or stay inside it.
  BYTE& At(int x, int y) { return m_Bits[size_t(y) * size_t(m_Pitch) + size_t(x)]; }
  const BYTE* GetBits() override { return m_Null ? nullptr : m_Bits.data(); }
  int GetPitch() override { return m_Pitch; }
  int GetWidth() override { return m_W; }
  int GetHeight() override { return m_H; }
  int GetSoftness() override { return m_S; }

  std::vector<BYTE> m_Bits;
  int m_W, m_H, m_S, m_Pitch;
  // Makes GetBits return null while the size, pitch and softness stay valid, which is the case of
  // a source that is installed but has no mask.
  bool m_Null = false;
};

// Installs a mask for one test and removes it after.
class MaskAlphaTest : public ::testing::Test {
 protected:
  // The masks are locals of the test bodies and are already destroyed when this runs, so the
  // installed pointer has to be dropped before the next test. It also runs when an ASSERT leaves a
  // body early.
  void TearDown() override { SetMaskAlphaSource(nullptr); }
};

// The ramp written from its description: the truncating division done on
// magnitudes, the clamps as comparisons.
int ModelRamp(int level, int opacity, int softness, int i) {
  const int l = level < 0 ? 0 : level > 1024 ? 1024 : level;
  const int o = opacity < 0 ? 0 : opacity > 255 ? 255 : opacity;
  const int s = softness;
  // The division by 1024 must come before the multiplication by 256, because the lost fraction
  // shows in the result. For level 512 and softness 127, 196096 / 1024 gives 191 and b = 48896; at
  // i = 64 that leads to q = 254 and a ramp value of 1. Multiplying first would give q = 255 and a
  // value of 0.
  const int b = ((l * (s + 256)) / 1024) * 256;
  const int n = b - 256 * i;
  // Rounds toward zero on both sides. With level 0, softness 100 and i = 1, n is -256 and q is -2,
  // not -3.
  const int q = n >= 0 ? n / (s + 1) : -((-n) / (s + 1));
  // At opacity 255 this is 255 - q. A lower opacity raises the value: for level 512, softness 255
  // and i = 0, q is 255, so opacity 255 gives 0 and opacity 128 gives 127.
  const int v = 510 - q - o;
  if (v < 0) return 0;
  if (v >= 255) return 255;
  return v;
}

TEST_F(MaskAlphaTest, RampMatchesTheWorkedTablesAndTheModelForEveryLevelAndSoftness) {
  struct Entry {
    int i, value;
  };
  // Each row lists only the indices worth pinning, mostly around the steps and clamps. With
  // softness 0 the ramp is a hard step: level 100 gives b = 25 * 256, so i = 24 yields 0 and i =
  // 25 yields 255. The last row repeats the first with opacity 300, which must clamp to 255.
  struct Case {
    int level, softness, opacity;
    std::vector<Entry> entries;
  } cases[] = {
      {512, 255, 255, {{0, 0}, {64, 64}, {255, 255}}},
      {256, 255, 255, {{0, 128}, {64, 192}, {127, 255}, {200, 255}, {255, 255}}},
      {768, 255, 255, {{127, 0}, {200, 72}, {255, 127}}},
      {100, 0, 255, {{0, 0}, {24, 0}, {25, 255}, {255, 255}}},
      {512, 0, 255, {{127, 0}, {128, 255}}},
      {512, 127, 255, {{64, 1}, {127, 127}, {128, 129}, {200, 255}}},
      {512, 255, 128, {{0, 127}, {1, 128}, {64, 191}, {127, 254}, {128, 255}, {255, 255}}},
      {-7, 100, 255, {{0, 255}, {255, 255}}},
      {5000, 100, 255, {{0, 0}, {255, 0}}},
      {512, 255, 300, {{0, 0}, {64, 64}, {255, 255}}},
  };
  for (const Case& c : cases) {
    BYTE ramp[256];
    BuildMaskAlphaRamp(c.level, c.opacity, c.softness, ramp);
    for (const Entry& e : c.entries)
      EXPECT_EQ(ramp[e.i], e.value) << "level " << c.level << " softness " << c.softness << " opacity " << c.opacity
                                    << " i " << e.i;
  }
  // At full opacity the two end levels must be flat for every softness. Level 0 makes q zero or
  // negative, so all values reach 255; at level 1024 even i = 255 has q = 256, which gives -1 and
  // clamps to 0.
  for (int softness = 0; softness <= 255; ++softness) {
    BYTE ramp[256];
    BuildMaskAlphaRamp(0, 255, softness, ramp);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(ramp[i], 255) << "level 0, softness " << softness;
    BuildMaskAlphaRamp(1024, 255, softness, ramp);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(ramp[i], 0) << "level 1024, softness " << softness;
    // Takes in values just past both clamps and small levels where the first division changes its
    // result: with softness 0, level 3 gives 0 and level 4 gives 1.
    for (int level : {-1, 1, 3, 4, 255, 511, 513, 1000, 1023, 1025})
      for (int opacity : {-1, 0, 1, 77, 254, 255, 256}) {
        BuildMaskAlphaRamp(level, opacity, softness, ramp);
        for (int i = 0; i < 256; ++i)
          ASSERT_EQ(ramp[i], ModelRamp(level, opacity, softness, i))
              << "level " << level << " opacity " << opacity << " softness " << softness << " i " << i;
      }
  }
}

// dx, dy is where the source rectangle's top-left goes in the destination and may be negative; src
// is in source coordinates and clip in destination coordinates.
struct Placement {
  const char* what;
  int dx, dy;
  RECT src, clip;
};
// Destination 11 x 9, source 10 x 7.
const Placement kPlacements[] = {
    {"inside", 1, 1, {0, 0, 10, 7}, {0, 0, 11, 9}},
    {"cut left and top by the destination", -3, -2, {0, 0, 10, 7}, {0, 0, 11, 9}},
    {"cut by the clip", 0, 0, {0, 0, 10, 7}, {1, 2, 10, 7}},
    {"source rectangle sticking out", 2, 0, {-1, -1, 9, 9}, {0, 0, 11, 9}},
    {"part of the source", 4, 3, {3, 2, 8, 6}, {0, 0, 11, 9}},
    {"outside the clip", 0, 0, {0, 0, 10, 7}, {10, 8, 11, 9}},
};

// The destination after the blit as the description gives it: each pixel of
// the clipped area takes ramp[mask byte at ((2 * (x - dx)) mod w, (2 * (y -
// dy)) mod h)] into its alpha, written through the plain format model.
std::vector<BYTE> Model(const CTestImage& before, const BlitParams& p, TestMask& mask, const BYTE (&ramp)[256]) {
  // Starts from a full copy, so whatever the loop does not touch, including the colour bits, is
  // expected to come out unchanged.
  CTestImage after = before;
  POINT pt{p.dstX, p.dstY};
  RECT r = p.srcRect;
  if (!ref::HasAlpha(before.m_Format) ||
      !ClipBlt(pt, r, p.clipRect, p.dstWidth, p.dstHeight, p.srcWidth, p.srcHeight))
    return after.m_Pixels;
  for (int y = pt.y; y < pt.y + (r.bottom - r.top); ++y)
    for (int x = pt.x; x < pt.x + (r.right - r.left); ++x) {
      // Measured from the unclipped p.dstX, not from pt.x, so cutting off the left side does not
      // shift the mask. The source rectangle's own offset plays no part. The 64-bit step keeps the
      // doubled distance from overflowing.
      const int mx = int((2 * (int64_t(x) - p.dstX)) % mask.m_W);
      const int my = int((2 * (int64_t(y) - p.dstY)) % mask.m_H);
      ref::Wide w = ref::Widen(before.m_Format, before.Pixel(x, y));
      w.a = ramp[mask.At(mx, my)];
      after.SetPixel(x, y, ref::Narrow(before.m_Format, w));
    }
  return after.m_Pixels;
}

// Describes a 10 x 7 source by format, size and rectangle only; no source pixels are supplied. The
// record points into dst's pixel buffer, so dst must outlive it and keep that buffer.
BlitParams Record(CTestImage& dst, int srcFormat, const Placement& pl, int level, int opacity) {
  BlitParams p;
  p.dstBits = dst.m_Pixels.data();
  p.dstFormat = dst.m_Format;
  p.srcFormat = srcFormat;
  p.dstWidth = dst.m_Width;
  p.dstHeight = dst.m_Height;
  p.srcWidth = 10;
  p.srcHeight = 7;
  p.dstPitch = dst.m_Pitch;
  p.dstX = pl.dx;
  p.dstY = pl.dy;
  p.srcRect = pl.src;
  p.clipRect = pl.clip;
  p.opacity = opacity;
  p.level = level;
  return p;
}

TEST_F(MaskAlphaTest, EveryDestinationWithEverySourceWritesOnlyTheRampIntoTheAlphaOfTheClippedArea) {
  std::mt19937 rng(26);
  // 40 x 30 holds every sample of the placements; 5 x 3 makes them wrap.
  for (auto [mw, mh] : {std::pair{40, 30}, {5, 3}, {1, 1}}) {
    TestMask mask(mw, mh, 0);
    SetMaskAlphaSource(&mask);
    for (int d : AllFormats())
      for (int s : AllFormats())
        for (const Placement& pl : kPlacements) {
          // Fills the row padding too, so a read beyond the mask's width is likely to show up as a
          // wrong alpha.
          for (BYTE& b : mask.m_Bits) b = BYTE(rng());
          // Changed after the mask was installed: the blit has to ask the source for its softness
          // at each call rather than keep the value from installation.
          mask.m_S = int(rng() % 256);
          // Levels run from -30 to 1069 and opacities from -20 to 279, so both clamps are reached
          // through the blit as well.
          const int level = int(rng() % 1100) - 30, opacity = int(rng() % 300) - 20;
          CTestImage dst(11, 9, d);
          dst.Randomize(rng);
          const CTestImage before = dst;
          const BlitParams p = Record(dst, s, pl, level, opacity);
          BYTE ramp[256];
          BuildMaskAlphaRamp(level, opacity, mask.m_S, ramp);
          const std::vector<BYTE> want = Model(before, p, mask, ramp);
          EXPECT_TRUE(BltMaskAlpha(p)) << FormatName(d) << " <- " << FormatName(s) << ", " << pl.what;
          ASSERT_EQ(dst.m_Pixels, want) << FormatName(d) << " <- " << FormatName(s) << ", " << pl.what << ", mask "
                                        << mw << " x " << mh;
        }
  }
}

// With ramp[i] = i the mask byte is the alpha to be stored, cut to the format's width: 0xAB
// becomes 0xA in a four-bit alpha, and a mask byte of 1 already sets the one-bit alpha. The X
// formats keep their top bits as they were.
TEST_F(MaskAlphaTest, WorkedPixelsOfTheSixteenBitFormatsAndTheShiftedFirstColumn) {
  TestMask mask(40, 2, 255);
  SetMaskAlphaSource(&mask);
  struct Case {
    int format;
    uint32_t before;
    int level;       // at softness 255: 512 gives ramp[i] = i
    BYTE maskByte;
    uint32_t after;
  } cases[] = {
      {FmtA1R5G5B5::kCode, 0x7FFF, 512, 1, 0xFFFF},
      {FmtA1R5G5B5::kCode, 0x7FFF, 512, 0, 0x7FFF},
      {FmtA1R5G5B5::kCode, 0xFFFF, 512, 0, 0x7FFF},
      {FmtA4R4G4B4::kCode, 0x1234, 512, 0xAB, 0xA234},
      {FmtA8R3G3B2::kCode, 0x1234, 512, 0xAB, 0xAB34},
      {FmtA8R8G8B8::kCode, 0x11223344, 512, 0xAB, 0xAB223344},
      {FmtX8R8G8B8::kCode, 0x11223344, 512, 0xAB, 0x11223344},
      {FmtX4R4G4B4::kCode, 0x1234, 512, 0xAB, 0x1234},
  };
  for (const Case& c : cases) {
    for (BYTE& b : mask.m_Bits) b = c.maskByte;
    CTestImage dst(1, 1, c.format);
    dst.SetPixel(0, 0, c.before);
    BlitParams p = Record(dst, FmtR8G8B8::kCode, kPlacements[0], c.level, 255);
    p.dstX = p.dstY = 0;
    p.srcRect = p.clipRect = {0, 0, 1, 1};
    EXPECT_TRUE(BltMaskAlpha(p));
    EXPECT_EQ(dst.Pixel(0, 0), c.after) << FormatName(c.format) << std::hex << " " << c.before;
  }
  // A point of (-3, 0) clipped at the destination's bounds: the first written
  // column is 0 and takes mask column 6.
  for (int x = 0; x < 40; ++x) mask.At(x, 0) = BYTE(x * 5);
  CTestImage dst(8, 1, FmtA8R8G8B8::kCode);
  // The 8-pixel source starts at -3 and so ends before column 5. Column x samples mask column 2 *
  // (x + 3): 6, 8 and 14 for columns 0, 1 and 4, hence alphas 30, 40 and 70.
  BlitParams p = Record(dst, FmtA8R8G8B8::kCode, kPlacements[0], 512, 255);
  p.dstX = -3;
  p.dstY = 0;
  p.srcRect = {0, 0, 8, 1};
  p.srcWidth = 8;
  p.srcHeight = 1;
  p.clipRect = {0, 0, 8, 1};
  EXPECT_TRUE(BltMaskAlpha(p));
  EXPECT_EQ(dst.Pixel(0, 0) >> 24, 6u * 5);
  EXPECT_EQ(dst.Pixel(1, 0) >> 24, 8u * 5);
  EXPECT_EQ(dst.Pixel(4, 0) >> 24, 14u * 5);
  EXPECT_EQ(dst.Pixel(5, 0), 0xCDCDCDCDu);  // past the 5 columns the source reaches
}

// The rows without alpha matter because such a destination has nothing to write, yet null bits or
// a missing mask must still return false. Being clipped away is a success that leaves the image
// alone.
TEST_F(MaskAlphaTest, RefusalsWriteNothingAndEverythingClippedAwayIsTrue) {
  TestMask mask(40, 30);
  for (BYTE& b : mask.m_Bits) b = 0x55;
  struct Case {
    const char* what;
    bool installed;
    bool nullMaskBits;
    int dstFormat, srcFormat;
    bool nullDst;
    RECT clip;
    bool result;
  } cases[] = {
      {"a mask", true, false, 21, 22, false, {0, 0, 11, 9}, true},
      {"destination format 28", true, false, 28, 21, false, {0, 0, 11, 9}, false},
      {"destination format 103", true, false, 103, 21, false, {0, 0, 11, 9}, false},
      {"source format 28", true, false, 21, 28, false, {0, 0, 11, 9}, false},
      {"source format 0", true, false, 22, 0, false, {0, 0, 11, 9}, false},
      {"null destination bits", true, false, 21, 21, true, {0, 0, 11, 9}, false},
      {"null destination bits, no alpha", true, false, 22, 21, true, {0, 0, 11, 9}, false},
      {"no source installed", false, false, 21, 21, false, {0, 0, 11, 9}, false},
      {"a source without a mask", true, true, 21, 21, false, {0, 0, 11, 9}, false},
      {"a source without a mask, no alpha", true, true, 23, 21, false, {0, 0, 11, 9}, false},
      {"clipped away", true, false, 21, 21, false, {11, 0, 20, 9}, true},
      {"empty clip", true, false, 21, 21, false, {3, 3, 3, 9}, true},
  };
  for (const Case& c : cases) {
    SetMaskAlphaSource(c.installed ? &mask : nullptr);
    mask.m_Null = c.nullMaskBits;
    // Codes without a pixel size cannot back an image, so a format 21 image stands in and the
    // refused code is put into the record afterwards.
    CTestImage dst(11, 9, PixelFormatBytes(c.dstFormat) ? c.dstFormat : 21);
    std::mt19937 rng(3);
    dst.Randomize(rng);
    const CTestImage before = dst;
    BlitParams p = Record(dst, c.srcFormat, kPlacements[0], 512, 255);
    p.dstFormat = c.dstFormat;
    p.clipRect = c.clip;
    if (c.nullDst) p.dstBits = nullptr;
    EXPECT_EQ(BltMaskAlpha(p), c.result) << c.what;
    // Only this row may change pixels, and it is found by its text, so renaming it in the table
    // would send it to the unchanged check below.
    if (c.dstFormat == 21 && c.result && std::string(c.what) == "a mask") {
      EXPECT_NE(dst.m_Pixels, before.m_Pixels) << c.what;
      continue;
    }
    EXPECT_EQ(dst.m_Pixels, before.m_Pixels) << c.what;
  }
}

TEST_F(MaskAlphaTest, APointFarOutsideReadsTheMaskAtItsWrappedOffset) {
  // Differences between the given and the clipped point beyond 32 bits.
  TestMask mask(7, 5, 255);
  std::mt19937 rng(9);
  for (BYTE& b : mask.m_Bits) b = BYTE(rng());
  SetMaskAlphaSource(&mask);
  CTestImage far(11, 9, 21);
  BlitParams p = Record(far, 21, kPlacements[0], 600, 255);
  p.dstX = -2147483000;
  p.dstY = -2147483600;
  // The huge source reaches column 647 and row 47 from that far point, so the whole 11 x 9
  // destination is covered.
  p.srcRect = {0, 0, INT_MAX, INT_MAX};
  p.srcWidth = p.srcHeight = INT_MAX;
  EXPECT_TRUE(BltMaskAlpha(p));
  // Column 0 lies 2147483000 past the point: twice that passes 32 bits.
  const int64_t offX = (2 * (int64_t(0) - p.dstX)) % 7, offY = (2 * (int64_t(0) - p.dstY)) % 5;
  BYTE ramp[256];
  BuildMaskAlphaRamp(600, 255, 255, ramp);
  // The doubled distances are 4294966000 and 4294967200, so offX is 3 and offY is 0. Columns 0, 1
  // and 2 therefore read mask columns 3, 5 and 0.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 11; ++x)
      ASSERT_EQ(far.Pixel(x, y) >> 24, ramp[mask.At(int((offX + 2 * x) % 7), int((offY + 2 * y) % 5))])
          << x << "," << y;
}

TEST_F(MaskAlphaTest, NamesReachTheWorkersOfTheirFormatsAndTheSixWithoutAlphaShareOne) {
  EXPECT_EQ(FindMaskAlphaWorker(21), &BltMaskAlpha_A8R8G8B8);
  EXPECT_EQ(FindMaskAlphaWorker(25), &BltMaskAlpha_A1R5G5B5);
  EXPECT_EQ(FindMaskAlphaWorker(26), &BltMaskAlpha_A4R4G4B4);
  EXPECT_EQ(FindMaskAlphaWorker(29), &BltMaskAlpha_A8R3G3B2);
  // One worker can serve all six since it has no alpha to store, whatever the pixel size. Codes
  // that are not formats get null instead of this worker.
  for (int code : {20, 22, 23, 24, 27, 30}) EXPECT_EQ(FindMaskAlphaWorker(code), &BltMaskAlpha_NoAlpha) << code;
  for (int code : {0, 28, 31, 103, -1}) EXPECT_EQ(FindMaskAlphaWorker(code), nullptr) << code;
}

}  // namespace
