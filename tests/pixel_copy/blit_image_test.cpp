// The copy front end CBlitImage::Blt and GetBltAffectedRect: refusals,
// clipping at every edge, the hook, locks, and the record it fills.
#include <gtest/gtest.h>

#include "pixel/copy/blit_image.h"
#include "pixel/core/alpha_mul_table.h"
#include "pixel_copy/test_image.h"

namespace {

class BlitImageTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildPixelTables(); }
};

// A 4 x 3 A8R8G8B8 source whose pixel (x, y) is 0xFF000000 + y * 16 + x.
void FillNumbered(CTestImage& img) {
  for (int y = 0; y < img.m_Height; ++y)
    for (int x = 0; x < img.m_Width; ++x) img.SetPixel(x, y, 0xFF000000u | uint32_t(y * 16 + x));
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(BlitImageTest, ClipsAtAllFourEdgesAndReportsTheAffectedRect) {
  struct Case {
    const char* what;
    int dx, dy;
    RECT src, clip;
    RECT affected;  // destination area written
    int srcX, srcY; // source pixel landing on the affected rectangle's top-left
  };
  // Destination 8 x 6; source 4 x 3.
  const Case cases[] = {
      {"left edge", -2, 1, {0, 0, 4, 3}, {0, 0, 8, 6}, {0, 1, 2, 4}, 2, 0},
      {"top edge", 3, -2, {0, 0, 4, 3}, {0, 0, 8, 6}, {3, 0, 7, 1}, 0, 2},
      {"right edge", 6, 2, {0, 0, 4, 3}, {0, 0, 8, 6}, {6, 2, 8, 5}, 0, 0},
      {"bottom edge", 1, 4, {0, 0, 4, 3}, {0, 0, 8, 6}, {1, 4, 5, 6}, 0, 0},
      {"all four by the clip", 0, 0, {0, 0, 4, 3}, {1, 1, 3, 2}, {1, 1, 3, 2}, 1, 1},
      {"source left of its image", 2, 2, {-1, -1, 3, 2}, {0, 0, 8, 6}, {3, 3, 6, 5}, 0, 0},
      {"clip beyond the destination", 5, 4, {0, 0, 4, 3}, {-10, -10, 100, 100}, {5, 4, 8, 6}, 0, 0},
  };
  for (const auto& c : cases) {
    CTestImage src(4, 3, 21), dst(8, 6, 21);
    FillNumbered(src);
    for (auto& b : dst.m_Pixels) b = 0;
    ASSERT_TRUE(dst.Blt(BlitTag{}, &src, c.dx, c.dy, c.src, c.clip, 255, 0)) << c.what;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool inside = x >= c.affected.left && x < c.affected.right && y >= c.affected.top &&
                            y < c.affected.bottom;
        const uint32_t want =
            inside ? 0xFF000000u | uint32_t((c.srcY + y - c.affected.top) * 16 + c.srcX + x - c.affected.left) : 0;
        ASSERT_EQ(dst.Pixel(x, y), want) << c.what << " at " << x << "," << y;
      }
    EXPECT_TRUE(SameRect(dst.GetBltAffectedRect(BlitTag{}, &src, c.dx, c.dy, c.src, c.clip, 255, 0), c.affected))
        << c.what;
    EXPECT_EQ(dst.m_OnBltCalls, 1);
    EXPECT_TRUE(SameRect(dst.m_LastAffected, c.affected)) << c.what;
    EXPECT_EQ(dst.m_LockDepth, 0);
    EXPECT_EQ(src.m_LockDepth, 0);
  }
}

TEST_F(BlitImageTest, NothingLeftAfterClippingIsSuccessWithAZeroRect) {
  struct Case {
    int dx, dy;
    RECT src;
  };
  const Case cases[] = {{0, 0, {10, 0, 14, 3}}, {8, 0, {0, 0, 4, 3}}, {-4, 0, {0, 0, 4, 3}}, {0, 6, {0, 0, 4, 3}}};
  for (const auto& c : cases) {
    CTestImage src(4, 3, 21), dst(8, 6, 21);
    const std::vector<BYTE> before = dst.m_Pixels;
    EXPECT_TRUE(dst.Blt(BlitTag{}, &src, c.dx, c.dy, c.src, {0, 0, 8, 6}, 255, 0));
    EXPECT_EQ(dst.m_Pixels, before);
    EXPECT_TRUE(SameRect(dst.m_LastAffected, {0, 0, 0, 0}));
    EXPECT_TRUE(SameRect(dst.GetBltAffectedRect(BlitTag{}, &src, c.dx, c.dy, c.src, {0, 0, 8, 6}, 255, 0),
                         {0, 0, 0, 0}));
  }
}

TEST_F(BlitImageTest, ShortFormClipsToTheDestination) {
  CTestImage src(700, 500, 22), dst(640, 480, 22);
  EXPECT_TRUE(dst.Blt(&src, -5, -5, 0, 0, 700, 500, 255));
  EXPECT_TRUE(SameRect(dst.m_LastAffected, {0, 0, 640, 480}));
}

TEST_F(BlitImageTest, RefusalsWriteNothingAndCallNoHook) {
  enum What { kNullSource, kInvalidDst, kInvalidSrc, kEmptySrcWidth, kEmptySrcHeight, kEmptyClip, kDstLockFails,
              kSrcLockFails };
  for (int what = kNullSource; what <= kSrcLockFails; ++what) {
    CTestImage src(4, 3, 21), dst(8, 6, 21);
    FillNumbered(src);
    RECT srcRect{0, 0, 4, 3}, clip{0, 0, 8, 6};
    switch (what) {
      case kInvalidDst: dst.m_Valid = false; break;
      case kInvalidSrc: src.m_Valid = false; break;
      case kEmptySrcWidth: srcRect.right = 0; break;
      case kEmptySrcHeight: srcRect.bottom = 0; break;
      case kEmptyClip: clip = {3, 3, 3, 5}; break;
      case kDstLockFails: dst.m_FailLock = true; break;
      case kSrcLockFails: src.m_FailLock = true; break;
    }
    const std::vector<BYTE> before = dst.m_Pixels;
    EXPECT_FALSE(dst.Blt(BlitTag{}, what == kNullSource ? nullptr : &src, 0, 0, srcRect, clip, 255, 0)) << what;
    EXPECT_EQ(dst.m_Pixels, before) << what;
    EXPECT_EQ(dst.m_OnBltCalls, 0) << what;
    EXPECT_TRUE(SameRect(dst.GetBltAffectedRect(BlitTag{}, what == kNullSource ? nullptr : &src, 0, 0, srcRect,
                                                clip, 255, 0),
                         {0, 0, 0, 0}));
    EXPECT_EQ(dst.m_LockDepth, 0) << what;
    EXPECT_EQ(src.m_LockDepth, 0) << what;
  }
}

// An image whose Lock refuses a second lock: already locked, the blit fails;
// copying within itself fails too.
TEST_F(BlitImageTest, AnImageLockedElsewhereRefusesTheBlit) {
  CTestImage src(4, 3, 21), dst(8, 6, 21);
  dst.m_RefuseSecondLock = true;
  ASSERT_TRUE(dst.Lock());
  const std::vector<BYTE> before = dst.m_Pixels;
  EXPECT_FALSE(dst.Blt(&src, 0, 0, 0, 0, 4, 3, 255));
  EXPECT_EQ(dst.m_Pixels, before);
  EXPECT_EQ(dst.m_LockDepth, 1);  // the refused guard does not unlock
  dst.Unlock();

  CTestImage self(4, 1, 21);
  self.m_RefuseSecondLock = true;
  EXPECT_FALSE(self.Blt(&self, 1, 0, 0, 0, 4, 1, 255));

  // Not locked before: the copy runs, but the affected rectangle, which takes
  // its own lock while the blit holds the first, comes out all zero.
  CTestImage single(8, 6, 21);
  single.m_RefuseSecondLock = true;
  FillNumbered(src);
  EXPECT_TRUE(single.Blt(&src, 1, 1, 0, 0, 4, 3, 255));
  EXPECT_EQ(single.Pixel(1, 1), src.Pixel(0, 0));
  EXPECT_EQ(single.m_OnBltCalls, 1);
  EXPECT_TRUE(SameRect(single.m_LastAffected, {0, 0, 0, 0}));
  EXPECT_EQ(single.m_LockDepth, 0);
}

// Within one image whose lock is granted twice, an overlapping copy runs left
// to right and reads pixels it has already written.
TEST_F(BlitImageTest, OverlappingCopyWithinOneImageRunsForward) {
  for (int format : {21, 20, 23}) {
    CTestImage img(5, 2, format);
    for (int x = 0; x < 5; ++x) {
      img.SetPixel(x, 0, uint32_t(x + 1) * 0x010101u);
      img.SetPixel(x, 1, 0x808080u);
    }
    const uint32_t first = img.Pixel(0, 0);
    ASSERT_TRUE(img.Blt(&img, 1, 0, 0, 0, 4, 1, 255));
    for (int x = 0; x < 5; ++x) EXPECT_EQ(img.Pixel(x, 0), first) << FormatName(format) << " " << x;
    // Rows apart: copied as a block.
    ASSERT_TRUE(img.Blt(&img, 0, 1, 0, 0, 5, 1, 255));
    for (int x = 0; x < 5; ++x) EXPECT_EQ(img.Pixel(x, 1), first);
  }
  // With an alpha plane (both planes are the image's own: mode 4) pixels and
  // plane bytes alike are read after the same blit has written them.
  for (int format : {20, 22, 23}) {
    CTestImage img(9, 1, format, true);
    for (int x = 0; x < 9; ++x) {
      img.SetPixel(x, 0, uint32_t(x + 1) * 0x010101u);
      img.Plane(x, 0) = BYTE(10 * (x + 1));
    }
    const uint32_t first = img.Pixel(0, 0);
    ASSERT_TRUE(img.Blt(&img, 1, 0, 0, 0, 8, 1, 255));
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(img.Pixel(x, 0), first) << FormatName(format) << " " << x;
      EXPECT_EQ(img.Plane(x, 0), 10) << FormatName(format) << " " << x;
    }
  }
}

TEST_F(BlitImageTest, AFormatOutsideTheTenFailsAndTheHookGetsZeros) {
  CTestImage src(4, 3, 28), dst(8, 6, 21);
  EXPECT_FALSE(dst.Blt(&src, 0, 0, 0, 0, 4, 3, 255));
  EXPECT_EQ(dst.m_OnBltCalls, 1);
  EXPECT_TRUE(SameRect(dst.m_LastAffected, {0, 0, 0, 0}));
}

// Null bits in an image that reports itself valid: the worker refuses.
TEST_F(BlitImageTest, NullBitsFail) {
  CTestImage src(4, 3, 21), dst(8, 6, 21);
  src.m_NullBits = true;
  EXPECT_FALSE(dst.Blt(&src, 0, 0, 0, 0, 4, 3, 255));
}

// The record: fields from both images; the key as the source reports it, in
// A8R8G8B8 order with the alpha byte cleared.
TEST_F(BlitImageTest, TheRecordCarriesTheSourceKeyUnswapped) {
  CTestImage src(4, 3, 21, true), dst(8, 6, 23, true);
  src.m_Keyed = true;
  src.m_StoredKey = 0xFF123456u;
  BlitParams p = dst.MakeBlitParams(&src, 2, 3, {0, 1, 4, 3}, {0, 0, 5, 5}, 200, 7);
  EXPECT_EQ(p.colorKey, 0x00123456u);
  EXPECT_EQ(p.useColorKey & 0xFF, 1u);
  EXPECT_EQ(p.dstBits, dst.GetBits());
  EXPECT_EQ(p.srcAlpha, src.GetAlphaBits());
  EXPECT_EQ(p.dstFormat, 23);
  EXPECT_EQ(p.srcPitch, src.m_Pitch);
  EXPECT_EQ(p.dstAlphaPitch, dst.m_AlphaPitch);
  EXPECT_EQ(p.dstX, 2);
  EXPECT_EQ(p.dstY, 3);
  EXPECT_EQ(p.opacity, 200);
  EXPECT_EQ(p.level, 7);
  src.m_Format = 23;  // the key reported in the source's precision
  EXPECT_EQ(dst.MakeBlitParams(&src, 0, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, 255, 0).colorKey, 0x00103450u);
}

}  // namespace
