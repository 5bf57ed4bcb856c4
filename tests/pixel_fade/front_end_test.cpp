// The image front ends of the three dissolves and the two run pixelations:
// the four forms of each, their refusals and locks, the affected rectangle
// handed to OnBlt, the colour key carried from the source, and arguments
// passed on unclamped.
#include <gtest/gtest.h>

#include "pixel/core/alpha_mul_table.h"
#include "pixel_blend/blend_reference.h"

namespace {

using blend_test::SameRect;

class FadeFrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildPixelTables(); }
};

// A test image that counts its Lock calls.
class CCountingImage : public CTestImage {
 public:
  using CTestImage::CTestImage;
  int m_Locks = 0;
  bool Lock() override {
    ++m_Locks;
    return CTestImage::Lock();
  }
};

struct Operation {
  const char* name;
  bool (CBlitImage::*whole)(BlitTag, CBlitImage*, int, int, int, int);
  bool (CBlitImage::*four)(BlitTag, CBlitImage*, int, int, int, int, int, int, int, int);
  bool (CBlitImage::*eight)(BlitTag, CBlitImage*, int, int, int, int, int, int, int, int, int, int, int, int);
  bool (CBlitImage::*full)(BlitTag, CBlitImage*, int, int, RECT, RECT, int, int);
};
#define FADE_OPERATION_(Name) {#Name, &CBlitImage::Name, &CBlitImage::Name, &CBlitImage::Name, &CBlitImage::Name}
const Operation kOperations[] = {
    FADE_OPERATION_(DitherFadeBltA),     FADE_OPERATION_(DitherFadeBltB),        FADE_OPERATION_(RandomBlockFadeBlt),
    FADE_OPERATION_(RunPixelateRowsBlt), FADE_OPERATION_(RunPixelateColumnsBlt),
};
#undef FADE_OPERATION_

// Level 1024 draws the same pixels on every call in all five families.
constexpr int kFull = 1024;

TEST_F(FadeFrontEndTest, TheShorterFormsFillInTheWholeSourceAndThisImage) {
  std::mt19937 rng(3);
  for (const Operation& op : kOperations) {
    struct Case {
      const char* what;
      int dx, dy;
    };
    for (const Case c : {Case{"inside", 1, 1}, Case{"cut by the destination", -2, 3}, Case{"larger than it", 0, 0}}) {
      const bool large = c.dx == 0;
      CTestImage src(large ? 12 : 5, large ? 10 : 4, 21), a(8, 6, 23);
      src.Randomize(rng);
      a.Randomize(rng);
      CTestImage b = a, e = a, f = a;
      const int sw = src.m_Width, sh = src.m_Height;
      ASSERT_TRUE((a.*op.whole)(BlitTag{}, &src, c.dx, c.dy, 255, kFull)) << op.name;
      ASSERT_TRUE((b.*op.four)(BlitTag{}, &src, c.dx, c.dy, 0, 0, sw, sh, 255, kFull)) << op.name;
      ASSERT_TRUE((e.*op.eight)(BlitTag{}, &src, c.dx, c.dy, 0, 0, sw, sh, 0, 0, 8, 6, 255, kFull)) << op.name;
      ASSERT_TRUE((f.*op.full)(BlitTag{}, &src, c.dx, c.dy, {0, 0, sw, sh}, {0, 0, 8, 6}, 255, kFull)) << op.name;
      EXPECT_EQ(a.m_Pixels, f.m_Pixels) << op.name << " " << c.what;
      EXPECT_EQ(b.m_Pixels, f.m_Pixels) << op.name << " " << c.what;
      EXPECT_EQ(e.m_Pixels, f.m_Pixels) << op.name << " " << c.what;
      POINT pt{c.dx, c.dy};
      RECT r{0, 0, sw, sh};
      ASSERT_TRUE(ClipBlt(pt, r, RECT{0, 0, 8, 6}, 8, 6, sw, sh));
      const RECT area{pt.x, pt.y, pt.x + r.right - r.left, pt.y + r.bottom - r.top};
      for (CTestImage* img : {&a, &b, &e, &f}) {
        EXPECT_EQ(img->m_OnBltCalls, 1) << op.name;
        EXPECT_TRUE(SameRect(img->m_LastAffected, area)) << op.name << " " << c.what;
        EXPECT_EQ(img->m_LockDepth, 0);
      }
      EXPECT_EQ(src.m_LockDepth, 0);
    }
  }
}

TEST_F(FadeFrontEndTest, RefusalsAreFalseWithNothingDrawnOrNotified) {
  struct Case {
    const char* what;
    bool nullSource, dstInvalid, srcInvalid, dstLockFails, srcLockFails;
    RECT src, clip;
  };
  const RECT s{0, 0, 4, 4}, c{0, 0, 8, 8};
  const Case cases[] = {
      {"null source", true, false, false, false, false, s, c},
      {"destination not valid", false, true, false, false, false, s, c},
      {"source not valid", false, false, true, false, false, s, c},
      {"source rectangle of no width", false, false, false, false, false, {10, 10, 10, 50}, c},
      {"source rectangle of no height", false, false, false, false, false, {0, 3, 4, 2}, c},
      {"clip of no height", false, false, false, false, false, s, {0, 0, 640, 0}},
      {"destination lock fails", false, false, false, true, false, s, c},
      {"source lock fails", false, false, false, false, true, s, c},
  };
  for (const Operation& op : kOperations)
    for (const Case& k : cases) {
      CCountingImage src(4, 4, 21), dst(8, 8, 22);
      src.m_Valid = !k.srcInvalid;
      dst.m_Valid = !k.dstInvalid;
      src.m_FailLock = k.srcLockFails;
      dst.m_FailLock = k.dstLockFails;
      const std::vector<BYTE> before = dst.m_Pixels;
      EXPECT_FALSE((dst.*op.full)(BlitTag{}, k.nullSource ? nullptr : &src, 0, 0, k.src, k.clip, 255, kFull))
          << op.name << " " << k.what;
      EXPECT_EQ(dst.m_OnBltCalls, 0) << op.name << " " << k.what;
      EXPECT_EQ(dst.m_Pixels, before) << op.name << " " << k.what;
      EXPECT_EQ(dst.m_LockDepth, 0);
      EXPECT_EQ(src.m_LockDepth, 0);
    }
  // A null source: the whole-image form locks nothing; the eight-integer form
  // locks and releases the destination.
  for (const Operation& op : kOperations) {
    CCountingImage a(8, 8, 22), b(8, 8, 22);
    EXPECT_FALSE((a.*op.whole)(BlitTag{}, nullptr, 0, 0, 255, kFull));
    EXPECT_EQ(a.m_Locks, 0) << op.name;
    EXPECT_FALSE((b.*op.eight)(BlitTag{}, nullptr, 0, 0, 0, 0, 4, 4, 0, 0, 8, 8, 255, kFull));
    EXPECT_EQ(b.m_Locks, 1) << op.name;
    EXPECT_EQ(b.m_LockDepth, 0) << op.name;
  }
}

TEST_F(FadeFrontEndTest, AFormatOutsideTheTenIsFalseButStillNotified) {
  for (const Operation& op : kOperations)
    for (const bool onSource : {false, true}) {
      CTestImage src(4, 4, onSource ? 28 : 21), dst(6, 6, onSource ? 22 : 28);
      const std::vector<BYTE> before = dst.m_Pixels;
      EXPECT_FALSE((dst.*op.whole)(BlitTag{}, &src, 1, 1, 255, kFull)) << op.name;
      EXPECT_EQ(dst.m_OnBltCalls, 1) << op.name;
      EXPECT_TRUE(SameRect(dst.m_LastAffected, {0, 0, 0, 0})) << op.name;
      EXPECT_EQ(dst.m_Pixels, before) << op.name;
    }
}

TEST_F(FadeFrontEndTest, TheAffectedRectangleNeedsASecondLock) {
  // A destination or source that refuses a second lock (as a Direct3D image
  // does) gets the empty rectangle; the blit itself still runs.
  for (const Operation& op : kOperations)
    for (const bool onDestination : {true, false}) {
      CTestImage src(4, 4, 21), dst(8, 8, 21);
      (onDestination ? dst : src).m_RefuseSecondLock = true;
      std::mt19937 rng(1);
      src.Randomize(rng);
      const std::vector<BYTE> before = dst.m_Pixels;
      EXPECT_TRUE((dst.*op.whole)(BlitTag{}, &src, 2, 2, 255, kFull)) << op.name;
      EXPECT_TRUE(SameRect(dst.m_LastAffected, {0, 0, 0, 0})) << op.name;
      EXPECT_NE(dst.m_Pixels, before) << op.name;
    }
}

TEST_F(FadeFrontEndTest, OrderedFadeAtLevelZeroDrawsNothingButReportsItsRectangle) {
  CTestImage src(5, 5, 21), dst(8, 8, 22);
  std::mt19937 rng(4);
  src.Randomize(rng);
  const std::vector<BYTE> before = dst.m_Pixels;
  EXPECT_TRUE(dst.DitherFadeBltA(BlitTag{}, &src, 5, -1, 255, 0));
  EXPECT_EQ(dst.m_Pixels, before);
  EXPECT_TRUE(SameRect(dst.m_LastAffected, {5, 0, 8, 4}));
  EXPECT_TRUE(dst.DitherFadeBltA(BlitTag{}, &src, 5, -1, 255, 1024));
  EXPECT_TRUE(SameRect(dst.m_LastAffected, {5, 0, 8, 4}));
  EXPECT_NE(dst.m_Pixels, before);
}

TEST_F(FadeFrontEndTest, OpacityAndLevelReachTheWorkersUnclamped) {
  std::mt19937 rng(6);
  for (const Operation& op : kOperations) {
    CTestImage src(5, 4, 21), a(7, 6, 26);
    src.Randomize(rng);
    a.Randomize(rng);
    CTestImage b = a;
    ASSERT_TRUE((a.*op.whole)(BlitTag{}, &src, 1, 1, 300, 2000));
    ASSERT_TRUE((b.*op.whole)(BlitTag{}, &src, 1, 1, 255, 1024));
    EXPECT_EQ(a.m_Pixels, b.m_Pixels) << op.name;
  }
}

TEST_F(FadeFrontEndTest, AKeyedSourceLeavesItsKeyPixelsOut) {
  for (const Operation& op : kOperations)
    for (const bool keyed : {true, false}) {
      CTestImage src(6, 6, 23), dst(6, 6, 22);
      src.m_Keyed = keyed;
      src.m_StoredKey = 0xFF10E020;
      const uint32_t key = ref::Narrow(23, ref::Widen(21, src.m_StoredKey));
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) src.SetPixel(x, y, key);
      const std::vector<BYTE> before = dst.m_Pixels;
      ASSERT_TRUE((dst.*op.whole)(BlitTag{}, &src, 0, 0, 255, kFull)) << op.name;
      EXPECT_EQ(dst.m_Pixels == before, keyed) << op.name << (keyed ? " keyed" : " not keyed");
    }
}

}  // namespace
