// Texture sampling on a span: point and bilinear filtering, wrap and clamp
// addressing (mirror and border address like clamp).
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/raster/fused_span.h"
#include "platform/raster/pixel_format.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/span.h"
#include "platform/raster/texel_index.h"

namespace raster {
namespace {

// Reads one texel as A8R8G8B8. Formats 21 and 22 already have that layout in memory, so they are
// loaded whole, and 22 gets its top byte forced to 255; the rest are converted by ReadPixelArgb. x
// and y must already be inside the texture, since nothing is checked here.
template <uint32_t Format>
inline __attribute__((always_inline)) uint32_t Fetch(const uint8_t* bits, int pitch, int x, int y) {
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

// Unpacks A8R8G8B8 values into one 16-bit array per channel: 0x80FF4000 gives a 128, r 255, g 64,
// b 0.
inline __attribute__((always_inline)) void Split(const uint32_t* c, int count, SpanColor& out) {
  for (int i = 0; i < count; ++i) {
    out.c[kA][i] = (uint16_t)(c[i] >> 24);
    out.c[kR][i] = (uint16_t)((c[i] >> 16) & 255);
    out.c[kG][i] = (uint16_t)((c[i] >> 8) & 255);
    out.c[kB][i] = (uint16_t)(c[i] & 255);
  }
}

template <uint32_t Format>
inline __attribute__((always_inline)) void Gather(const TextureView& t, const int* ix, const int* iy, int count,
                                                  uint32_t* out) {
  for (int i = 0; i < count; ++i) out[i] = Fetch<Format>(t.bits, t.pitch, ix[i], iy[i]);
}

// Forced inline so that each wrapper below compiles this body for its own instruction set, with
// Format a constant. count may be at most kSpanWidth, the size of the local arrays.
template <uint32_t Format>
inline __attribute__((always_inline)) void SampleSpanBody(const Sampler& s, const float* u, const float* v, int count,
                                                          SpanColor& out) {
  const TextureView& t = s.view;
  const int w = t.width, h = t.height;
  const float fw = (float)w, fh = (float)h;
  uint32_t texel[kSpanWidth];
  if (s.filter != kFilterLinear) {
    int ix[kSpanWidth], iy[kSpanWidth];
    // The run test below reads element 0 even when count is 0.
    ix[0] = iy[0] = 0;
    if (s.bounded) {
      for (int i = 0; i < count; ++i) {
        ix[i] = FloorToInt(u[i] * fw);
        iy[i] = FloorToInt(v[i] * fh);
      }
    } else {
      for (int i = 0; i < count; ++i) {
        // Limits the value before the conversion to int. A coordinate further out than 32000
        // texels therefore reads the texel where the limit falls, even with wrapping.
        float tx = std::min(std::max(u[i] * fw, -32000.0f), 32000.0f);
        float ty = std::min(std::max(v[i] * fh, -32000.0f), 32000.0f);
        ix[i] = FloorToInt(tx);
        iy[i] = FloorToInt(ty);
      }
    }
    AddressSpan(ix, count, w, s.addressU);
    AddressSpan(iy, count, h, s.addressV);
    // A run of consecutive texels of one row (a one-to-one draw) is a copy.
    int diff = 0;
    const int x0 = ix[0], y0 = iy[0];
    // A mismatch with x0 or y0 leaves a bit set in diff, without a branch per pixel. Indices 5, 6,
    // 7 give 5, 5, 5 and pass, while a run wrapping at width 8 as 6, 7, 0 gives 6, 6, -2 and is
    // gathered texel by texel.
    for (int i = 0; i < count; ++i) diff |= ((ix[i] - i) ^ x0) | (iy[i] ^ y0);
    const bool run = diff == 0;
    if (run && (Format == 21 || Format == 22)) {
      std::memcpy(texel, t.bits + (size_t)iy[0] * t.pitch + (size_t)ix[0] * 4, (size_t)count * 4);
      if (Format == 22)
        for (int i = 0; i < count; ++i) texel[i] |= 0xFF000000u;
    } else {
      Gather<Format>(t, ix, iy, count, texel);
    }
    Split(texel, count, out);
    return;
  }
  int x0[kSpanWidth], x1[kSpanWidth], y0[kSpanWidth], y1[kSpanWidth];
  uint32_t ax[kSpanWidth], ay[kSpanWidth];
  // The bound test outside the loop, so that the loop is vectorised.
  auto coordinates = [&](auto bounded) {
    for (int i = 0; i < count; ++i) {
      // Fixed point with 8 fraction bits; adding 2^23 rounds to the nearest step.
      float tx = (u[i] * fw - 0.5f) * 256.0f, ty = (v[i] * fh - 0.5f) * 256.0f;
      // The limits are 31250 texels in 1/256 steps, and a bounded coordinate stays within 32000.5
      // * 256 = 8192128. Both are below 2^23, so the sums below stay positive and the cast
      // truncates downwards.
      if (!decltype(bounded)::value) {
        tx = std::min(std::max(tx, -8000000.0f), 8000000.0f);
        ty = std::min(std::max(ty, -8000000.0f), 8000000.0f);
      }
      int fx = (int)(tx + 8388608.0f) - 8388608;
      int fy = (int)(ty + 8388608.0f) - 8388608;
      // A product u * fw of 10.25 gives fx = 9.75 * 256 = 2496: left texel 9, fraction 192. The
      // shift floors negative values too, so fx = -64 gives texel -1 with fraction 192.
      x0[i] = fx >> 8;
      y0[i] = fy >> 8;
      x1[i] = x0[i] + 1;
      y1[i] = y0[i] + 1;
      ax[i] = (uint32_t)(fx & 255);
      ay[i] = (uint32_t)(fy & 255);
    }
  };
  if (s.bounded)
    coordinates(std::true_type{});
  else
    coordinates(std::false_type{});
  // Both neighbours are addressed separately because x0 + 1 may leave the texture: at width 8,
  // texel 8 becomes 0 when wrapping and 7 when clamping.
  AddressSpan(x0, count, w, s.addressU);
  AddressSpan(x1, count, w, s.addressU);
  AddressSpan(y0, count, h, s.addressV);
  AddressSpan(y1, count, h, s.addressV);
  uint32_t c00[kSpanWidth], c10[kSpanWidth], c01[kSpanWidth];
  if constexpr (Format == 21 || Format == 22) {
    // The four corners in one pass, each row's address found once.
    const uint32_t opaque = Format == 22 ? 0xFF000000u : 0;
    for (int i = 0; i < count; ++i) {
      const uint8_t* r0 = t.bits + (size_t)y0[i] * t.pitch;
      const uint8_t* r1 = t.bits + (size_t)y1[i] * t.pitch;
      uint32_t a, b, c, d;
      std::memcpy(&a, r0 + (size_t)x0[i] * 4, 4);
      std::memcpy(&b, r0 + (size_t)x1[i] * 4, 4);
      std::memcpy(&c, r1 + (size_t)x0[i] * 4, 4);
      std::memcpy(&d, r1 + (size_t)x1[i] * 4, 4);
      c00[i] = a | opaque;
      c10[i] = b | opaque;
      c01[i] = c | opaque;
      texel[i] = d | opaque;
    }
  } else {
    Gather<Format>(t, x0, y0, count, c00);
    Gather<Format>(t, x1, y0, count, c10);
    Gather<Format>(t, x0, y1, count, c01);
    // texel takes the fourth corner, c11, and the blend below reads it from there.
    Gather<Format>(t, x1, y1, count, texel);
  }
  // The four weights' sum, (256 - ax)(256 - ay) c00 + ax (256 - ay) c10 +
  // (256 - ax) ay c01 + ax ay c11, taken as two steps along x, then one
  // along y: the same integer, with fewer products.
  for (int ch = 0; ch < 4; ++ch) {
    const int shift = ch == kA ? 24 : (ch == kR ? 16 : (ch == kG ? 8 : 0));
    uint16_t* o = out.c[ch];
    for (int i = 0; i < count; ++i) {
      // ax is at most 255, so bx is 1 .. 256 and each pair of weights adds up to 256. The sum is
      // at most 255 * 65536, which leaves room for the rounding half in 32 bits. With ax 192, ay 0
      // and upper corners 100 and 200, top is 44800, sum 11468800 and the result 175.
      const uint32_t bx = 256 - ax[i];
      const uint32_t top = ((c00[i] >> shift) & 255) * bx + ((c10[i] >> shift) & 255) * ax[i];
      const uint32_t bottom = ((c01[i] >> shift) & 255) * bx + ((texel[i] >> shift) & 255) * ax[i];
      const uint32_t sum = top * (256 - ay[i]) + bottom * ay[i];
      o[i] = (uint16_t)((sum + 32768) >> 16);
    }
  }
}

template <uint32_t Format>
__attribute__((noinline)) void SampleSpanT(const Sampler& s, const float* u, const float* v, int count,
                                           SpanColor& out) {
  SampleSpanBody<Format>(s, u, v, count, out);
}

// The 32-bit formats (the pictures the game draws) also with AVX2, chosen
// at run time: the same integer arithmetic, eight lanes a step.
template <uint32_t Format>
__attribute__((noinline, target("avx2"))) void SampleSpanAvx2(const Sampler& s, const float* u, const float* v,
                                                              int count, SpanColor& out) {
  SampleSpanBody<Format>(s, u, v, count, out);
}

// kGeneral may take AVX2 here as well, since the general pipeline also samples through this code.
bool UseAvx2() { return GetSpanKernels() != SpanKernels::kBaseline && CpuHasAvx2(); }

}  // namespace

// Picks the format once per span, so the loops carry no format test per texel. A missing or empty
// texture, like a format without a case below, gives opaque white.
void SampleSpan(const Sampler& sampler, const float* u, const float* v, int count, SpanColor& out) {
  if (!sampler.view.bits || sampler.view.width <= 0 || sampler.view.height <= 0) {
    for (int ch = 0; ch < 4; ++ch)
      for (int i = 0; i < count; ++i) out.c[ch][i] = 255;
    return;
  }
  switch (sampler.view.format) {
    case 21:
      if (UseAvx2()) SampleSpanAvx2<21>(sampler, u, v, count, out);
      else SampleSpanT<21>(sampler, u, v, count, out);
      break;
    case 22:
      if (UseAvx2()) SampleSpanAvx2<22>(sampler, u, v, count, out);
      else SampleSpanT<22>(sampler, u, v, count, out);
      break;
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
