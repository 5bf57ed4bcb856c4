// The image front ends: BlendBlt / BlendImage and StretchBlt with their
// refusals, locks and hooks; the affected-rectangle queries of plain blits
// and of the stretch.
#include <gtest/gtest.h>

#include "foundation/cpu_info.h"
#include "pixel/copy/affected_rect.h"
#include "pixel/core/alpha_mul_table.h"
#include "pixel_blend/blend_reference.h"

namespace {

using blend_test::SameRect;

// A test image that also records the stretch hook.
class CStretchImage : public CTestImage {
 public:
  using CTestImage::CTestImage;
  int m_OnStretchCalls = 0;
  RECT m_StretchAffected = {-1, -1, -1, -1};
  void OnStretchBlt(CBlitImage*, RECT, RECT, RECT, int, int, RECT affected) override {
    ++m_OnStretchCalls;
    m_StretchAffected = affected;
  }
};

class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildPixelTables();
    SetCpuFeaturesOverride(0);
  }
  void TearDown() override { ClearCpuFeaturesOverride(); }
};

// The three short forms reach the full form with the documented rectangles.
TEST_F(FrontEndTest, BlendFormsNestAndClipAtAllFourEdges) {
  struct Case {
    const char* what;
    int dx, dy;
    RECT src, clip;
    RECT affected;
  };
  // Destination 8 x 6, source 4 x 3.
  const Case cases[] = {
      {"left edge", -2, 1, {0, 0, 4, 3}, {0, 0, 8, 6}, {0, 1, 2, 4}},
      {"top edge", 3, -2, {0, 0, 4, 3}, {0, 0, 8, 6}, {3, 0, 7, 1}},
      {"right edge", 6, 2, {0, 0, 4, 3}, {0, 0, 8, 6}, {6, 2, 8, 5}},
      {"bottom edge", 1, 4, {0, 0, 4, 3}, {0, 0, 8, 6}, {1, 4, 5, 6}},
      {"all four by the clip", 0, 0, {0, 0, 4, 3}, {1, 1, 3, 2}, {1, 1, 3, 2}},
      {"outside", 8, 0, {0, 0, 4, 3}, {0, 0, 8, 6}, {0, 0, 0, 0}},
  };
  std::mt19937 rng(2);
  for (const Case& c : cases) {
    CTestImage src(4, 3, 21), full(8, 6, 22), twelve(8, 6, 22);
    src.Randomize(rng);
    full.Randomize(rng);
    twelve.m_Pixels = full.m_Pixels;
    const CTestImage before = full;
    ASSERT_TRUE(full.BlendBlt(BlitTag{}, &src, c.dx, c.dy, c.src, c.clip, 200, 0)) << c.what;
    ASSERT_TRUE(twelve.BlendBlt(&src, c.dx, c.dy, c.src.left, c.src.top, c.src.right, c.src.bottom, c.clip.left,
                                c.clip.top, c.clip.right, c.clip.bottom, 200));
    EXPECT_EQ(full.m_Pixels, twelve.m_Pixels) << c.what;
    EXPECT_TRUE(SameRect(full.m_LastAffected, c.affected)) << c.what;
    EXPECT_EQ(full.m_OnBltCalls, 1);
    EXPECT_TRUE(blend_test::OutsideUnchanged(full, before, c.affected)) << c.what;
    for (int y = c.affected.top; y < c.affected.bottom; ++y)
      for (int x = c.affected.left; x < c.affected.right; ++x) {
        const int sx = c.src.left + x - c.dx, sy = c.src.top + y - c.dy;
        ASSERT_EQ(full.Pixel(x, y), ref::Blend(22, 21, before.Pixel(x, y), src.Pixel(sx, sy), 200)) << c.what;
      }
    EXPECT_EQ(full.m_LockDepth, 0);
    EXPECT_EQ(src.m_LockDepth, 0);
  }
  // The eight-argument form clips to this image; BlendImage takes the whole source.
  CTestImage src(4, 3, 21), a(8, 6, 21), b(8, 6, 21), c(8, 6, 21);
  src.Randomize(rng);
  a.Randomize(rng);
  b.m_Pixels = c.m_Pixels = a.m_Pixels;
  ASSERT_TRUE(a.BlendBlt(BlitTag{}, &src, 6, 4, {0, 0, 4, 3}, {0, 0, 8, 6}, 128, 0));
  ASSERT_TRUE(b.BlendBlt(&src, 6, 4, 0, 0, 4, 3, 128));
  ASSERT_TRUE(c.BlendImage(&src, 6, 4, 128));
  EXPECT_EQ(a.m_Pixels, b.m_Pixels);
  EXPECT_EQ(a.m_Pixels, c.m_Pixels);
}

TEST_F(FrontEndTest, BlendRefusalsCallNoHook) {
  struct Case {
    const char* what;
    RECT src, clip;
    bool dstValid, srcValid, dstLockFails, srcLockFails;
  };
  const Case cases[] = {
      {"source right equal to left", {10, 10, 10, 20}, {0, 0, 8, 6}, true, true, false, false},
      {"source bottom equal to top", {10, 10, 20, 10}, {0, 0, 8, 6}, true, true, false, false},
      {"clip right equal to left", {0, 0, 4, 3}, {3, 0, 3, 6}, true, true, false, false},
      {"clip bottom above top", {0, 0, 4, 3}, {0, 5, 8, 4}, true, true, false, false},
      {"destination not valid", {0, 0, 4, 3}, {0, 0, 8, 6}, false, true, false, false},
      {"source not valid", {0, 0, 4, 3}, {0, 0, 8, 6}, true, false, false, false},
      {"destination lock refused", {0, 0, 4, 3}, {0, 0, 8, 6}, true, true, true, false},
      {"source lock refused", {0, 0, 4, 3}, {0, 0, 8, 6}, true, true, false, true},
  };
  for (const Case& c : cases) {
    CTestImage src(4, 3, 21), dst(8, 6, 21);
    dst.m_Valid = c.dstValid;
    src.m_Valid = c.srcValid;
    dst.m_FailLock = c.dstLockFails;
    src.m_FailLock = c.srcLockFails;
    const std::vector<BYTE> before = dst.m_Pixels;
    EXPECT_FALSE(dst.BlendBlt(BlitTag{}, &src, 0, 0, c.src, c.clip, 255, 0)) << c.what;
    EXPECT_EQ(dst.m_OnBltCalls, 0) << c.what;
    EXPECT_EQ(dst.m_Pixels, before) << c.what;
    EXPECT_EQ(dst.m_LockDepth, 0) << c.what;
    EXPECT_EQ(src.m_LockDepth, 0) << c.what;
  }
  // A null source: BlendImage returns before locking anything.
  CTestImage dst(8, 6, 21);
  dst.m_FailLock = true;  // a lock attempt would show as a failure below
  dst.m_RefuseSecondLock = true;
  EXPECT_FALSE(dst.BlendImage(nullptr, 0, 0, 255));
  EXPECT_EQ(dst.m_LockDepth, 0);
  EXPECT_EQ(dst.m_OnBltCalls, 0);
  dst.m_FailLock = false;
  EXPECT_FALSE(dst.BlendBlt(BlitTag{}, nullptr, 0, 0, {0, 0, 4, 3}, {0, 0, 8, 6}, 255, 0));
  EXPECT_EQ(dst.m_LockDepth, 0);
}

// A format outside the ten: false, but the affected rectangle is computed
// (all zero) and the hook called.
TEST_F(FrontEndTest, UnknownFormatIsFalseButTheHookRuns) {
  for (int bad : {28, 103}) {
    CTestImage src(4, 3, 21), dst(8, 6, bad);
    EXPECT_FALSE(dst.BlendBlt(BlitTag{}, &src, 0, 0, {0, 0, 4, 3}, {0, 0, 8, 6}, 255, 0));
    EXPECT_EQ(dst.m_OnBltCalls, 1);
    EXPECT_TRUE(SameRect(dst.m_LastAffected, {0, 0, 0, 0}));
    CTestImage src2(4, 3, bad), dst2(8, 6, 21);
    EXPECT_FALSE(dst2.BlendBlt(BlitTag{}, &src2, 0, 0, {0, 0, 4, 3}, {0, 0, 8, 6}, 255, 0));
    EXPECT_EQ(dst2.m_OnBltCalls, 1);
  }
}

// An image that refuses a second lock and that the caller holds: the blend
// is refused and the caller's lock stays; an image of the software kind
// locked by the caller blends, and the hook gets the whole rectangle.
TEST_F(FrontEndTest, LocksHeldByTheCaller) {
  CTestImage src(4, 3, 21), dst(8, 6, 21);
  dst.m_RefuseSecondLock = true;
  ASSERT_TRUE(dst.Lock());
  EXPECT_FALSE(dst.BlendBlt(BlitTag{}, &src, 0, 0, {0, 0, 4, 3}, {0, 0, 8, 6}, 255, 0));
  EXPECT_EQ(dst.m_LockDepth, 1);
  dst.Unlock();
  ASSERT_TRUE(src.Lock());
  EXPECT_TRUE(dst.BlendBlt(BlitTag{}, &src, 1, 1, {0, 0, 4, 3}, {0, 0, 8, 6}, 255, 0));
  // The blend holds dst; the query's second lock is refused, so the hook gets zero.
  EXPECT_TRUE(SameRect(dst.m_LastAffected, {0, 0, 0, 0}));
  EXPECT_EQ(src.m_LockDepth, 1);
  src.Unlock();
  dst.m_RefuseSecondLock = false;
  EXPECT_TRUE(dst.BlendBlt(BlitTag{}, &src, 1, 1, {0, 0, 4, 3}, {0, 0, 8, 6}, 255, 0));
  EXPECT_TRUE(SameRect(dst.m_LastAffected, {1, 1, 5, 4}));
}

TEST_F(FrontEndTest, BlendingAnImageIntoItselfIsNotRefused) {
  CTestImage img(4, 4, 21);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) img.SetPixel(x, y, 0xFF000000u | uint32_t(x * 16 + y));
  EXPECT_TRUE(img.BlendBlt(BlitTag{}, &img, 2, 0, {0, 0, 2, 4}, {0, 0, 4, 4}, 255, 0));
  EXPECT_EQ(img.Pixel(2, 1), 0xFF000001u);
  EXPECT_EQ(img.Pixel(3, 3), 0xFF000013u);
}

// The worked cases of the affected rectangle, from the dispatcher and from
// the three query names, which must agree.
TEST_F(FrontEndTest, AffectedRectangleOfAPlainBlit) {
  struct Case {
    const char* what;
    int dstW, dstH, srcW, srcH;
    int dx, dy;
    RECT src, clip;
    int opacity, level;
    RECT want;
  };
  const Case cases[] = {
      {"cut at the top-left", 640, 480, 100, 100, -50, -50, {0, 0, 100, 100}, {0, 0, 640, 480}, 255, 1024,
       {0, 0, 50, 50}},
      {"source left of its image", 640, 480, 100, 100, 0, 0, {-10, 0, 50, 20}, {0, 0, 640, 480}, 255, 1024,
       {10, 0, 60, 20}},
      {"clip inside", 640, 480, 300, 300, 0, 0, {0, 0, 300, 300}, {100, 100, 200, 200}, 255, 1024,
       {100, 100, 200, 200}},
      {"outside the destination", 640, 480, 100, 100, 700, 0, {0, 0, 100, 100}, {0, 0, 640, 480}, 255, 1024,
       {0, 0, 0, 0}},
      {"level 0 and opacity 0", 640, 480, 100, 100, -50, -50, {0, 0, 100, 100}, {0, 0, 640, 480}, 0, 0,
       {0, 0, 50, 50}},
      {"opacity 300, level -5", 640, 480, 100, 100, -50, -50, {0, 0, 100, 100}, {0, 0, 640, 480}, 300, -5,
       {0, 0, 50, 50}},
      {"clip right 0", 640, 480, 100, 100, 0, 0, {0, 0, 100, 100}, {-10, 0, 0, 480}, 255, 0, {0, 0, 0, 0}},
      {"placed near the 32-bit limit", 640, 480, 100, 100, 2147483600, 0, {0, 0, 100, 100}, {0, 0, 640, 480}, 255,
       0, {0, 0, 0, 0}},
      {"source rectangle spanning the 32-bit range", 640, 480, 100, 100, 0, 0, {-2147483647 - 1, 0, 2147483647, 10},
       {0, 0, 640, 480}, 255, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    CTestImage src(c.srcW, c.srcH, 23, false, 0), dst(c.dstW, c.dstH, 21, false, 0);
    const BlitParams p = dst.MakeBlitParams(&src, c.dx, c.dy, c.src, c.clip, c.opacity, c.level);
    EXPECT_TRUE(SameRect(BltAffectedRect(p), c.want)) << c.what;
    EXPECT_TRUE(SameRect(CalcAffectedRect(p), c.want)) << c.what;
    for (auto query : {&CBlitImage::GetBltAffectedRect, &CBlitImage::GetFadeBltAffectedRect,
                       &CBlitImage::GetPixelateBltAffectedRect}) {
      const RECT got = (dst.*query)(BlitTag{}, &src, c.dx, c.dy, c.src, c.clip, c.opacity, c.level);
      EXPECT_TRUE(SameRect(got, c.want)) << c.what << ": " << got.left << "," << got.top << "," << got.right << ","
                                         << got.bottom;
    }
  }
  // Formats outside the ten, from the dispatcher and from the query.
  CTestImage src(100, 100, 21, false, 0), dst(640, 480, 28, false, 0);
  BlitParams p = dst.MakeBlitParams(&src, 0, 0, {0, 0, 100, 100}, {0, 0, 640, 480}, 255, 0);
  EXPECT_TRUE(SameRect(BltAffectedRect(p), {0, 0, 0, 0}));
  EXPECT_TRUE(SameRect(CalcAffectedRect(p), {0, 0, 100, 100}));  // the geometry alone ignores formats
  p.dstFormat = 21;
  p.srcFormat = 0;
  EXPECT_TRUE(SameRect(BltAffectedRect(p), {0, 0, 0, 0}));
  EXPECT_TRUE(SameRect(dst.GetPixelateBltAffectedRect(BlitTag{}, &src, 0, 0, {0, 0, 100, 100}, {0, 0, 640, 480},
                                                       255, 0),
                       {0, 0, 0, 0}));
}

TEST_F(FrontEndTest, AffectedRectangleQueryRefusesAndLocks) {
  CTestImage src(100, 100, 21), dst(640, 480, 21);
  const RECT all{0, 0, 100, 100}, clip{0, 0, 640, 480};
  EXPECT_TRUE(SameRect(dst.GetFadeBltAffectedRect(BlitTag{}, nullptr, 0, 0, all, clip, 255, 0), {0, 0, 0, 0}));
  EXPECT_TRUE(SameRect(dst.GetFadeBltAffectedRect(BlitTag{}, &src, 0, 0, {5, 5, 5, 10}, clip, 255, 0), {0, 0, 0, 0}));
  EXPECT_TRUE(SameRect(dst.GetFadeBltAffectedRect(BlitTag{}, &src, 0, 0, all, {0, 0, 0, 480}, 255, 0), {0, 0, 0, 0}));
  src.m_Valid = false;
  EXPECT_TRUE(SameRect(dst.GetFadeBltAffectedRect(BlitTag{}, &src, 0, 0, all, clip, 255, 0), {0, 0, 0, 0}));
  src.m_Valid = true;
  // Held by the caller: an image refusing a second lock gives zero and keeps
  // the caller's lock; software images give the rectangle.
  ASSERT_TRUE(dst.Lock());
  ASSERT_TRUE(src.Lock());
  EXPECT_TRUE(SameRect(dst.GetPixelateBltAffectedRect(BlitTag{}, &src, 10, 10, all, clip, 255, 0), {10, 10, 110, 110}));
  src.m_RefuseSecondLock = true;
  EXPECT_TRUE(SameRect(dst.GetPixelateBltAffectedRect(BlitTag{}, &src, 10, 10, all, clip, 255, 0), {0, 0, 0, 0}));
  EXPECT_EQ(src.m_LockDepth, 1);
  EXPECT_EQ(dst.m_LockDepth, 1);
}

// Stretch front ends: the forms nest, the hook gets the affected rectangle,
// refusals come in order and release the guards.
TEST_F(FrontEndTest, StretchFormsHooksAndRefusals) {
  CStretchImage src(100, 100, 21), dst(640, 480, 22);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) src.SetPixel(x, y, 0xFF000000u | uint32_t(y << 8 | x));
  EXPECT_TRUE(dst.StretchBlt(&src, RECT{540, 10, 740, 210}, RECT{0, 0, 100, 100}));
  EXPECT_EQ(dst.m_OnStretchCalls, 1);
  EXPECT_TRUE(SameRect(dst.m_StretchAffected, {540, 10, 640, 210}));
  EXPECT_EQ(dst.m_OnBltCalls, 0);
  EXPECT_EQ(dst.Pixel(540, 10), 0x00000000u);  // X8R8G8B8 from an opaque A8R8G8B8: byte 3 written 0
  // Destination (99, 199) from the rectangle's corner samples source column
  // round(99 x 99 / 199) = round(49.25) = 49 and row 99, the last.
  EXPECT_EQ(dst.Pixel(639, 209), uint32_t(99 << 8 | 49));
  EXPECT_TRUE(SameRect(dst.GetStretchBltAffectedRect(BlitTag{}, &src, {540, 10, 740, 210}, {0, 0, 100, 100},
                                                     {0, 0, 640, 480}, 255, 0),
                       {540, 10, 640, 210}));
  struct Case {
    const char* what;
    bool nullSource;
    RECT dstRect, srcRect, clip;
    bool dstValid, srcValid, dstLockFails;
  };
  const Case cases[] = {
      {"null source", true, {0, 0, 10, 10}, {0, 0, 5, 5}, {0, 0, 640, 480}, true, true, false},
      {"destination not valid", false, {0, 0, 10, 10}, {0, 0, 5, 5}, {0, 0, 640, 480}, false, true, false},
      {"source not valid", false, {0, 0, 10, 10}, {0, 0, 5, 5}, {0, 0, 640, 480}, true, false, false},
      {"empty destination rectangle", false, {10, 0, 10, 10}, {0, 0, 5, 5}, {0, 0, 640, 480}, true, true, false},
      {"empty source rectangle", false, {0, 0, 10, 10}, {0, 5, 5, 5}, {0, 0, 640, 480}, true, true, false},
      {"empty clip", false, {0, 0, 10, 10}, {0, 0, 5, 5}, {0, 0, 0, 480}, true, true, false},
      {"lock refused", false, {0, 0, 10, 10}, {0, 0, 5, 5}, {0, 0, 640, 480}, true, true, true},
  };
  for (const Case& c : cases) {
    CStretchImage s(100, 100, 21), d(640, 480, 22);
    d.m_Valid = c.dstValid;
    s.m_Valid = c.srcValid;
    d.m_FailLock = c.dstLockFails;
    const std::vector<BYTE> before = d.m_Pixels;
    CBlitImage* sp = c.nullSource ? nullptr : &s;
    EXPECT_FALSE(d.StretchBlt(BlitTag{}, sp, c.dstRect, c.srcRect, c.clip, 255, 0)) << c.what;
    EXPECT_TRUE(SameRect(d.GetStretchBltAffectedRect(BlitTag{}, sp, c.dstRect, c.srcRect, c.clip, 255, 0),
                         {0, 0, 0, 0}))
        << c.what;
    EXPECT_EQ(d.m_OnStretchCalls, 0) << c.what;
    EXPECT_EQ(d.m_Pixels, before) << c.what;
    EXPECT_EQ(d.m_LockDepth, 0) << c.what;
    EXPECT_EQ(s.m_LockDepth, 0) << c.what;
  }
  // One pixel wide: nothing to draw, true, and the hook gets zero.
  CStretchImage d(640, 480, 22);
  EXPECT_TRUE(d.StretchBlt(&src, RECT{10, 10, 11, 210}, RECT{0, 0, 100, 100}));
  EXPECT_EQ(d.m_OnStretchCalls, 1);
  EXPECT_TRUE(SameRect(d.m_StretchAffected, {0, 0, 0, 0}));
  // A format outside the ten: false, the hook still runs with zero.
  CStretchImage bad(64, 64, 28);
  EXPECT_FALSE(bad.StretchBlt(&src, RECT{0, 0, 64, 64}, RECT{0, 0, 100, 100}));
  EXPECT_EQ(bad.m_OnStretchCalls, 1);
  EXPECT_TRUE(SameRect(bad.m_StretchAffected, {0, 0, 0, 0}));
  // Held by the caller, refusing a second lock: false and the lock stays.
  CStretchImage held(64, 64, 22);
  held.m_RefuseSecondLock = true;
  ASSERT_TRUE(held.Lock());
  EXPECT_FALSE(held.StretchBlt(&src, RECT{0, 0, 64, 64}, RECT{0, 0, 100, 100}));
  EXPECT_EQ(held.m_LockDepth, 1);
}

}  // namespace
