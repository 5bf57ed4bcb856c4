#include "platform/raster/short_span_sampler.h"

#include <algorithm>
#include <cstring>

#include "platform/raster/texel_index.h"

namespace raster {
namespace {

inline int Address(int i, int size, uint32_t mode) {
  if (mode == kAddressWrap) {
    if ((size & (size - 1)) == 0) return i & (size - 1);
    const int m = i % size;
    return m < 0 ? m + size : m;
  }
  return std::min(std::max(i, 0), size - 1);
}

inline uint32_t Load(const uint8_t* row, int x) {
  uint32_t v;
  std::memcpy(&v, row + (size_t)x * 4, 4);
  return v;
}

}  // namespace

void SampleShort32(const Sampler& s, const float* u, const float* v, int count, uint32_t* out) {
  const TextureView& t = s.view;
  const int w = t.width, h = t.height;
  const float fw = (float)w, fh = (float)h;
  const uint32_t opaque = t.format == 22 ? 0xFF000000u : 0;
  if (s.filter != kFilterLinear) {
    for (int i = 0; i < count; ++i) {
      float tx = u[i] * fw, ty = v[i] * fh;
      if (!s.bounded) {
        tx = std::min(std::max(tx, -32000.0f), 32000.0f);
        ty = std::min(std::max(ty, -32000.0f), 32000.0f);
      }
      const int x = Address(FloorToInt(tx), w, s.addressU), y = Address(FloorToInt(ty), h, s.addressV);
      out[i] = Load(t.bits + (size_t)y * t.pitch, x) | opaque;
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    // Fixed point with 8 fraction bits, rounded to the nearest step.
    float tx = (u[i] * fw - 0.5f) * 256.0f, ty = (v[i] * fh - 0.5f) * 256.0f;
    if (!s.bounded) {
      tx = std::min(std::max(tx, -8000000.0f), 8000000.0f);
      ty = std::min(std::max(ty, -8000000.0f), 8000000.0f);
    }
    const int fx = (int)(tx + 8388608.0f) - 8388608;
    const int fy = (int)(ty + 8388608.0f) - 8388608;
    const int x0 = Address(fx >> 8, w, s.addressU), x1 = Address((fx >> 8) + 1, w, s.addressU);
    const int y0 = Address(fy >> 8, h, s.addressV), y1 = Address((fy >> 8) + 1, h, s.addressV);
    const uint32_t ax = (uint32_t)(fx & 255), ay = (uint32_t)(fy & 255), bx = 256 - ax, by = 256 - ay;
    const uint8_t* r0 = t.bits + (size_t)y0 * t.pitch;
    const uint8_t* r1 = t.bits + (size_t)y1 * t.pitch;
    const uint32_t c00 = Load(r0, x0) | opaque, c10 = Load(r0, x1) | opaque;
    const uint32_t c01 = Load(r1, x0) | opaque, c11 = Load(r1, x1) | opaque;
    uint32_t px = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t top = ((c00 >> shift) & 255) * bx + ((c10 >> shift) & 255) * ax;
      const uint32_t bottom = ((c01 >> shift) & 255) * bx + ((c11 >> shift) & 255) * ax;
      px |= ((top * by + bottom * ay + 32768) >> 16) << shift;
    }
    out[i] = px;
  }
}

}  // namespace raster
