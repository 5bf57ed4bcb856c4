#include "platform/raster/fused_span.h"

#include <immintrin.h>

#include <cstring>

#include "platform/raster/span.h"

// The 32-byte vectors below never cross a call boundary (every helper is
// inlined), so the ABI note about passing them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace raster {
namespace {

// Four pixels: as bytes, and widened to one 16-bit lane per channel. The
// generic vector code compiles to AVX2 (one register of 16 lanes) in the
// kernels built for it; the baseline uses SSE2 instructions directly, as
// SSE2 has no single widening or byte shuffle the generic code maps onto.
typedef uint8_t Px8 __attribute__((vector_size(16)));
typedef uint16_t Px16 __attribute__((vector_size(32)));

struct Consts {
  Px16 orMask, mul;
  __m128i orMask2, mul2;  // two pixels' worth, for SSE2
};

inline __attribute__((always_inline)) Px8 Load(const uint32_t* p) {
  Px8 v;
  std::memcpy(&v, p, 16);
  return v;
}
inline __attribute__((always_inline)) void Store(uint32_t* p, Px8 v) { std::memcpy(p, &v, 16); }

// Eight pixels as bytes, for the loops that only move or test them (one
// register with AVX2).
typedef uint8_t Px32 __attribute__((vector_size(32)));
inline __attribute__((always_inline)) Px32 Load8(const uint32_t* p) {
  Px32 v;
  std::memcpy(&v, p, 32);
  return v;
}
inline __attribute__((always_inline)) void Store8(uint32_t* p, Px32 v) { std::memcpy(p, &v, 32); }
inline __attribute__((always_inline)) Px8 Fold(Px32 v, bool orHalves) {
  Px8 lo, hi;
  std::memcpy(&lo, &v, 16);
  std::memcpy(&hi, reinterpret_cast<const uint8_t*>(&v) + 16, 16);
  return orHalves ? (lo | hi) : (lo & hi);
}

// round(x * m / 255) per lane for x, m in 0..255 (the combiner's product).
inline __attribute__((always_inline)) Px16 Mul8(Px16 x, Px16 m) {
  Px16 t = x * m + 128;
  return (t + (t >> 8)) >> 8;
}

inline __attribute__((always_inline)) Px8 Modulate(Px8 texel, const Consts& k) {
  Px16 t = __builtin_convertvector(texel, Px16) | k.orMask;
  return __builtin_convertvector(Mul8(t, k.mul), Px8);
}

// round((s * a + d * (255 - a)) / 255) per channel, a the source alpha, on
// pixels widened to 16-bit lanes. s * a + d * (255 - a) is taken as
// (s - d) * a + 255 d: one product fewer, and the same value, as the sum
// (at most 65153) fits the lanes that wrap.
inline __attribute__((always_inline)) Px8 Blend16(Px16 s, Px8 dst) {
  Px16 d = __builtin_convertvector(dst, Px16);
#if defined(__clang__)
  Px16 a = __builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
#else
  const Px16 alphaLanes = {3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15};
  Px16 a = __builtin_shuffle(s, alphaLanes);
#endif
  Px16 x = (s - d) * a + ((d << 8) - d) + 128;
  return __builtin_convertvector((x + (x >> 8)) >> 8, Px8);
}
inline __attribute__((always_inline)) Px8 Blend(Px8 src, Px8 dst) {
  return Blend16(__builtin_convertvector(src, Px16), dst);
}

// The same two operations for the AVX2 kernels alone: the division by 255,
// (x + (x >> 8)) >> 8, taken as the high half of x * 257 (equal for every x
// below 65536, which both sums are), one instruction in place of three.
inline __attribute__((always_inline, target("avx2"))) Px16 Div255Avx2(Px16 x) {
  return (Px16)_mm256_mulhi_epu16((__m256i)x, _mm256_set1_epi16(257));
}
inline __attribute__((always_inline, target("avx2"))) Px16 Mul8Avx2(Px16 x, Px16 m) {
  return Div255Avx2(x * m + 128);
}
inline __attribute__((always_inline, target("avx2"))) Px8 Blend16Avx2(Px16 s, Px8 dst) {
  Px16 d = __builtin_convertvector(dst, Px16);
#if defined(__clang__)
  Px16 a = __builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
#else
  const Px16 alphaLanes = {3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15};
  Px16 a = __builtin_shuffle(s, alphaLanes);
#endif
  return __builtin_convertvector(Div255Avx2((s - d) * a + ((d << 8) - d) + 128), Px8);
}

// The source pixels of a run (modulated into s, or the texels themselves
// when every channel is the texel's), with the OR and the AND of their bytes.
// The same operations on SSE2: two pixels per 128-bit register of 16-bit
// lanes (products of two bytes fit a 16-bit lane unsigned).
inline __attribute__((always_inline)) __m128i Mul8Sse2(__m128i x, __m128i m) {
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, m), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

struct GenericOps {
  __attribute__((always_inline)) static Px8 Modulate(Px8 texel, const Consts& k) { return raster::Modulate(texel, k); }
  __attribute__((always_inline)) static Px8 Blend(Px8 src, Px8 dst) { return raster::Blend(src, dst); }
};

struct Sse2Ops {
  __attribute__((always_inline)) static Px8 Modulate(Px8 texel, const Consts& k) {
    const __m128i zero = _mm_setzero_si128(), v = (__m128i)texel;
    __m128i lo = Mul8Sse2(_mm_or_si128(_mm_unpacklo_epi8(v, zero), k.orMask2), k.mul2);
    __m128i hi = Mul8Sse2(_mm_or_si128(_mm_unpackhi_epi8(v, zero), k.orMask2), k.mul2);
    return (Px8)_mm_packus_epi16(lo, hi);
  }
  __attribute__((always_inline)) static __m128i BlendHalf(__m128i s, __m128i d) {
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    __m128i x = _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), a)));
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
  }
  __attribute__((always_inline)) static Px8 Blend(Px8 src, Px8 dst) {
    const __m128i zero = _mm_setzero_si128(), s = (__m128i)src, d = (__m128i)dst;
    __m128i lo = BlendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    __m128i hi = BlendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    return (Px8)_mm_packus_epi16(lo, hi);
  }
};

template <typename Ops, bool kIdentity>
inline __attribute__((always_inline)) const uint32_t* Source(const Consts& k, const uint32_t* src, int n,
                                                             uint32_t* s, Px8& any, Px8& all) {
  any = Px8{};
  all = ~Px8{};
  int i = 0;
  if (kIdentity) {
    Px32 any8 = Px32{}, all8 = ~Px32{};
    for (; i + 8 <= n; i += 8) {
      Px32 t = Load8(src + i);
      any8 |= t;
      all8 &= t;
    }
    any = Fold(any8, true);
    all = Fold(all8, false);
  }
  for (; i + 4 <= n; i += 4) {
    Px8 t = Load(src + i);
    if (!kIdentity) {
      t = Ops::Modulate(t, k);
      Store(s + i, t);
    }
    any |= t;
    all &= t;
  }
  if (i < n) {
    // The tail padded with its first pixel, which leaves any and all as
    // they are.
    uint32_t pad[4];
    for (int j = 0; j < 4; ++j) pad[j] = src[i + (i + j < n ? j : 0)];
    Px8 t = Load(pad);
    if (!kIdentity) {
      t = Ops::Modulate(t, k);
      Store(s + i, t);
    }
    any |= t;
    all &= t;
  }
  return kIdentity ? src : s;
}

// A modulated run with the generic vectors: the modulated pixels stay in
// 16-bit lanes from the modulation to the blend (no narrowing and widening
// between them); the same decisions and bytes as Run.
template <bool kBlend, bool kOpaque>
inline __attribute__((always_inline, target("avx2"))) void RunModulated16(const Consts& k, const uint32_t* src, uint32_t* dst,
                                                          int n) {
  const Px8 alphaFF = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  Px16 m[kSpanWidth / 4 + 1];
  Px16 any = Px16{}, all = ~Px16{};
  int i = 0, q = 0;
  for (; i + 4 <= n; i += 4, ++q) {
    Px16 t = Mul8Avx2(__builtin_convertvector(Load(src + i), Px16) | k.orMask, k.mul);
    m[q] = t;
    any |= t;
    all &= t;
  }
  if (i < n) {
    // The tail padded with its first pixel, which leaves any and all as
    // they are.
    uint32_t pad[4];
    for (int j = 0; j < 4; ++j) pad[j] = src[i + (i + j < n ? j : 0)];
    Px16 t = Mul8Avx2(__builtin_convertvector(Load(pad), Px16) | k.orMask, k.mul);
    m[q] = t;
    any |= t;
    all &= t;
  }
  bool copy = true;
  if (kBlend) {
    // Tested on the alpha lanes in one instruction each: all zero (the run
    // leaves the target as it is), all 255 (copied).
    const __m256i alphaLanes = _mm256_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
    if (_mm256_testz_si256((__m256i)any, alphaLanes)) return;
    copy = _mm256_testc_si256((__m256i)all, alphaLanes);
  }
  i = 0;
  q = 0;
  for (; i + 4 <= n; i += 4, ++q) {
    Px8 o = copy ? __builtin_convertvector(m[q], Px8) : Blend16Avx2(m[q], Load(dst + i));
    if (kOpaque) o |= alphaFF;
    Store(dst + i, o);
  }
  if (i < n) {
    uint32_t d[4] = {}, out[4];
    for (int j = 0; i + j < n; ++j) d[j] = dst[i + j];
    Px8 o = copy ? __builtin_convertvector(m[q], Px8) : Blend16Avx2(m[q], Load(d));
    if (kOpaque) o |= alphaFF;
    Store(out, o);
    for (int j = 0; i + j < n; ++j) dst[i + j] = out[j];
  }
}

template <typename Ops, bool kBlend, bool kIdentity, bool kOpaque>
inline __attribute__((always_inline)) void Run(const Consts& k, const uint32_t* src, uint32_t* dst, int n) {
  const Px8 alphaFF = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  alignas(32) uint32_t buffer[kSpanWidth + 4];
  Px8 any, all;
  const uint32_t* s = Source<Ops, kIdentity>(k, src, n, buffer, any, all);
  bool copy = true;
  if (kBlend) {
    uint8_t anyA = any[3] | any[7] | any[11] | any[15];
    uint8_t allA = all[3] & all[7] & all[11] & all[15];
    if (anyA == 0) return;
    copy = allA == 255;
  }
  int i = 0;
  if (copy) {
    const Px32 alphaFF8 = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                           0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    for (; i + 8 <= n; i += 8) Store8(dst + i, kOpaque ? Load8(s + i) | alphaFF8 : Load8(s + i));
    for (; i + 4 <= n; i += 4) Store(dst + i, kOpaque ? Load(s + i) | alphaFF : Load(s + i));
    for (; i < n; ++i) dst[i] = kOpaque ? s[i] | 0xFF000000u : s[i];
    return;
  }
  for (; i + 4 <= n; i += 4) {
    Px8 o = Ops::Blend(Load(s + i), Load(dst + i));
    if (kOpaque) o |= alphaFF;
    Store(dst + i, o);
  }
  if (i < n) {
    uint32_t sp[4] = {}, d[4] = {}, out[4];
    for (int j = 0; i + j < n; ++j) {
      sp[j] = s[i + j];
      d[j] = dst[i + j];
    }
    Px8 o = Ops::Blend(Load(sp), Load(d));
    if (kOpaque) o |= alphaFF;
    Store(out, o);
    for (int j = 0; i + j < n; ++j) dst[i + j] = out[j];
  }
}

inline __attribute__((always_inline)) Consts MakeConsts(const FusedSpanParams& p) {
  Consts k;
  for (int i = 0; i < 16; ++i) {
    k.orMask[i] = p.orMask[i & 3];
    k.mul[i] = p.mul[i & 3];
  }
  k.orMask2 = _mm_setr_epi16(p.orMask[0], p.orMask[1], p.orMask[2], p.orMask[3], p.orMask[0], p.orMask[1],
                             p.orMask[2], p.orMask[3]);
  k.mul2 = _mm_setr_epi16(p.mul[0], p.mul[1], p.mul[2], p.mul[3], p.mul[0], p.mul[1], p.mul[2], p.mul[3]);
  return k;
}

template <typename Ops, bool kBlend, bool kIdentity, bool kOpaque>
inline __attribute__((always_inline)) void Row(const FusedSpanParams& p, const uint32_t* src, uint32_t* dst,
                                               int n) {
  const Consts k = MakeConsts(p);
  for (int x = 0; x < n; x += kSpanWidth) {
    int count = n - x < kSpanWidth ? n - x : kSpanWidth;
    Run<Ops, kBlend, kIdentity, kOpaque>(k, src + x, dst + x, count);
  }
}

template <bool B, bool I, bool O>
__attribute__((noinline)) void RowBaseline(const FusedSpanParams& p, const uint32_t* src, uint32_t* dst, int n) {
  Row<Sse2Ops, B, I, O>(p, src, dst, n);
}

template <bool B, bool I, bool O>
__attribute__((noinline, target("avx2"))) void RowAvx2(const FusedSpanParams& p, const uint32_t* src,
                                                        uint32_t* dst, int n) {
  if constexpr (I) {
    Row<GenericOps, B, I, O>(p, src, dst, n);
  } else {
    // Modulated runs stay in 16-bit lanes from the modulation to the blend.
    const Consts k = MakeConsts(p);
    for (int x = 0; x < n; x += kSpanWidth)
      RunModulated16<B, O>(k, src + x, dst + x, n - x < kSpanWidth ? n - x : kSpanWidth);
  }
}

template <bool B, bool I, bool O>
FusedRowFunc Pick(bool avx2) {
  return avx2 ? &RowAvx2<B, I, O> : &RowBaseline<B, I, O>;
}

template <bool B, bool I>
FusedRowFunc Pick(bool opaque, bool avx2) {
  return opaque ? Pick<B, I, true>(avx2) : Pick<B, I, false>(avx2);
}

}  // namespace

bool CpuHasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

FusedRowFunc ChooseFusedRow(const FusedSpanParams& p, bool allowAvx2) {
  const bool avx2 = allowAvx2 && CpuHasAvx2();
  if (p.blend) return p.identity ? Pick<true, true>(p.opaqueTarget, avx2) : Pick<true, false>(p.opaqueTarget, avx2);
  return p.identity ? Pick<false, true>(p.opaqueTarget, avx2) : Pick<false, false>(p.opaqueTarget, avx2);
}

}  // namespace raster
