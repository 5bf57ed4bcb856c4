// The upload families and their front ends: every pair against a reference,
// the worked values, the colour key really keyed out in 32- and 16-bit
// destinations, intensity into alpha, and the failed lock.
#include <gtest/gtest.h>

#include <set>

#include "pixel/copy/upload_alpha_mask.h"
#include "pixel/copy/upload_bitmap.h"
#include "pixel/copy/upload_bitmap_no_plane.h"
#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/pixel_pair_table.h"
#include "pixel_copy/test_image.h"
#include "pixel_core/pixel_reference.h"

namespace {

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildPixelTables(); }
};

// Decoded rows in a format: stored bottom row first, each row padded to a
// multiple of four bytes, with an optional alpha plane (top row first).
struct TestBitmap {
  int format, width, height, pitch;
  std::vector<BYTE> rows;
  std::vector<BYTE> plane;

  TestBitmap(int format_, int width_, int height_, bool withPlane = false)
      : format(format_), width(width_), height(height_) {
    pitch = (width * PixelFormatBytes(format) + 3) & ~3;
    rows.assign(size_t(pitch) * height, 0);
    if (withPlane) plane.assign(size_t(width) * height, 0);
  }
  // Pixel (x, y) of the picture, y counted from the top.
  uint32_t Pixel(int x, int y) const {
    const BYTE* p = rows.data() + size_t(height - 1 - y) * pitch + size_t(x) * PixelFormatBytes(format);
    uint32_t v = 0;
    for (int i = 0; i < PixelFormatBytes(format); ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
  }
  void SetPixel(int x, int y, uint32_t v) {
    BYTE* p = rows.data() + size_t(height - 1 - y) * pitch + size_t(x) * PixelFormatBytes(format);
    for (int i = 0; i < PixelFormatBytes(format); ++i) p[i] = BYTE(v >> (8 * i));
  }
  BYTE& Plane(int x, int y) { return plane[size_t(y) * width + x]; }

  // The record an upload front end fills for this bitmap into `dst`.
  BlitParams Params(CTestImage& dst, uint32_t key = 0) const {
    BlitParams p;
    p.dstBits = dst.GetBits();
    p.srcBits = rows.data();
    p.dstFormat = dst.m_Format;
    p.srcFormat = format;
    p.srcAlpha = plane.empty() ? nullptr : plane.data();
    p.colorKey = key;
    p.dstWidth = dst.m_Width;
    p.dstHeight = dst.m_Height;
    p.srcWidth = width;
    p.srcHeight = height;
    p.dstPitch = dst.m_Pitch;
    p.srcPitch = pitch;
    p.srcAlphaPitch = plane.empty() ? 0 : width;
    p.srcRect = p.clipRect = {0, 0, dst.m_Width, dst.m_Height};
    p.opacity = 255;
    return p;
  }
  // The rows as a decoded file gives them; a bit depth of 0 means the one of the format.
  BitmapRows Rows(int bitsPerPixel) const {
    BitmapRows r;
    r.bits = rows.data();
    r.alphaBits = plane.empty() ? nullptr : plane.data();
    r.width = width;
    r.height = height;
    r.bitsPerPixel = bitsPerPixel;
    r.pitch = pitch;
    r.alphaPitch = plane.empty() ? 0 : width;
    return r;
  }
};

// The key test written out per channel: the key as the source format would
// show it, then both as the destination format would show them.
bool RefKeyed(int d, int s, uint32_t sourceValue, uint32_t key) {
  ref::Wide k = ref::Widen(s, ref::Narrow(s, {255, (key >> 16) & 255, (key >> 8) & 255, key & 255}));
  k = ref::Widen(d, ref::Narrow(d, k));
  ref::Wide w = ref::Widen(d, ref::Narrow(d, ref::Widen(s, sourceValue)));
  return k.r == w.r && k.g == w.g && k.b == w.b;
}

enum Kind { kPlain, kKeyed, kNoPlane, kAlphaMask };

uint32_t RefUpload(Kind kind, int d, int s, uint32_t v, int planeByte /* -1 none */, uint32_t key,
                   uint32_t before) {
  if (kind == kAlphaMask) {
    const uint32_t b8 = ref::Widen(s, v).b;
    switch (d) {
      case 21: return (before & 0x00FFFFFFu) | b8 << 24;
      case 29: return (before & 0x00FFu) | b8 << 8;
      case 26: return (before & 0x0FFFu) | (b8 >> 4) << 12;
      case 25: return (before & 0x7FFFu) | (b8 ? 0x8000u : 0u);
      default: return before;
    }
  }
  if (d == s && (kind == kNoPlane || !ref::HasAlpha(d))) return v;
  ref::Wide w = ref::Widen(s, v);
  if (kind == kNoPlane) return ref::Narrow(d, w);
  w.a = planeByte >= 0 ? uint32_t(planeByte) : 255;
  if (kind == kKeyed && ref::HasAlpha(d) && RefKeyed(d, s, v, key)) w.a = 0;
  return ref::Narrow(d, w);
}

void CheckUpload(Kind kind, int d, int s, bool withPlane, std::mt19937& rng) {
  TestBitmap bmp(s, 5, 3, withPlane);
  for (auto& b : bmp.rows) b = BYTE(rng());
  for (auto& b : bmp.plane) b = BYTE(rng());
  CTestImage dst(5, 3, d);
  dst.Randomize(rng);
  const CTestImage before = dst;
  // A key some pixels show: the widened colour of pixel (1, 1).
  const uint32_t key = ref::ToValue(ref::Widen(s, bmp.Pixel(1, 1))) & 0x00FFFFFFu;
  bmp.SetPixel(3, 2, bmp.Pixel(1, 1));
  const BlitParams p = bmp.Params(dst, key);
  bool ok = false;
  switch (kind) {
    case kPlain: ok = UploadBitmap(p); break;
    case kKeyed: ok = UploadBitmapKeyed(p); break;
    case kNoPlane: ok = UploadBitmapNoPlane(p); break;
    case kAlphaMask: ok = UploadAlphaMask(p); break;
  }
  ASSERT_TRUE(ok);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const int planeByte = withPlane && kind != kNoPlane ? bmp.Plane(x, y) : -1;
      ASSERT_EQ(dst.Pixel(x, y), RefUpload(kind, d, s, bmp.Pixel(x, y), planeByte, key, before.Pixel(x, y)))
          << "kind " << kind << " " << FormatName(d) << " <- " << FormatName(s) << " at " << x << "," << y;
    }
    for (int i = 5 * dst.Bytes(); i < dst.m_Pitch; ++i)
      ASSERT_EQ(dst.m_Pixels[size_t(y) * dst.m_Pitch + i], before.m_Pixels[size_t(y) * before.m_Pitch + i]);
  }
  if (kind == kKeyed && ref::HasAlpha(d)) {
    EXPECT_EQ(ref::Widen(d, dst.Pixel(1, 1)).a, 0u) << FormatName(d) << " <- " << FormatName(s);
    EXPECT_EQ(ref::Widen(d, dst.Pixel(3, 2)).a, 0u) << FormatName(d) << " <- " << FormatName(s);
  }
}

TEST_F(UploadTest, EveryPairOfEveryFamilyMatchesTheReference) {
  std::mt19937 rng(11);
  for (Kind kind : {kPlain, kKeyed, kNoPlane, kAlphaMask})
    for (int d : AllFormats())
      for (int s : AllFormats())
        for (bool plane : {false, true}) CheckUpload(kind, d, s, plane, rng);
}

TEST_F(UploadTest, CodesOutsideTheTenAreRefused) {
  CTestImage dst(2, 2, 21);
  TestBitmap bmp(20, 2, 2);
  const std::vector<BYTE> before = dst.m_Pixels;
  for (auto family : {&UploadBitmap, &UploadBitmapKeyed, &UploadBitmapNoPlane, &UploadAlphaMask}) {
    for (int bad : {0, 28, 103}) {
      BlitParams p = bmp.Params(dst);
      p.srcFormat = bad;
      EXPECT_FALSE(family(p));
      p = bmp.Params(dst);
      p.dstFormat = bad;
      EXPECT_FALSE(family(p));
    }
    // A size of 0 or less writes nothing and succeeds.
    BlitParams p = bmp.Params(dst);
    p.srcWidth = 0;
    EXPECT_TRUE(family(p));
    p = bmp.Params(dst);
    p.srcHeight = -1;
    EXPECT_TRUE(family(p));
  }
  EXPECT_EQ(dst.m_Pixels, before);
}

// A 2 x 2 24-bit file: stored rows (bottom) red, green and (top) blue, white.
TEST_F(UploadTest, RowsAreTurnedOverAndThePlaneIsNot) {
  TestBitmap bmp(20, 2, 2, true);
  bmp.SetPixel(0, 1, 0xFF0000);
  bmp.SetPixel(1, 1, 0x00FF00);
  bmp.SetPixel(0, 0, 0x0000FF);
  bmp.SetPixel(1, 0, 0xFFFFFF);
  ASSERT_EQ(bmp.rows[2], 0xFF);  // the first stored row is the bottom one: red
  bmp.plane = {0, 128, 255, 1};
  CTestImage dst(2, 2, 21);
  ASSERT_TRUE(UploadBitmap(bmp.Params(dst)));
  EXPECT_EQ(dst.Pixel(0, 0), 0x000000FFu);
  EXPECT_EQ(dst.Pixel(1, 0), 0x80FFFFFFu);
  EXPECT_EQ(dst.Pixel(0, 1), 0xFFFF0000u);
  EXPECT_EQ(dst.Pixel(1, 1), 0x0100FF00u);
  bmp.plane.clear();
  ASSERT_TRUE(UploadBitmap(bmp.Params(dst)));
  EXPECT_EQ(dst.Pixel(1, 0), 0xFFFFFFFFu);
}

struct Example {
  int dst, src;
  uint32_t value;
  int plane;  // -1: no plane
  uint32_t expected;
};

uint32_t UploadOne(bool (*family)(BlitParams), const Example& e, uint32_t key = 0, uint32_t before = 0) {
  TestBitmap bmp(e.src, 1, 1, e.plane >= 0);
  bmp.SetPixel(0, 0, e.value);
  if (e.plane >= 0) bmp.plane[0] = BYTE(e.plane);
  CTestImage dst(1, 1, e.dst);
  dst.SetPixel(0, 0, before);
  EXPECT_TRUE(family(bmp.Params(dst, key)));
  return dst.Pixel(0, 0);
}

TEST_F(UploadTest, WorkedValuesOfThePlainUpload) {
  const Example cases[] = {
      {25, 20, 0x123456, 1, 0x8000 | 0x08CA},  {25, 20, 0x123456, 255, 0x8000 | 0x08CA},
      {25, 20, 0x123456, 0, 0x08CA},           {26, 20, 0x123456, 0x1F, 0x1135},
      {26, 20, 0x123456, 0x0F, 0x0135},        {22, 22, 0xAB123456, -1, 0xAB123456},
      {23, 22, 0x00FFFFFF, -1, 0xFFFF},        {30, 20, 0x000000, -1, 0xF000},
      {22, 20, 0xFFFFFF, -1, 0x00FFFFFF},      {21, 23, 0xFFFF, -1, 0xFFF8FCF8},
      {21, 21, 0x12345678, -1, 0xFF345678},
  };
  for (const auto& e : cases)
    EXPECT_EQ(UploadOne(&UploadBitmap, e), e.expected) << FormatName(e.dst) << " <- " << FormatName(e.src);
}

TEST_F(UploadTest, WorkedValuesOfTheNoPlaneUpload) {
  const Example cases[] = {
      {21, 21, 0x12345678, -1, 0x12345678}, {21, 22, 0x12345678, -1, 0xFF345678},
      {25, 21, 0x01FFFFFF, -1, 0xFFFF},     {25, 21, 0x00FFFFFF, -1, 0x7FFF},
      {25, 21, 0x80102030, -1, 0x8886},     {26, 20, 0x123456, -1, 0xF135},
      {26, 20, 0xFFFFFF, -1, 0xFFFF},       {26, 20, 0x000000, -1, 0xF000},
      {29, 25, 0xFFFF, -1, 0xFFFF},         {29, 25, 0x7FFF, -1, 0x00FF},
      {29, 25, 0x801F, -1, 0xFF03},         {21, 23, 0xFFFF, -1, 0xFFF8FCF8},
      {21, 23, 0x8410, -1, 0xFF808080},     {21, 24, 0x001F, -1, 0xFF0000F8},
      {22, 22, 0xAB123456, -1, 0xAB123456}, {30, 30, 0x0123, -1, 0x0123},
      {22, 20, 0x123456, -1, 0x00123456},   {30, 20, 0x123456, -1, 0xF135},
      {21, 21, 0x12345678, 0, 0x12345678},  // a plane is neither read nor written
  };
  for (const auto& e : cases)
    EXPECT_EQ(UploadOne(&UploadBitmapNoPlane, e), e.expected) << FormatName(e.dst) << " <- " << FormatName(e.src);

  // The 2 x 2 A4R4G4B4 source: stored rows 0x1234, 0x0FFF then 0xF00F, 0x8421.
  TestBitmap bmp(26, 2, 2);
  bmp.SetPixel(0, 1, 0x1234);
  bmp.SetPixel(1, 1, 0x0FFF);
  bmp.SetPixel(0, 0, 0xF00F);
  bmp.SetPixel(1, 0, 0x8421);
  CTestImage dst(2, 2, 21);
  ASSERT_TRUE(UploadBitmapNoPlane_A8R8G8B8_A4R4G4B4(bmp.Params(dst)));
  EXPECT_EQ(dst.Pixel(0, 0), 0xFF0000F0u);
  EXPECT_EQ(dst.Pixel(1, 0), 0x8F402010u);
  EXPECT_EQ(dst.Pixel(0, 1), 0x1F203040u);
  EXPECT_EQ(dst.Pixel(1, 1), 0x00F0F0F0u);
}

// Intensity into alpha: the source's blue channel becomes the destination's
// alpha; the colour bits stay.
TEST_F(UploadTest, BlueIntoAlpha) {
  const Example cases[] = {
      {21, 20, 0xFF0080, -1, 0x80123456},  // blue 0x80 into 0x00123456
      {26, 20, 0x0000F0, -1, 0xFABC},      // into 0x0ABC
      {25, 20, 0x000001, -1, 0x9234},      // into 0x1234
      {21, 23, 0x001F, -1, 0xF8123456},    {21, 23, 0xFFE0, -1, 0x00123456},
      {29, 27, 0x03, -1, 0xC055},          {29, 27, 0xFC, -1, 0x0055},
  };
  const uint32_t before[] = {0x00123456, 0x0ABC, 0x1234, 0x00123456, 0xFF123456, 0x0055, 0xC055};
  int i = 0;
  for (const auto& e : cases) {
    EXPECT_EQ(UploadOne(&UploadAlphaMask, e, 0, before[i++]), e.expected)
        << FormatName(e.dst) << " <- " << FormatName(e.src);
  }
  EXPECT_EQ(UploadOne(&UploadAlphaMask, {26, 20, 0x00000F, -1, 0}, 0, 0xFABC), 0x0ABCu);
  EXPECT_EQ(UploadOne(&UploadAlphaMask, {25, 20, 0, -1, 0}, 0, 0x9234), 0x1234u);
  EXPECT_EQ(UploadOne(&UploadAlphaMask, {21, 20, 0, -1, 0}, 0, 0xFF000000), 0u);

  // Grey v gives alpha v (8-bit), v >> 4 (4-bit), 1 for every v but 0 (1-bit).
  for (uint32_t v : {0u, 1u, 0x0Fu, 0x10u, 0x80u, 0xFFu}) {
    const uint32_t grey = v * 0x010101u;
    EXPECT_EQ(UploadOne(&UploadAlphaMask, {21, 20, grey, -1, 0}) >> 24, v);
    EXPECT_EQ(UploadOne(&UploadAlphaMask, {29, 20, grey, -1, 0}) >> 8, v);
    EXPECT_EQ(UploadOne(&UploadAlphaMask, {26, 20, grey, -1, 0}) >> 12, v >> 4);
    EXPECT_EQ(UploadOne(&UploadAlphaMask, {25, 20, grey, -1, 0}) >> 15, v ? 1u : 0u);
  }

  // One column, stored blue 0x10, 0x20, 0x30 bottom to top: alpha 0x30, 0x20, 0x10 from the top.
  TestBitmap bmp(20, 1, 3, true);
  bmp.SetPixel(0, 2, 0x10);
  bmp.SetPixel(0, 1, 0x20);
  bmp.SetPixel(0, 0, 0x30);
  CTestImage dst(1, 3, 21);
  ASSERT_TRUE(UploadAlphaMask(bmp.Params(dst)));
  EXPECT_EQ(dst.Pixel(0, 0) >> 24, 0x30u);
  EXPECT_EQ(dst.Pixel(0, 1) >> 24, 0x20u);
  EXPECT_EQ(dst.Pixel(0, 2) >> 24, 0x10u);
  // Destinations without alpha are left as they are.
  for (int d : {20, 22, 23, 24, 27, 30}) {
    CTestImage plain(1, 3, d);
    const std::vector<BYTE> was = plain.m_Pixels;
    EXPECT_TRUE(UploadAlphaMask(bmp.Params(plain)));
    EXPECT_EQ(plain.m_Pixels, was);
  }
}

// The colour key really keys out: the pixels that show the key colour in the
// destination get alpha 0 (colour kept); the others keep the plane's alpha.
TEST_F(UploadTest, KeyedUploadKeysOutTheKeyColourIn32And16BitDestinations) {
  struct Case {
    const char* what;
    int dst, src;
    uint32_t storedKey;
    uint32_t keyedPixel, otherPixel;
  };
  const Case cases[] = {
      {"24-bit into A8R8G8B8", 21, 20, 0xFF00FF00, 0x00FF00, 0x00FE00},
      {"32-bit into A8R8G8B8", 21, 22, 0xFF00FF00, 0x7700FF00, 0x0000FF01},
      {"16-bit file into A8R8G8B8", 21, 23, 0xFF00FF00, 0x07E0, 0x07C0},
      {"15-bit file into A8R8G8B8", 21, 24, 0xFFFF00FF, 0xFC1F, 0x7C1E},
      {"24-bit into A1R5G5B5", 25, 20, 0xFF00FF00, 0x04FB03, 0x00F000},
      {"24-bit into A4R4G4B4, full green", 26, 20, 0xFF00FF00, 0x00FF00, 0x10FF00},
      {"24-bit into A4R4G4B4, reduced green", 26, 20, 0xFF00FF00, 0x00F000, 0x00E000},
      {"24-bit into A8R3G3B2", 29, 20, 0xFFFF00FF, 0xE01FC0, 0xE01F80},
  };
  for (const auto& c : cases) {
    TestBitmap bmp(c.src, 3, 1, true);
    bmp.SetPixel(0, 0, c.otherPixel);
    bmp.SetPixel(1, 0, c.keyedPixel);
    bmp.SetPixel(2, 0, c.otherPixel);
    bmp.plane = {200, 200, 200};
    CTestImage dst(3, 1, c.dst);
    dst.m_StoredKey = c.storedKey;
    ASSERT_TRUE(UploadBitmapToImage(&dst, bmp.Rows(c.src == 20 ? 24 : c.src == 22 ? 32 : c.src == 23 ? 16 : 15),
                                    true))
        << c.what;
    EXPECT_EQ(ref::Widen(c.dst, dst.Pixel(1, 0)).a, 0u) << c.what;
    EXPECT_EQ(ref::Widen(c.dst, dst.Pixel(0, 0)).a, ref::Widen(c.dst, ref::Narrow(c.dst, {200, 0, 0, 0})).a)
        << c.what;
    // The keyed pixel keeps its converted colour.
    ref::Wide keyed = ref::Widen(c.src, c.keyedPixel);
    keyed.a = 0;
    EXPECT_EQ(dst.Pixel(1, 0), ref::Narrow(c.dst, keyed)) << c.what;
    // The plain upload keys nothing.
    ASSERT_TRUE(UploadBitmapToImage(&dst, bmp.Rows(c.src == 20 ? 24 : c.src == 22 ? 32 : c.src == 23 ? 16 : 15),
                                    false));
    EXPECT_NE(ref::Widen(c.dst, dst.Pixel(1, 0)).a, 0u) << c.what;
  }
}

// The three-pixel row into A4R4G4B4 with the key 0x10, 0x30, 0x50: the pixel
// 0x12, 0x34, 0x56 shows as 0x135 there, the key's own colour, so it is keyed too.
TEST_F(UploadTest, KeyedA4R4G4B4ComparesAtFourBits) {
  TestBitmap bmp(20, 3, 1, true);
  bmp.SetPixel(0, 0, 0x123456);
  bmp.SetPixel(1, 0, 0x103050);
  bmp.SetPixel(2, 0, 0x123456);
  bmp.SetPixel(2, 0, 0x223456);
  bmp.plane = {0x9A, 0x9A, 0x05};
  CTestImage dst(3, 1, 26);
  ASSERT_TRUE(UploadBitmapKeyed_A4R4G4B4_R8G8B8(bmp.Params(dst, 0x103050)));
  EXPECT_EQ(dst.Pixel(0, 0), 0x0135u);
  EXPECT_EQ(dst.Pixel(1, 0), 0x0135u);
  EXPECT_EQ(dst.Pixel(2, 0), 0x0235u);  // plane 0x05: alpha nibble 0 anyway
  bmp.plane = {0x9A, 0x9A, 0x9A};
  ASSERT_TRUE(UploadBitmapKeyed_A4R4G4B4_R8G8B8(bmp.Params(dst, 0x103050)));
  EXPECT_EQ(dst.Pixel(2, 0), 0x9235u);
  ASSERT_TRUE(UploadBitmap_A4R4G4B4_R8G8B8(bmp.Params(dst, 0x103050)));
  EXPECT_EQ(dst.Pixel(0, 0), 0x9135u);
  EXPECT_EQ(dst.Pixel(1, 0), 0x9135u);
}

TEST_F(UploadTest, KeyedIntoDestinationsWithoutAlphaIsThePlainUpload) {
  std::mt19937 rng(3);
  for (int d : {20, 22, 23, 24, 27, 30}) {
    TestBitmap bmp(20, 4, 2, true);
    for (auto& b : bmp.rows) b = BYTE(rng());
    bmp.SetPixel(1, 1, 0x00FF00);
    CTestImage a(4, 2, d), b(4, 2, d);
    ASSERT_TRUE(UploadBitmapKeyed(bmp.Params(a, 0x00FF00)));
    ASSERT_TRUE(UploadBitmap(bmp.Params(b)));
    EXPECT_EQ(a.m_Pixels, b.m_Pixels) << FormatName(d);
  }
}

// The front ends: a lock not taken or a bit depth no decoder gives means
// nothing is converted and the call fails.
TEST_F(UploadTest, FrontEndsFailOnAFailedLockAndOnAnUnknownDepth) {
  TestBitmap bmp(20, 2, 2, true);
  for (auto& b : bmp.rows) b = 0x77;
  for (int variant = 0; variant < 2; ++variant) {
    auto upload = [&](CTestImage& img, int bpp) {
      return variant == 0 ? UploadBitmapToImage(&img, bmp.Rows(bpp), true) : UploadAlphaMaskToImage(&img, bmp.Rows(bpp));
    };
    {
      CTestImage img(2, 2, 21);
      img.m_FailLock = true;
      img.m_NullBits = true;  // no pixel pointer without the lock
      EXPECT_FALSE(upload(img, 24)) << variant;
      EXPECT_EQ(img.m_LockDepth, 0);
    }
    {
      CTestImage img(2, 2, 21);
      img.m_RefuseSecondLock = true;
      ASSERT_TRUE(img.Lock());
      const std::vector<BYTE> before = img.m_Pixels;
      EXPECT_FALSE(upload(img, 24)) << variant;
      EXPECT_EQ(img.m_Pixels, before);
      EXPECT_EQ(img.m_LockDepth, 1);
      img.Unlock();
    }
    for (int bpp : {0, 1, 8, 12, 48}) {
      CTestImage img(2, 2, 21);
      const std::vector<BYTE> before = img.m_Pixels;
      EXPECT_FALSE(upload(img, bpp)) << variant << " bpp " << bpp;
      EXPECT_EQ(img.m_Pixels, before);
      EXPECT_EQ(img.m_LockDepth, 0);
    }
    {
      CTestImage small(1, 2, 21);
      EXPECT_FALSE(upload(small, 24));
      EXPECT_FALSE(variant == 0 ? UploadBitmapToImage(nullptr, bmp.Rows(24), false)
                                : UploadAlphaMaskToImage(nullptr, bmp.Rows(24)));
      CTestImage outside(2, 2, 28);
      EXPECT_FALSE(upload(outside, 24));
    }
    {
      CTestImage img(2, 2, 21);
      EXPECT_TRUE(upload(img, 24)) << variant;
      EXPECT_EQ(img.m_LockDepth, 0);
      EXPECT_EQ(img.Pixel(0, 0) & (variant == 0 ? 0x00FFFFFFu : 0xFF000000u),
                variant == 0 ? 0x00777777u : 0x77000000u);
    }
  }
  // The alpha mask into a format without alpha: nothing written, success.
  CTestImage plain(2, 2, 22);
  const std::vector<BYTE> before = plain.m_Pixels;
  EXPECT_TRUE(UploadAlphaMaskToImage(&plain, bmp.Rows(24)));
  EXPECT_EQ(plain.m_Pixels, before);
}

TEST_F(UploadTest, BitDepthsMapToSourceFormats) {
  EXPECT_EQ(BitmapSourceFormat(15), 24);
  EXPECT_EQ(BitmapSourceFormat(16), 23);
  EXPECT_EQ(BitmapSourceFormat(24), 20);
  EXPECT_EQ(BitmapSourceFormat(32), 22);
  EXPECT_EQ(BitmapSourceFormat(8), 0);
}

template <template <class, class> class Cell>
size_t DistinctFunctions(bool alphaRowsOnly = false) {
  std::set<void*> fns;
  for (int d = 0; d < 10; ++d) {
    if (alphaRowsOnly && !ref::HasAlpha(kPixelFormatCodes[d])) continue;
    for (int s = 0; s < 10; ++s) fns.insert(reinterpret_cast<void*>(PixelPairTable<Cell>::At(d, s)));
  }
  return fns.size();
}

// Every name reaches its cell, and the cells share the functions they should.
TEST_F(UploadTest, RowFunctionNamesAndSharing) {
  EXPECT_EQ(DistinctFunctions<UploadBitmapCell>(), 88u);
  EXPECT_EQ(&UploadBitmap_R8G8B8_X8R8G8B8, &UploadBitmap_R8G8B8_A8R8G8B8);
  EXPECT_EQ(&UploadBitmap_X4R4G4B4_X4R4G4B4, &UploadBitmap_R5G6B5_R5G6B5);
  EXPECT_EQ(&UploadBitmap_X4R4G4B4_X8R8G8B8, &UploadBitmap_X4R4G4B4_A8R8G8B8);

  // Keyed: 40 functions of its own; the other rows are UploadBitmap's.
  EXPECT_EQ(DistinctFunctions<UploadBitmapKeyedCell>(true), 40u);
  EXPECT_EQ(PixelPairTable<UploadBitmapKeyedCell>::Find(23, 20), &UploadBitmap_R5G6B5_R8G8B8);
  EXPECT_EQ(PixelPairTable<UploadBitmapKeyedCell>::Find(21, 20), &UploadBitmapKeyed_A8R8G8B8_R8G8B8);
  EXPECT_NE(&UploadBitmapKeyed_A4R4G4B4_X8R8G8B8, &UploadBitmap_A4R4G4B4_X8R8G8B8);

  // No plane: 30 of its own among the rows with alpha; ten borrowed.
  std::set<void*> plain, own, borrowed;
  for (int d = 0; d < 10; ++d)
    for (int s = 0; s < 10; ++s) plain.insert(reinterpret_cast<void*>(PixelPairTable<UploadBitmapCell>::At(d, s)));
  for (int d = 0; d < 10; ++d)
    for (int s = 0; s < 10; ++s) {
      void* fn = reinterpret_cast<void*>(PixelPairTable<UploadBitmapNoPlaneCell>::At(d, s));
      if (!plain.count(fn)) {
        own.insert(fn);
      } else if (ref::HasAlpha(kPixelFormatCodes[d])) {
        borrowed.insert(fn);
      } else {
        EXPECT_EQ(fn, reinterpret_cast<void*>(PixelPairTable<UploadBitmapCell>::At(d, s)));
      }
    }
  EXPECT_EQ(own.size(), 30u);
  EXPECT_EQ(borrowed.size(), 8u);  // ten pairs, two of the 16-bit copies on one function
  EXPECT_EQ(&UploadBitmapNoPlane_A8R8G8B8_A8R8G8B8, &UploadBitmap_X8R8G8B8_X8R8G8B8);
  EXPECT_EQ(&UploadBitmapNoPlane_A8R3G3B2_A8R3G3B2, &UploadBitmap_R5G6B5_R5G6B5);
  EXPECT_EQ(&UploadBitmapNoPlane_A4R4G4B4_X4R4G4B4, &UploadBitmap_X4R4G4B4_A4R4G4B4);
  EXPECT_EQ(PixelPairTable<UploadBitmapNoPlaneCell>::Find(20, 26), &UploadBitmap_R8G8B8_A4R4G4B4);

  // Alpha mask: 28 functions, seven a destination.
  EXPECT_EQ(DistinctFunctions<UploadAlphaMaskCell>(true), 28u);
  EXPECT_EQ(&UploadAlphaMask_A8R8G8B8_X8R8G8B8, &UploadAlphaMask_A8R8G8B8_A8R8G8B8);
  EXPECT_EQ(&UploadAlphaMask_A1R5G5B5_A1R5G5B5, &UploadAlphaMask_A1R5G5B5_R5G6B5);
  EXPECT_EQ(&UploadAlphaMask_A8R3G3B2_X4R4G4B4, &UploadAlphaMask_A8R3G3B2_A4R4G4B4);
  EXPECT_NE(&UploadAlphaMask_A8R8G8B8_X1R5G5B5, &UploadAlphaMask_A8R8G8B8_R5G6B5);
}

}  // namespace
