// Checks a randomised or patterned blit against a model of which destination
// pixel takes which source pixel: every mapped pixel must equal the plain
// reference operator's result on its old value, and every other byte of the
// destination (pixels, spare row bytes, plane) must be unchanged.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "pixel/core/pixel_pair_table.h"
#include "pixel_blend/blend_reference.h"

namespace fade_test {

// Destination (x, y) -> source (sx, sy), for the pixels the model blends.
using DrawMap = std::map<std::pair<int, int>, std::pair<int, int>>;

// Compares `after` with `before` blended by `map` in `mode` (0..4) with the
// record's key and the clamped opacity.
inline ::testing::AssertionResult MatchesModel(const CTestImage& after, const CTestImage& before,
                                               const CTestImage& src, const DrawMap& map, int mode, uint32_t key,
                                               int opacity) {
  CTestImage& b = const_cast<CTestImage&>(before);
  CTestImage& s = const_cast<CTestImage&>(src);
  for (int y = 0; y < after.m_Height; ++y) {
    for (int x = 0; x < after.m_Width; ++x) {
      uint32_t want = before.Pixel(x, y);
      BYTE plane = before.m_Plane.empty() ? 0 : b.Plane(x, y);
      const auto it = map.find({x, y});
      if (it != map.end()) {
        const auto [sx, sy] = it->second;
        const BYTE sp = s.m_Plane.empty() ? 0 : s.Plane(sx, sy);
        want = blend_test::Expected(after.m_Format, src.m_Format, before.Pixel(x, y), src.Pixel(sx, sy), mode, key,
                                    plane, sp, opacity);
      }
      if (after.Pixel(x, y) != want)
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << after.Pixel(x, y)
                                             << ", want " << want << (it != map.end() ? " (drawn)" : " (untouched)");
      if (!after.m_Plane.empty() && after.m_Plane[size_t(y) * after.m_AlphaPitch + x] != plane)
        return ::testing::AssertionFailure() << "plane byte " << x << "," << y;
    }
    for (int i = after.m_Width * after.Bytes(); i < after.m_Pitch; ++i)
      if (after.m_Pixels[size_t(y) * after.m_Pitch + i] != before.m_Pixels[size_t(y) * before.m_Pitch + i])
        return ::testing::AssertionFailure() << "spare byte of row " << y;
    for (int i = after.m_Width; i < after.m_AlphaPitch; ++i)
      if (after.m_Plane[size_t(y) * after.m_AlphaPitch + i] != before.m_Plane[size_t(y) * before.m_AlphaPitch + i])
        return ::testing::AssertionFailure() << "spare plane byte of row " << y;
  }
  return ::testing::AssertionSuccess();
}

inline int ClampedOpacity(int o) { return o < 0 ? 0 : o > 255 ? 255 : o; }
inline int ClampedLevel(int l) { return l < 0 ? 0 : l > 1023 ? 1024 : l; }

// Calls fn.template operator()<D, S>() ... for the pair of two run-time codes.
template <class Fn>
void WithPair(int d, int s, Fn&& fn) {
  ForEachPixelPair([&](auto dd, auto ss) {
    using D = decltype(dd);
    using S = decltype(ss);
    if (D::kCode == d && S::kCode == s) fn(dd, ss);
  });
}

}  // namespace fade_test
