// Expected results of the blending families, from the pixel core's plain
// reference operators, and small helpers over CTestImage.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "pixel_copy/test_image.h"
#include "pixel_core/pixel_reference.h"

namespace blend_test {

// Images for one blend mode: 0 plain, 1 keyed, 2 source plane, 3 destination
// plane, 4 both planes.
struct ModeImages {
  CTestImage src, dst;
  ModeImages(int d, int s, int mode, int srcW, int srcH, int dstW, int dstH)
      : src(srcW, srcH, s, mode == 2 || mode == 4), dst(dstW, dstH, d, mode == 3 || mode == 4) {
    src.m_Keyed = mode == 1;
  }
};

// The destination pixel after one blend in `mode`; the destination plane byte
// (modes 3 and 4) is updated through `plane`.
inline uint32_t Expected(int d, int s, uint32_t dv, uint32_t sv, int mode, uint32_t key, BYTE& plane, BYTE srcPlane,
                         int opacity) {
  const uint32_t o = uint32_t(opacity) & 255;
  switch (mode) {
    case 0: return ref::Blend(d, s, dv, sv, o);
    case 1: return ref::BlendKeyed(d, s, dv, sv, key, o);
    case 2: return ref::Blend(d, s, dv, sv, ref::Mul(srcPlane, o));
    case 3: return ref::BlendToPlane(d, s, dv, sv, plane, o);
    case 4: return ref::BlendPlanes(d, s, dv, sv, plane, srcPlane, o);
  }
  return dv;
}

// Plants the colour of the source's key in every third pixel of the source,
// so that a keyed blit has pixels to leave out.
inline void PlantKey(CTestImage& src) {
  const uint32_t key = src.GetColourKey();
  const uint32_t value = ref::Narrow(src.m_Format, ref::Widen(21, key | 0xFF000000u));
  for (int y = 0; y < src.m_Height; ++y)
    for (int x = 0; x < src.m_Width; ++x)
      if ((x + y) % 3 == 0) src.SetPixel(x, y, value);
}

// True when every destination byte outside `area` (pixels, spare row bytes
// and plane) equals `before`.
inline bool OutsideUnchanged(const CTestImage& after, const CTestImage& before, const RECT& area) {
  for (int y = 0; y < after.m_Height; ++y) {
    for (int x = 0; x < after.m_Width; ++x) {
      const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
      if (inside) continue;
      if (after.Pixel(x, y) != before.Pixel(x, y)) return false;
      if (!after.m_Plane.empty() &&
          after.m_Plane[size_t(y) * after.m_AlphaPitch + x] != before.m_Plane[size_t(y) * before.m_AlphaPitch + x])
        return false;
    }
    for (int i = after.m_Width * after.Bytes(); i < after.m_Pitch; ++i)
      if (after.m_Pixels[size_t(y) * after.m_Pitch + i] != before.m_Pixels[size_t(y) * before.m_Pitch + i])
        return false;
    for (int i = after.m_Width; i < after.m_AlphaPitch; ++i)
      if (after.m_Plane[size_t(y) * after.m_AlphaPitch + i] != before.m_Plane[size_t(y) * before.m_AlphaPitch + i])
        return false;
  }
  return true;
}

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace blend_test
