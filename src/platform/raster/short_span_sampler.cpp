/*
 * Samples a handful of pixels from a 32-bit texture straight into packed A8R8G8B8, without
 * intermediate arrays. SampleShort32 asks Avx2Fits once per call whether the texture suits the
 * eight-lane loops, then runs the point or bilinear filter in vector or scalar form. Each pixel
 * goes from normalized coordinate to texel index, through wrap or clamp addressing, to a load and,
 * for bilinear, an integer blend. Both forms must give identical pixels, so a change to a limit,
 * rounding or weight in one has to be made in the other, and in SampleSpan.
 */
#include "platform/raster/short_span_sampler.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/raster/fused_span.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/texel_index.h"

namespace raster {
namespace {

// Brings an index into 0 .. size - 1; size must be above zero. For a power of two the mask handles
// negatives as well (-1 & 7 is 7); otherwise the remainder can be negative and is moved up, so -1
// at size 6 becomes 5. Modes other than wrap clamp.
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

// hi holds size - 1 in each lane and serves as wrap mask and clamp limit alike. The mask is right
// for powers of two alone, which Avx2Fits makes sure of.
__attribute__((always_inline, target("avx2"))) inline __m256i AddressAvx2(__m256i i, __m256i hi, bool wrap) {
  return wrap ? _mm256_and_si256(i, hi) : _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), hi);
}

// The lanes of the first n (0 .. 8) of eight, all bits set.
__attribute__((always_inline, target("avx2"))) inline __m256i TailMaskAvx2(int n) {
  // With n = 3 lanes 0 to 2 are set; 8 or more sets them all, so callers can pass the whole count
  // left.
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// FloorToInt of eight values.
__attribute__((always_inline, target("avx2"))) inline __m256i FloorAvx2(__m256 x) {
  // Truncation rounds towards zero, so where x is below the truncated value the all-ones compare
  // result adds -1: -1.25 truncates to -1 and becomes -2.
  const __m256i i = _mm256_cvttps_epi32(x);
  return _mm256_add_epi32(i, _mm256_castps_si256(_mm256_cmp_ps(x, _mm256_cvtepi32_ps(i), _CMP_LT_OQ)));
}

// The 8-bit channel of eight texels at a bit shift.
__attribute__((always_inline, target("avx2"))) inline __m256i ChannelAvx2(__m256i c, __m128i shift) {
  return _mm256_and_si256(_mm256_srl_epi32(c, shift), _mm256_set1_epi32(255));
}

// The bilinear loop below, eight pixels a step: the same float steps to the
// fixed-point coordinates, the same corners and the same integer sums. The
// caller has checked that wrapped sizes are powers of two and that every
// texel's byte offset fits an int.
__attribute__((noinline, target("avx2"))) void SampleLinearAvx2(const Sampler& s, const float* u, const float* v,
                                                               int count, uint32_t* out) {
  const TextureView& t = s.view;
  const bool wrapU = s.addressU == kAddressWrap, wrapV = s.addressV == kAddressWrap;
  const __m256 fw = _mm256_set1_ps((float)t.width), fh = _mm256_set1_ps((float)t.height);
  const __m256 half = _mm256_set1_ps(0.5f), steps = _mm256_set1_ps(256.0f), magic = _mm256_set1_ps(8388608.0f);
  const __m256 lo = _mm256_set1_ps(-8000000.0f), hi = _mm256_set1_ps(8000000.0f);
  const __m256i wMax = _mm256_set1_epi32(t.width - 1), hMax = _mm256_set1_epi32(t.height - 1);
  const __m256i pitch = _mm256_set1_epi32(t.pitch), one = _mm256_set1_epi32(1), k256 = _mm256_set1_epi32(256);
  const __m256i k255 = _mm256_set1_epi32(255), round = _mm256_set1_epi32(32768), bias = _mm256_set1_epi32(8388608);
  const __m256i opaque = _mm256_set1_epi32(t.format == 22 ? (int)0xFF000000u : 0);
  const int* bits = reinterpret_cast<const int*>(t.bits);
  for (int i = 0; i < count; i += 8) {
    // The mask guards the loads of u and v and the store to out, so nothing beyond count is
    // touched in the caller's arrays. Lanes past the end load coordinate 0 and still go through
    // addressing, so the unmasked gathers below read texels inside the texture for them.
    const __m256i mask = TailMaskAvx2(count - i);
    __m256 tx = _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_maskload_ps(u + i, mask), fw), half), steps);
    __m256 ty = _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_maskload_ps(v + i, mask), fh), half), steps);
    if (!s.bounded) {
      // Operands in this order keep a NaN as std::max and std::min do.
      tx = _mm256_min_ps(hi, _mm256_max_ps(lo, tx));
      ty = _mm256_min_ps(hi, _mm256_max_ps(lo, ty));
    }
    const __m256i fx = _mm256_sub_epi32(_mm256_cvttps_epi32(_mm256_add_ps(tx, magic)), bias);
    const __m256i fy = _mm256_sub_epi32(_mm256_cvttps_epi32(_mm256_add_ps(ty, magic)), bias);
    const __m256i ix = _mm256_srai_epi32(fx, 8), iy = _mm256_srai_epi32(fy, 8);
    const __m256i x0 = _mm256_slli_epi32(AddressAvx2(ix, wMax, wrapU), 2);
    const __m256i x1 = _mm256_slli_epi32(AddressAvx2(_mm256_add_epi32(ix, one), wMax, wrapU), 2);
    // Rows become 32-bit byte offsets, which is why Avx2Fits bounds pitch * height. The gathers
    // use scale 1 because x is already in bytes.
    const __m256i r0 = _mm256_mullo_epi32(AddressAvx2(iy, hMax, wrapV), pitch);
    const __m256i r1 = _mm256_mullo_epi32(AddressAvx2(_mm256_add_epi32(iy, one), hMax, wrapV), pitch);
    const __m256i c00 = _mm256_or_si256(_mm256_i32gather_epi32(bits, _mm256_add_epi32(r0, x0), 1), opaque);
    const __m256i c10 = _mm256_or_si256(_mm256_i32gather_epi32(bits, _mm256_add_epi32(r0, x1), 1), opaque);
    const __m256i c01 = _mm256_or_si256(_mm256_i32gather_epi32(bits, _mm256_add_epi32(r1, x0), 1), opaque);
    const __m256i c11 = _mm256_or_si256(_mm256_i32gather_epi32(bits, _mm256_add_epi32(r1, x1), 1), opaque);
    const __m256i ax = _mm256_and_si256(fx, k255), ay = _mm256_and_si256(fy, k255);
    const __m256i bx = _mm256_sub_epi32(k256, ax), by = _mm256_sub_epi32(k256, ay);
    __m256i px = _mm256_setzero_si256();
    for (int shift = 0; shift < 32; shift += 8) {
      const __m128i sh = _mm_cvtsi32_si128(shift);
      const __m256i top = _mm256_add_epi32(_mm256_mullo_epi32(ChannelAvx2(c00, sh), bx),
                                           _mm256_mullo_epi32(ChannelAvx2(c10, sh), ax));
      const __m256i bottom = _mm256_add_epi32(_mm256_mullo_epi32(ChannelAvx2(c01, sh), bx),
                                              _mm256_mullo_epi32(ChannelAvx2(c11, sh), ax));
      const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(top, by), _mm256_mullo_epi32(bottom, ay));
      // Each blended channel is at most 255, so shifted back to its own byte it cannot spill into
      // a neighbour.
      px = _mm256_or_si256(px, _mm256_sll_epi32(_mm256_srli_epi32(_mm256_add_epi32(sum, round), 16), sh));
    }
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), mask, px);
  }
}

// The point loop below, eight pixels a step (the caller has checked as for
// SampleLinearAvx2).
__attribute__((noinline, target("avx2"))) void SamplePointAvx2(const Sampler& s, const float* u, const float* v,
                                                              int count, uint32_t* out) {
  const TextureView& t = s.view;
  const bool wrapU = s.addressU == kAddressWrap, wrapV = s.addressV == kAddressWrap;
  const __m256 fw = _mm256_set1_ps((float)t.width), fh = _mm256_set1_ps((float)t.height);
  const __m256 lo = _mm256_set1_ps(-32000.0f), hi = _mm256_set1_ps(32000.0f);
  const __m256i wMax = _mm256_set1_epi32(t.width - 1), hMax = _mm256_set1_epi32(t.height - 1);
  const __m256i pitch = _mm256_set1_epi32(t.pitch);
  const __m256i opaque = _mm256_set1_epi32(t.format == 22 ? (int)0xFF000000u : 0);
  const int* bits = reinterpret_cast<const int*>(t.bits);
  for (int i = 0; i < count; i += 8) {
    const __m256i mask = TailMaskAvx2(count - i);
    __m256 tx = _mm256_mul_ps(_mm256_maskload_ps(u + i, mask), fw);
    __m256 ty = _mm256_mul_ps(_mm256_maskload_ps(v + i, mask), fh);
    // The limit must equal the scalar loop's, or far coordinates would wrap to other texels.
    if (!s.bounded) {
      tx = _mm256_min_ps(hi, _mm256_max_ps(lo, tx));
      ty = _mm256_min_ps(hi, _mm256_max_ps(lo, ty));
    }
    const __m256i x = _mm256_slli_epi32(AddressAvx2(FloorAvx2(tx), wMax, wrapU), 2);
    const __m256i y = _mm256_mullo_epi32(AddressAvx2(FloorAvx2(ty), hMax, wrapV), pitch);
    const __m256i c = _mm256_i32gather_epi32(bits, _mm256_add_epi32(y, x), 1);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), mask, _mm256_or_si256(c, opaque));
  }
}

bool Avx2Fits(const Sampler& s) {
  if (GetSpanKernels() == SpanKernels::kBaseline || !CpuHasAvx2()) return false;
  const TextureView& t = s.view;
  auto pow2 = [](int n) { return (n & (n - 1)) == 0; };
  // Wrapping by a mask fails for other sizes, so these go to the scalar loops, where Address takes
  // a remainder. A clamped axis needs no such size.
  if ((s.addressU == kAddressWrap && !pow2(t.width)) || (s.addressV == kAddressWrap && !pow2(t.height))) return false;
  return t.pitch > 0 && (int64_t)t.pitch * t.height <= INT_MAX;
}

}  // namespace

// Unlike SampleSpan this has no check for missing bits or an empty texture, so the caller must
// rule them out. No local array limits count, and a count of 0 writes nothing.
void SampleShort32(const Sampler& s, const float* u, const float* v, int count, uint32_t* out) {
  const TextureView& t = s.view;
  const int w = t.width, h = t.height;
  const float fw = (float)w, fh = (float)h;
  const uint32_t opaque = t.format == 22 ? 0xFF000000u : 0;
  const bool avx2 = Avx2Fits(s);
  if (s.filter != kFilterLinear) {
    if (avx2) {
      SamplePointAvx2(s, u, v, count, out);
      return;
    }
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
  if (avx2) {
    SampleLinearAvx2(s, u, v, count, out);
    return;
  }
  for (int i = 0; i < count; ++i) {
    // Fixed point with 8 fraction bits, rounded to the nearest step.
    float tx = (u[i] * fw - 0.5f) * 256.0f, ty = (v[i] * fh - 0.5f) * 256.0f;
    if (!s.bounded) {
      tx = std::min(std::max(tx, -8000000.0f), 8000000.0f);
      ty = std::min(std::max(ty, -8000000.0f), 8000000.0f);
    }
    // A product u * fw of 3 gives 2.5 * 256 = 640: texel 2 with fraction 128, halfway between the
    // centres of texels 2 and 3.
    const int fx = (int)(tx + 8388608.0f) - 8388608;
    const int fy = (int)(ty + 8388608.0f) - 8388608;
    // Addressing comes after the + 1, so at the right edge the neighbour wraps to texel 0 or stays
    // on the last one. Adding 1 to an already addressed index could step past the row.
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
      // Halves round up: upper corners 0 and 255 with ax 128 and ay 0 give top 32640, times 256 is
      // 8355840, plus 32768 is 8388608, and the shift leaves 128.
      px |= ((top * by + bottom * ay + 32768) >> 16) << shift;
    }
    out[i] = px;
  }
}

}  // namespace raster
