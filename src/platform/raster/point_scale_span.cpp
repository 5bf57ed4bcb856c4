#include "platform/raster/point_scale_span.h"

#include <algorithm>
#include <cstring>

#include "platform/raster/fused_span.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/span.h"
#include "platform/raster/texel_index.h"

namespace raster {
namespace {

// A texel index of the point sampler from the interpolated coordinate (the
// scale to texels in float, clamped first when the coordinates are not
// bounded), then the address mode.
template <bool Bounded>
inline __attribute__((always_inline)) int TexelIndex(float c, float size) {
  float t = c * size;
  if (!Bounded) t = std::min(std::max(t, -32000.0f), 32000.0f);
  return FloorToInt(t);
}

template <bool Bounded>
inline __attribute__((always_inline)) void TexelsBody(const PointScaleRow& r, int y, int x, int n, uint32_t* out) {
  const float fw = (float)r.width, fh = (float)r.height;
  // The row of texels: v of the first run (every run's v is the same, its
  // step being zero).
  int iy = TexelIndex<Bounded>((float)(r.vc + r.va * x + r.vb * y), fh);
  AddressSpan(&iy, 1, r.height, r.addressV);
  const uint8_t* row = r.bits + (size_t)iy * (size_t)r.pitch;
  const float s = r.uConstant ? 0.0f : (float)r.ua;
  for (int done = 0; done < n; done += kSpanWidth) {
    const int count = std::min(kSpanWidth, n - done);
    const float b = (float)(r.uc + r.ua * (x + done) + r.ub * y);
    alignas(32) int ix[kSpanWidth];
    if (r.uConstant) {
      const int i0 = TexelIndex<Bounded>(b, fw);
      for (int i = 0; i < count; ++i) ix[i] = i0;
    } else {
      for (int i = 0; i < count; ++i) {
        const float u = b + s * (float)i;
        ix[i] = TexelIndex<Bounded>(u, fw);
      }
    }
    AddressSpan(ix, count, r.width, r.addressU);
    uint32_t* o = out + done;
    for (int i = 0; i < count; ++i) std::memcpy(o + i, row + (size_t)ix[i] * 4, 4);
  }
}

__attribute__((noinline)) void Texels(const PointScaleRow& r, int y, int x, int n, uint32_t* out) {
  if (r.bounded) TexelsBody<true>(r, y, x, n, out);
  else TexelsBody<false>(r, y, x, n, out);
}

__attribute__((noinline, target("avx2"))) void TexelsAvx2(const PointScaleRow& r, int y, int x, int n,
                                                         uint32_t* out) {
  if (r.bounded) TexelsBody<true>(r, y, x, n, out);
  else TexelsBody<false>(r, y, x, n, out);
}

}  // namespace

void PointScaleTexels(const PointScaleRow& r, int y, int x, int n, uint32_t* out) {
  if (GetSpanKernels() == SpanKernels::kBest && CpuHasAvx2()) TexelsAvx2(r, y, x, n, out);
  else Texels(r, y, x, n, out);
}

}  // namespace raster
