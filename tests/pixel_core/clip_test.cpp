// ClipBlt and ClipStretchBlt: tables of cases, rectangles far outside and
// near the 32-bit limits, and a property check of ClipBlt against the plain
// intersection of the four rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "pixel/core/blit_params.h"

namespace {

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct ClipCase {
  const char* what;
  POINT point;
  RECT src;
  RECT clip;
  LONG dstW, dstH, srcW, srcH;
  bool ok;
  POINT wantPoint;
  RECT wantSrc;
};

TEST(ClipBlt, Cases) {
  const ClipCase cases[] = {
      {"inside everything", {10, 10}, {0, 0, 20, 20}, {0, 0, 100, 100}, 100, 100, 50, 50, true, {10, 10}, {0, 0, 20, 20}},
      {"negative dstX", {-5, 0}, {0, 0, 20, 20}, {0, 0, 100, 100}, 100, 100, 50, 50, true, {0, 0}, {5, 0, 20, 20}},
      {"negative srcLeft", {10, 0}, {-3, 0, 20, 20}, {0, 0, 100, 100}, 100, 100, 50, 50, true, {13, 0}, {0, 0, 20, 20}},
      {"negative point", {-5, -7}, {0, 0, 10, 10}, {0, 0, 100, 100}, 100, 100, 50, 50, true, {0, 0}, {5, 7, 10, 10}},
      {"clip inside", {0, 0}, {0, 0, 100, 100}, {10, 10, 50, 50}, 100, 100, 100, 100, true, {10, 10}, {10, 10, 50, 50}},
      {"negative clip left", {-20, 0}, {0, 0, 30, 5}, {-10, 0, 100, 100}, 100, 100, 50, 50, true, {0, 0}, {20, 0, 30, 5}},
      {"far edges of destination", {90, 95}, {0, 0, 20, 20}, {0, 0, 100, 100}, 100, 100, 50, 50, true, {90, 95}, {0, 0, 10, 5}},
      {"far edges of source", {0, 0}, {40, 45, 60, 60}, {0, 0, 100, 100}, 100, 100, 50, 50, true, {0, 0}, {40, 45, 50, 50}},
      {"width 1", {3, 4}, {7, 8, 8, 9}, {0, 0, 100, 100}, 100, 100, 50, 50, true, {3, 4}, {7, 8, 8, 9}},
      {"right of clip", {120, 0}, {0, 0, 20, 20}, {0, 0, 100, 100}, 200, 100, 50, 50, false, {}, {}},
      {"left of destination", {-30, 0}, {0, 0, 20, 20}, {-100, 0, 100, 100}, 200, 100, 50, 50, false, {}, {}},
      {"below destination", {0, 100}, {0, 0, 20, 20}, {0, 0, 100, 200}, 100, 100, 50, 50, false, {}, {}},
      {"source right of its image", {0, 0}, {60, 0, 70, 10}, {0, 0, 100, 100}, 100, 100, 50, 50, false, {}, {}},
      {"empty clip", {0, 0}, {0, 0, 20, 20}, {10, 0, 10, 100}, 100, 100, 50, 50, false, {}, {}},
      {"inverted clip", {0, 0}, {0, 0, 20, 20}, {0, 50, 100, 40}, 100, 100, 50, 50, false, {}, {}},
      {"clip right 0", {0, 0}, {0, 0, 20, 20}, {-10, 0, 0, 100}, 100, 100, 50, 50, false, {}, {}},
      {"source width 0", {0, 0}, {0, 0, 20, 20}, {0, 0, 100, 100}, 100, 100, 0, 50, false, {}, {}},
      {"destination height negative", {0, 0}, {0, 0, 20, 20}, {0, 0, 100, 100}, 100, -1, 50, 50, false, {}, {}},
      {"empty source rectangle", {0, 0}, {10, 10, 10, 20}, {0, 0, 100, 100}, 100, 100, 50, 50, false, {}, {}},
      {"inverted source rectangle", {0, 0}, {20, 0, 10, 10}, {0, 0, 100, 100}, 100, 100, 50, 50, false, {}, {}},
      // Edge sums that wrap in 32 bits.
      {"point near INT_MAX", {INT_MAX - 5, 0}, {0, 0, INT_MAX, 10}, {0, 0, INT_MAX, 100}, INT_MAX, 100, INT_MAX, 10,
       true, {INT_MAX - 5, 0}, {0, 0, 5, 10}},
      {"huge source rectangle", {INT_MIN, INT_MIN}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 100, 100}, 100, 100,
       50, 50, true, {0, 0}, {0, 0, 50, 50}},
      {"far outside to the left", {INT_MIN, 0}, {0, 0, 1000, 10}, {INT_MIN, 0, 100, 100}, 100, 100, 2000, 10, false, {}, {}},
      {"inverted and huge", {0, 0}, {INT_MAX, 0, INT_MIN, 10}, {0, 0, 100, 100}, 100, 100, 50, 50, false, {}, {}},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.what);
    POINT p = c.point;
    RECT r = c.src;
    EXPECT_EQ(ClipBlt(p, r, c.clip, c.dstW, c.dstH, c.srcW, c.srcH), c.ok);
    const POINT wantP = c.ok ? c.wantPoint : c.point;
    const RECT wantR = c.ok ? c.wantSrc : c.src;
    EXPECT_EQ(p.x, wantP.x);
    EXPECT_EQ(p.y, wantP.y);
    EXPECT_TRUE(Same(r, wantR)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

// The clipped blit is the intersection of the placed source rectangle with
// the clip rectangle, the destination image and the placed source image.
TEST(ClipBlt, IsTheIntersectionForRandomRectangles) {
  std::mt19937 rng(3);
  auto pick = [&]() -> LONG {
    switch (rng() % 4) {
      case 0: return LONG(int32_t(rng()));                 // anywhere
      case 1: return LONG(int(rng() % 600) - 300);         // near the images
      case 2: return LONG(int(rng() % 40) - 5);            // small
      default: return (rng() & 1) ? INT_MAX - LONG(rng() % 3) : INT_MIN + LONG(rng() % 3);
    }
  };
  for (int i = 0; i < 200000; ++i) {
    POINT p{pick(), pick()};
    RECT src{pick(), pick(), pick(), pick()};
    RECT clip{pick(), pick(), pick(), pick()};
    const LONG dw = pick(), dh = pick(), sw = pick(), sh = pick();
    const POINT p0 = p;
    const RECT s0 = src;

    // Destination-space intersection, in 64 bits.
    const int64_t offX = int64_t(p.x) - s0.left, offY = int64_t(p.y) - s0.top;
    const bool valid = clip.right > 0 && clip.bottom > 0 && clip.right > clip.left && clip.bottom > clip.top &&
                       dw > 0 && dh > 0 && sw > 0 && sh > 0;
    int64_t l = std::max({int64_t(p.x), int64_t(clip.left), int64_t(0), offX});
    int64_t t = std::max({int64_t(p.y), int64_t(clip.top), int64_t(0), offY});
    int64_t r = std::min({int64_t(p.x) + (int64_t(s0.right) - s0.left), int64_t(clip.right), int64_t(dw), offX + sw});
    int64_t b = std::min({int64_t(p.y) + (int64_t(s0.bottom) - s0.top), int64_t(clip.bottom), int64_t(dh), offY + sh});
    const bool want = valid && l < r && t < b;

    const bool got = ClipBlt(p, src, clip, dw, dh, sw, sh);
    ASSERT_EQ(got, want) << i;
    if (got) {
      ASSERT_EQ(p.x, l);
      ASSERT_EQ(p.y, t);
      ASSERT_EQ(src.left, l - offX);
      ASSERT_EQ(src.top, t - offY);
      ASSERT_EQ(src.right, r - offX);
      ASSERT_EQ(src.bottom, b - offY);
    } else {
      ASSERT_EQ(p.x, p0.x);
      ASSERT_EQ(p.y, p0.y);
      ASSERT_TRUE(Same(src, s0));
    }
  }
}

struct StretchCase {
  const char* what;
  RECT dst;
  RECT src;
  RECT clip;
  LONG dstW, dstH, srcW, srcH;
  bool ok;
  RECT wantDst;
  RECT wantSrc;
};

TEST(ClipStretchBlt, Cases) {
  const StretchCase cases[] = {
      {"inside", {10, 10, 110, 60}, {0, 0, 50, 25}, {0, 0, 640, 480}, 640, 480, 100, 100, true, {10, 10, 110, 60},
       {0, 0, 50, 25}},
      {"half scale clipped left by 10", {0, 0, 199, 50}, {0, 0, 100, 50}, {10, 0, 640, 480}, 640, 480, 100, 50, true,
       {10, 0, 199, 50}, {5, 0, 100, 50}},
      {"right edge beyond destination", {540, 10, 740, 210}, {0, 0, 100, 100}, {0, 0, 640, 480}, 640, 480, 100, 100,
       true, {540, 10, 640, 210}, {0, 0, 50, 100}},
      {"source left outside its image", {10, 10, 210, 210}, {-50, 0, 50, 100}, {0, 0, 640, 480}, 640, 480, 100, 100,
       true, {110, 10, 210, 210}, {0, 0, 50, 100}},
      // A clip edge and a source overhang on one side: the destination edge is
      // the tighter of the two, computed once from the given rectangles.
      // Here the source's column 0 lands at -10 + 50 x 109 / 89 = 51.2.
      {"both cuts on the left, the source's edge holds", {-10, 0, 100, 100}, {-50, 0, 40, 40}, {0, 0, 640, 480}, 640,
       480, 30, 30, true, {51, 0, 87, 74}, {0, 0, 30, 30}},
      {"both cuts on the left, the clip edge holds", {-10, 0, 100, 100}, {-5, 0, 40, 40}, {20, 0, 640, 480}, 640, 480,
       30, 30, true, {20, 0, 75, 74}, {7, 0, 30, 30}},
      // The source's edge 100 lands at 400 + 100 x 299 / 199 = 550.25.
      {"both cuts on the right, the source's edge holds", {400, 0, 700, 100}, {0, 0, 200, 100}, {0, 0, 640, 480}, 640,
       480, 100, 100, true, {400, 0, 549, 100}, {0, 0, 100, 100}},
      {"both cuts on the right, the clip edge holds", {500, 0, 700, 100}, {0, 0, 120, 100}, {0, 0, 640, 480}, 640, 480,
       100, 100, true, {500, 0, 640, 100}, {0, 0, 84, 100}},
      {"both cuts at the bottom, the source's edge holds", {0, 400, 100, 700}, {0, 0, 100, 200}, {0, 0, 640, 640}, 640,
       640, 100, 100, true, {0, 400, 100, 549}, {0, 0, 100, 100}},
      {"destination width 1", {0, 0, 1, 50}, {0, 0, 10, 10}, {0, 0, 640, 480}, 640, 480, 100, 100, false, {}, {}},
      {"source height 1", {0, 0, 50, 50}, {0, 0, 10, 1}, {0, 0, 640, 480}, 640, 480, 100, 100, false, {}, {}},
      {"inverted destination", {50, 0, 0, 50}, {0, 0, 10, 10}, {0, 0, 640, 480}, 640, 480, 100, 100, false, {}, {}},
      {"empty clip", {0, 0, 50, 50}, {0, 0, 10, 10}, {5, 0, 5, 480}, 640, 480, 100, 100, false, {}, {}},
      {"clip bottom 0", {0, 0, 50, 50}, {0, 0, 10, 10}, {0, -5, 640, 0}, 640, 480, 100, 100, false, {}, {}},
      {"outside the destination", {700, 0, 800, 50}, {0, 0, 10, 10}, {0, 0, 640, 480}, 640, 480, 100, 100, false, {},
       {}},
      {"destination image of size 0", {0, 0, 50, 50}, {0, 0, 10, 10}, {0, 0, 640, 480}, 0, 480, 100, 100, false, {},
       {}},
  };
  for (const StretchCase& c : cases) {
    SCOPED_TRACE(c.what);
    RECT d = c.dst, s = c.src;
    EXPECT_EQ(ClipStretchBlt(d, s, c.clip, c.dstW, c.dstH, c.srcW, c.srcH), c.ok);
    EXPECT_TRUE(Same(d, c.ok ? c.wantDst : c.dst)) << d.left << "," << d.top << "," << d.right << "," << d.bottom;
    EXPECT_TRUE(Same(s, c.ok ? c.wantSrc : c.src)) << s.left << "," << s.top << "," << s.right << "," << s.bottom;
  }
}

// Whatever the input, an accepted result lies inside both images and the
// destination inside the clip rectangle; extreme values neither overflow
// nor wrap (the sanitizer build checks the arithmetic).
TEST(ClipStretchBlt, AcceptedResultsLieInsideTheImages) {
  std::mt19937 rng(4);
  auto pick = [&]() -> LONG {
    switch (rng() % 4) {
      case 0: return LONG(int32_t(rng()));
      case 1: return LONG(int(rng() % 1400) - 400);
      case 2: return LONG(int(rng() % 40) - 5);
      default: return (rng() & 1) ? INT_MAX - LONG(rng() % 3) : INT_MIN + LONG(rng() % 3);
    }
  };
  // Mostly plausible blits (so that many are accepted), some with any value.
  auto near = [&](int lo, int span) { return LONG(lo + int(rng() % span)); };
  auto rect = [&](bool wild) {
    if (wild) return RECT{pick(), pick(), pick(), pick()};
    const LONG l = near(-400, 1400), t = near(-400, 1400);
    return RECT{l, t, l + near(-5, 800), t + near(-5, 800)};
  };
  int accepted = 0;
  for (int i = 0; i < 200000; ++i) {
    const bool wild = rng() % 4 == 0;
    RECT d = rect(wild), s = rect(wild);
    const RECT clip = wild ? rect(true) : RECT{near(-50, 100), near(-50, 100), near(1, 700), near(1, 700)};
    const LONG dw = wild ? pick() : near(0, 700), dh = wild ? pick() : near(0, 700);
    const LONG sw = wild ? pick() : near(0, 700), sh = wild ? pick() : near(0, 700);
    const RECT d0 = d, s0 = s;
    if (ClipStretchBlt(d, s, clip, dw, dh, sw, sh)) {
      ++accepted;
      ASSERT_TRUE(d.left >= 0 && d.top >= 0 && d.right <= dw && d.bottom <= dh && d.left < d.right && d.top < d.bottom);
      ASSERT_TRUE(s.left >= 0 && s.top >= 0 && s.right <= sw && s.bottom <= sh && s.left < s.right && s.top < s.bottom);
      ASSERT_TRUE(d.left >= clip.left && d.top >= clip.top && d.right <= clip.right && d.bottom <= clip.bottom);
    } else {
      ASSERT_TRUE(Same(d, d0) && Same(s, s0));
    }
  }
  EXPECT_GT(accepted, 1000);
}

}  // namespace
