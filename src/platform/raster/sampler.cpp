// Texture sampling on a span: point and bilinear filtering, wrap and clamp
// addressing (mirror and border address like clamp).
#include <algorithm>
#include <cstring>

#include "platform/raster/pixel_format.h"
#include "platform/raster/span.h"

namespace raster {
namespace {

constexpr uint32_t kWrap = 1;
constexpr uint32_t kLinear = 2;

inline int Address(int i, int size, uint32_t mode) {
  if (mode == kWrap) {
    if ((size & (size - 1)) == 0) return i & (size - 1);
    int m = i % size;
    return m < 0 ? m + size : m;
  }
  return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

template <uint32_t Format>
inline uint32_t Fetch(const uint8_t* bits, int pitch, int x, int y) {
  const uint8_t* p = bits + (size_t)y * pitch;
  if constexpr (Format == 21 || Format == 22) {
    uint32_t v;
    std::memcpy(&v, p + (size_t)x * 4, 4);
    if constexpr (Format == 22) v |= 0xFF000000u;
    return v;
  } else {
    return ReadPixelArgb(Format, p + (size_t)x * BytesPerPixel(Format));
  }
}

template <uint32_t Format>
void SampleSpanT(const Sampler& s, const float* u, const float* v, int count, SpanColor& out) {
  const TextureView& t = s.view;
  const int w = t.width, h = t.height;
  const float fw = (float)w, fh = (float)h;
  if (s.filter != kLinear) {
    int ix[kSpanWidth], iy[kSpanWidth];
    for (int i = 0; i < count; ++i) {
      float tx = std::min(std::max(u[i] * fw, -32000.0f), 32000.0f);
      float ty = std::min(std::max(v[i] * fh, -32000.0f), 32000.0f);
      ix[i] = (int)(tx + 32768.0f) - 32768;
      iy[i] = (int)(ty + 32768.0f) - 32768;
    }
    for (int i = 0; i < count; ++i) {
      uint32_t c = Fetch<Format>(t.bits, t.pitch, Address(ix[i], w, s.addressU), Address(iy[i], h, s.addressV));
      out.c[kA][i] = (uint16_t)(c >> 24);
      out.c[kR][i] = (uint16_t)((c >> 16) & 255);
      out.c[kG][i] = (uint16_t)((c >> 8) & 255);
      out.c[kB][i] = (uint16_t)(c & 255);
    }
    return;
  }
  int fx[kSpanWidth], fy[kSpanWidth];
  for (int i = 0; i < count; ++i) {
    // Fixed point with 8 fraction bits; adding 2^23 rounds to the nearest step.
    float tx = std::min(std::max((u[i] * fw - 0.5f) * 256.0f, -8000000.0f), 8000000.0f);
    float ty = std::min(std::max((v[i] * fh - 0.5f) * 256.0f, -8000000.0f), 8000000.0f);
    fx[i] = (int)(tx + 8388608.0f) - 8388608;
    fy[i] = (int)(ty + 8388608.0f) - 8388608;
  }
  for (int i = 0; i < count; ++i) {
    int x0 = fx[i] >> 8, y0 = fy[i] >> 8;
    uint32_t ax = (uint32_t)(fx[i] & 255), ay = (uint32_t)(fy[i] & 255);
    int xa = Address(x0, w, s.addressU), xb = Address(x0 + 1, w, s.addressU);
    int ya = Address(y0, h, s.addressV), yb = Address(y0 + 1, h, s.addressV);
    uint32_t c00 = Fetch<Format>(t.bits, t.pitch, xa, ya);
    uint32_t c10 = Fetch<Format>(t.bits, t.pitch, xb, ya);
    uint32_t c01 = Fetch<Format>(t.bits, t.pitch, xa, yb);
    uint32_t c11 = Fetch<Format>(t.bits, t.pitch, xb, yb);
    uint32_t w00 = (256 - ax) * (256 - ay), w10 = ax * (256 - ay), w01 = (256 - ax) * ay, w11 = ax * ay;
    for (int ch = 0; ch < 4; ++ch) {
      int shift = ch == kA ? 24 : (ch == kR ? 16 : (ch == kG ? 8 : 0));
      uint32_t sum = ((c00 >> shift) & 255) * w00 + ((c10 >> shift) & 255) * w10 + ((c01 >> shift) & 255) * w01 +
                     ((c11 >> shift) & 255) * w11;
      out.c[ch][i] = (uint16_t)((sum + 32768) >> 16);
    }
  }
}

}  // namespace

void SampleSpan(const Sampler& sampler, const float* u, const float* v, int count, SpanColor& out) {
  if (!sampler.view.bits || sampler.view.width <= 0 || sampler.view.height <= 0) {
    for (int ch = 0; ch < 4; ++ch)
      for (int i = 0; i < count; ++i) out.c[ch][i] = 255;
    return;
  }
  switch (sampler.view.format) {
    case 21: SampleSpanT<21>(sampler, u, v, count, out); break;
    case 22: SampleSpanT<22>(sampler, u, v, count, out); break;
    case 20: SampleSpanT<20>(sampler, u, v, count, out); break;
    case 23: SampleSpanT<23>(sampler, u, v, count, out); break;
    case 24: SampleSpanT<24>(sampler, u, v, count, out); break;
    case 25: SampleSpanT<25>(sampler, u, v, count, out); break;
    case 26: SampleSpanT<26>(sampler, u, v, count, out); break;
    case 27: SampleSpanT<27>(sampler, u, v, count, out); break;
    case 28: SampleSpanT<28>(sampler, u, v, count, out); break;
    case 29: SampleSpanT<29>(sampler, u, v, count, out); break;
    case 30: SampleSpanT<30>(sampler, u, v, count, out); break;
    default:
      for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < count; ++i) out.c[ch][i] = 255;
      break;
  }
}

}  // namespace raster
