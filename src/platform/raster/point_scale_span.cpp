#include "platform/raster/point_scale_span.h"

#include <immintrin.h>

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

// Copies count texels of a row at the indices ix, one at a time.
inline __attribute__((always_inline)) void CopyTexels(const uint8_t* row, const int* ix, int count, uint32_t* out) {
  for (int i = 0; i < count; ++i) std::memcpy(out + i, row + (size_t)ix[i] * 4, 4);
}

// The same with AVX2: eight indices within eight of their first (a picture
// drawn larger, or at most as large) are one load and a permutation inside
// the row; other eights (wrapped, or reading farther) are gathered.
__attribute__((noinline, target("avx2"))) void CopyTexelsAvx2(const uint8_t* row, int width, const int* ix,
                                                             int count, uint32_t* out) {
  const int* texels = reinterpret_cast<const int*>(row);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ix + i));
    const int first = ix[i];
    const __m256i rel = _mm256_sub_epi32(index, _mm256_set1_epi32(first));
    __m256i v;
    if (first <= width - 8 && _mm256_testz_si256(rel, _mm256_set1_epi32(~7)))
      v = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + first)), rel);
    else
      v = _mm256_i32gather_epi32(texels, index, 4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
  }
  CopyTexels(row, ix + i, count - i, out + i);
}

template <bool Bounded, bool Avx2>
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
    if constexpr (Avx2) CopyTexelsAvx2(row, r.width, ix, count, out + done);
    else CopyTexels(row, ix, count, out + done);
  }
}

__attribute__((noinline)) void Texels(const PointScaleRow& r, int y, int x, int n, uint32_t* out) {
  if (r.bounded) TexelsBody<true, false>(r, y, x, n, out);
  else TexelsBody<false, false>(r, y, x, n, out);
}

__attribute__((noinline, target("avx2"))) void TexelsAvx2(const PointScaleRow& r, int y, int x, int n,
                                                         uint32_t* out) {
  if (r.bounded) TexelsBody<true, true>(r, y, x, n, out);
  else TexelsBody<false, true>(r, y, x, n, out);
}

}  // namespace

void PointScaleTexels(const PointScaleRow& r, int y, int x, int n, uint32_t* out) {
  if (GetSpanKernels() == SpanKernels::kBest && CpuHasAvx2()) TexelsAvx2(r, y, x, n, out);
  else Texels(r, y, x, n, out);
}

}  // namespace raster
