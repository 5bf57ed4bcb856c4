#include "platform/raster/fused_span.h"

#include <immintrin.h>

#include <cstring>

#include "platform/raster/span.h"

// The 32-byte vectors below never cross a call boundary (every helper is
// inlined), so the ABI note about passing them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace raster {
namespace {

// Four 16-bit values as one 64-bit pattern, to broadcast over a vector.
int64_t FourLanes(const uint16_t (&v)[4]) {
  int64_t r;
  std::memcpy(&r, v, sizeof r);
  return r;
}

// Four pixels as bytes, moved and tested with generic vectors. The channel
// arithmetic is written with the instructions themselves: SSE2 for the
// baseline (two pixels per register of 16-bit lanes), AVX2 for the kernels
// built for it (four pixels per register).
typedef uint8_t Px8 __attribute__((vector_size(16)));

struct Consts {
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

// The source pixels of a run (modulated into s, or the texels themselves
// when every channel is the texel's), with the OR and the AND of their bytes.
// The same operations on SSE2: two pixels per 128-bit register of 16-bit
// lanes (products of two bytes fit a 16-bit lane unsigned).
inline __attribute__((always_inline)) __m128i Mul8Sse2(__m128i x, __m128i m) {
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, m), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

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

// round((s * a + d * (255 - a)) / 255) per channel, a the source alpha: four
// source pixels already in 16-bit lanes over four target pixels as bytes,
// the result in 16-bit lanes. s * a + d * (255 - a) is taken as
// (s - d) * a + 255 d: one product fewer, and the same value, as the sum (at
// most 65153) fits the lanes that wrap. The division by 255 of x + 128,
// (x + (x >> 8)) >> 8, is the high half of x * 257 for every x below 65536.
inline __attribute__((always_inline, target("avx2"))) __m256i BlendWideAvx2(__m256i s, __m128i dst) {
  const __m256i alphaWords = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6,
                                              7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
  const __m256i d = _mm256_cvtepu8_epi16(dst);
  const __m256i a = _mm256_shuffle_epi8(s, alphaWords);
  __m256i x = _mm256_mullo_epi16(_mm256_sub_epi16(s, d), a);
  x = _mm256_add_epi16(x, _mm256_sub_epi16(_mm256_slli_epi16(d, 8), d));
  x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_mulhi_epu16(x, _mm256_set1_epi16(257));
}
inline __attribute__((always_inline, target("avx2"))) __m256i Blend4Avx2(__m128i src, __m128i dst) {
  return BlendWideAvx2(_mm256_cvtepu8_epi16(src), dst);
}
// Eight pixels in 16-bit lanes (four and four) narrowed to bytes, in order.
inline __attribute__((always_inline, target("avx2"))) __m256i Narrow8Avx2(__m256i lo, __m256i hi) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
}
inline __attribute__((always_inline, target("avx2"))) __m256i Blend8Avx2(__m256i s, __m256i d) {
  const __m256i lo = Blend4Avx2(_mm256_castsi256_si128(s), _mm256_castsi256_si128(d));
  const __m256i hi = Blend4Avx2(_mm256_extracti128_si256(s, 1), _mm256_extracti128_si256(d, 1));
  return Narrow8Avx2(lo, hi);
}

// The lanes of the first n (0 .. 8) pixels of eight, all bits set.
inline __attribute__((always_inline, target("avx2"))) __m256i TailMaskAvx2(int n) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// A run whose every channel is the texel's, eight pixels a step with AVX2:
// the same decisions and bytes as Run.
template <bool kBlend, bool kOpaque>
inline __attribute__((always_inline, target("avx2"))) void RunIdentityAvx2(const uint32_t* src, uint32_t* dst,
                                                                           int n) {
  const __m256i alpha = _mm256_set1_epi32((int)0xFF000000u);
  const int full = n & ~7, rest = n - full;
  // The tail padded with its first pixel, which leaves the alpha tests as
  // they are.
  const __m256i mask = TailMaskAvx2(rest);
  __m256i tail = _mm256_setzero_si256();
  if (rest)
    tail = _mm256_blendv_epi8(_mm256_set1_epi32((int)src[full]),
                              _mm256_maskload_epi32(reinterpret_cast<const int*>(src + full), mask), mask);
  bool copy = true;
  if (kBlend) {
    __m256i any = _mm256_setzero_si256(), all = _mm256_set1_epi32(-1);
    for (int i = 0; i < full; i += 8) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
      any = _mm256_or_si256(any, v);
      all = _mm256_and_si256(all, v);
    }
    if (rest) {
      any = _mm256_or_si256(any, tail);
      all = _mm256_and_si256(all, tail);
    }
    if (_mm256_testz_si256(any, alpha)) return;
    copy = _mm256_testc_si256(all, alpha);
  }
  if (copy) {
    for (int i = 0; i < full; i += 8) {
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
      if (kOpaque) v = _mm256_or_si256(v, alpha);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
    }
    if (rest)
      _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + full), mask, kOpaque ? _mm256_or_si256(tail, alpha) : tail);
    return;
  }
  for (int i = 0; i < full; i += 8) {
    __m256i o = Blend8Avx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i)));
    if (kOpaque) o = _mm256_or_si256(o, alpha);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), o);
  }
  if (rest) {
    __m256i o = Blend8Avx2(tail, _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + full), mask));
    if (kOpaque) o = _mm256_or_si256(o, alpha);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + full), mask, o);
  }
}

// Writes n source pixels held in 16-bit lanes, four a register (m), over
// the target: skipped when every source alpha is 0 (any, the OR of the
// registers), copied when every one is 255 (all, their AND), else blended.
template <bool kBlend, bool kOpaque>
inline __attribute__((always_inline, target("avx2"))) void WriteWideAvx2(const __m256i* m, __m256i any, __m256i all,
                                                                         uint32_t* dst, int n) {
  const __m256i alpha = _mm256_set1_epi32((int)0xFF000000u);
  bool copy = true;
  if (kBlend) {
    // Tested on the alpha lanes in one instruction each: all zero (the run
    // leaves the target as it is), all 255 (copied).
    const __m256i alphaLanes = _mm256_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
    if (_mm256_testz_si256(any, alphaLanes)) return;
    copy = _mm256_testc_si256(all, alphaLanes);
  }
  const int full = n & ~7, rest = n - full;
  for (int i = 0; i < full; i += 8) {
    __m256i lo = m[i / 4], hi = m[i / 4 + 1];
    if (!copy) {
      lo = BlendWideAvx2(lo, _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i)));
      hi = BlendWideAvx2(hi, _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i + 4)));
    }
    __m256i o = Narrow8Avx2(lo, hi);
    if (kOpaque) o = _mm256_or_si256(o, alpha);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), o);
  }
  if (rest) {
    const __m256i mask = TailMaskAvx2(rest);
    __m256i lo = m[full / 4], hi = rest > 4 ? m[full / 4 + 1] : lo;
    if (!copy) {
      const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + full), mask);
      lo = BlendWideAvx2(lo, _mm256_castsi256_si128(d));
      hi = BlendWideAvx2(hi, _mm256_extracti128_si256(d, 1));
    }
    __m256i o = Narrow8Avx2(lo, hi);
    if (kOpaque) o = _mm256_or_si256(o, alpha);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + full), mask, o);
  }
}

// Four texels (bytes) in 16-bit lanes, each ORed with orMask and then
// round(t * mul / 255), the combiner's product.
inline __attribute__((always_inline, target("avx2"))) __m256i ModulateAvx2(__m128i texels, __m256i orMask,
                                                                        __m256i mul) {
  const __m256i t = _mm256_or_si256(_mm256_cvtepu8_epi16(texels), orMask);
  return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(t, mul), _mm256_set1_epi16(128)),
                            _mm256_set1_epi16(257));
}

// A modulated run with AVX2: the modulated pixels stay in 16-bit lanes from
// the modulation to the blend (no narrowing and widening between them); the
// same decisions and bytes as Run.
template <bool kBlend, bool kOpaque>
inline __attribute__((always_inline, target("avx2"))) void RunModulatedAvx2(__m256i orMask, __m256i mul,
                                                                            const uint32_t* src, uint32_t* dst,
                                                                            int n) {
  __m256i m[kSpanWidth / 4 + 1];
  __m256i any = _mm256_setzero_si256(), all = _mm256_set1_epi32(-1);
  const int quads = (n + 3) / 4;
  for (int q = 0; q < quads; ++q) {
    const uint32_t* p = src + 4 * q;
    __m128i texels;
    if (4 * q + 4 > n) {
      // The tail padded with its first pixel, which leaves any and all as
      // they are.
      const __m128i mask = _mm256_castsi256_si128(TailMaskAvx2(n - 4 * q));
      texels = _mm_blendv_epi8(_mm_set1_epi32((int)p[0]), _mm_maskload_epi32(reinterpret_cast<const int*>(p), mask),
                               mask);
    } else {
      texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    const __m256i t = ModulateAvx2(texels, orMask, mul);
    m[q] = t;
    any = _mm256_or_si256(any, t);
    all = _mm256_and_si256(all, t);
  }
  WriteWideAvx2<kBlend, kOpaque>(m, any, all, dst, n);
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
    (void)p;
    for (int x = 0; x < n; x += kSpanWidth)
      RunIdentityAvx2<B, O>(src + x, dst + x, n - x < kSpanWidth ? n - x : kSpanWidth);
  } else {
    const __m256i orMask = _mm256_set1_epi64x(FourLanes(p.orMask));
    const __m256i mul = _mm256_set1_epi64x(FourLanes(p.mul));
    for (int x = 0; x < n; x += kSpanWidth)
      RunModulatedAvx2<B, O>(orMask, mul, src + x, dst + x, n - x < kSpanWidth ? n - x : kSpanWidth);
  }
}

// round(c c / 255) in 16-bit lanes of values 0 .. 255 (c c at most 65025).
inline __attribute__((always_inline, target("avx2"))) __m256i SquareAvx2(__m256i c) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(c, c), _mm256_set1_epi16(128)),
                            _mm256_set1_epi16(257));
}

// The texels of short rows (their pixels' count, returned) modulated into m,
// eight a step (as bytes: the products are 0 .. 255), squared as SquareAvx2
// when Square; m has room for the count rounded up to eight.
template <bool Square>
inline __attribute__((always_inline, target("avx2"))) int ModulateRowsAvx2(const FusedSpanParams& p,
                                                                          const uint32_t* src, const FusedRow* rows,
                                                                          int count, uint32_t* m) {
  int total = 0;
  for (int r = 0; r < count; ++r) total += rows[r].n;
  const __m256i orMask = _mm256_set1_epi64x(FourLanes(p.orMask));
  const __m256i mul = _mm256_set1_epi64x(FourLanes(p.mul));
  for (int i = 0; i < total; i += 8) {
    const __m256i t = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), TailMaskAvx2(total - i));
    __m256i lo = ModulateAvx2(_mm256_castsi256_si128(t), orMask, mul);
    __m256i hi = ModulateAvx2(_mm256_extracti128_si256(t, 1), orMask, mul);
    if (Square) {
      lo = SquareAvx2(lo);
      hi = SquareAvx2(hi);
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(m + i), Narrow8Avx2(lo, hi));
  }
  return total;
}

// Short rows (at most kShortRow pixels each) with AVX2: every texel
// modulated first, eight a step, then each row tested, copied or blended on
// its own as RowAvx2 does it (one run a row). Identity parameters (orMask 0,
// mul 255) modulate to the texel itself.
template <bool kBlend, bool kOpaque>
__attribute__((noinline, target("avx2"))) void ShortRowsAvx2(const FusedSpanParams& p, const uint32_t* src,
                                                             const FusedRow* rows, int count) {
  // The modulated texels, and 16 more read (not used) past a last row.
  alignas(32) uint32_t m[kShortRowBatch + 24];
  const int total = ModulateRowsAvx2<false>(p, src, rows, count, m);
  const int end = (total + 7) & ~7;
  _mm256_store_si256(reinterpret_cast<__m256i*>(m + end), _mm256_setzero_si256());
  _mm256_store_si256(reinterpret_cast<__m256i*>(m + end + 8), _mm256_setzero_si256());
  const __m256i alpha = _mm256_set1_epi32((int)0xFF000000u);
  const uint32_t* s = m;
  for (int r = 0; r < count; ++r) {
    uint32_t* dst = rows[r].dst;
    const int n = rows[r].n;
    // The row's alpha tests over its own pixels (lanes past n count as
    // transparent for any and opaque for all).
    bool copy = true;
    const __m256i mask0 = TailMaskAvx2(n), mask1 = TailMaskAvx2(n - 8);
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 8));
    if (kBlend) {
      const __m256i any = _mm256_or_si256(_mm256_and_si256(v0, mask0), _mm256_and_si256(v1, mask1));
      const __m256i all = _mm256_and_si256(_mm256_or_si256(v0, _mm256_andnot_si256(mask0, alpha)),
                                           _mm256_or_si256(v1, _mm256_andnot_si256(mask1, alpha)));
      if (_mm256_testz_si256(any, alpha)) {
        s += n;
        continue;
      }
      copy = _mm256_testc_si256(all, alpha);
    }
    __m256i o0 = v0, o1 = v1;
    if (!copy) {
      o0 = Blend8Avx2(v0, _mm256_maskload_epi32(reinterpret_cast<const int*>(dst), mask0));
      if (n > 8) o1 = Blend8Avx2(v1, _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + 8), mask1));
    }
    if (kOpaque) {
      o0 = _mm256_or_si256(o0, alpha);
      o1 = _mm256_or_si256(o1, alpha);
    }
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), mask0, o0);
    if (n > 8) _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + 8), mask1, o1);
    s += n;
  }
}

// SRCCOLOR / ONE over short rows with AVX2, the bytes of the rasterizer's
// AddSourceColorRow: round((c c + 255 d) / 255) saturated is d + round(c c /
// 255) saturated (255 d divides exactly), so every texel's addend is found
// first, eight a step, then added to each row's target under a lane mask.
template <bool kOpaque>
__attribute__((noinline, target("avx2"))) void ShortColorAddRowsAvx2(const FusedSpanParams& p, const uint32_t* src,
                                                                     const FusedRow* rows, int count) {
  // The addends, and 8 more read (not used) past a last row.
  alignas(32) uint32_t m[kShortRowBatch + 16];
  ModulateRowsAvx2<true>(p, src, rows, count, m);
  const __m256i alpha = _mm256_set1_epi32(kOpaque ? (int)0xFF000000u : 0);
  const uint32_t* s = m;
  for (int r = 0; r < count; ++r) {
    uint32_t* dst = rows[r].dst;
    const int n = rows[r].n;
    for (int i = 0; i < n; i += 8) {
      const __m256i mask = TailMaskAvx2(n - i);
      // A target without alpha reads 255 and writes 255: the sum's alpha.
      const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i), mask);
      const __m256i o = _mm256_adds_epu8(d, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
      _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), mask, _mm256_or_si256(o, alpha));
    }
    s += n;
  }
}

// The texel index of an address mode (wrap, else clamp), as the sampler's
// AddressSpan takes it.
inline int AddressTexel(int i, int size, uint32_t mode) {
  if (mode == 1) {
    if ((size & (size - 1)) == 0) return i & (size - 1);
    const int m = i % size;
    return m < 0 ? m + size : m;
  }
  return i < 0 ? 0 : (i > size - 1 ? size - 1 : i);
}

// A texel-space coordinate in fixed point with 8 fraction bits, as the
// sampler takes it: (c * size - 0.5) * 256, held within +-8000000 unless the
// draw is bounded, rounded to the nearest step by adding 2^23.
inline int FixedTexel(float c, float size, bool bounded) {
  float t = (c * size - 0.5f) * 256.0f;
  if (!bounded) t = t < -8000000.0f ? -8000000.0f : (t > 8000000.0f ? 8000000.0f : t);
  return (int)(t + 8388608.0f) - 8388608;
}

// Four pixels' filtered colour in 16-bit lanes from their texels (t00 ..
// t11 as bytes, four pixels each), their horizontal weights (ax4, four
// 32-bit lanes) and the run's vertical weights, then the combiner's product
// as the fused spans take it.
inline __attribute__((always_inline, target("avx2"))) __m256i Filter4Avx2(__m128i t00, __m128i t10, __m128i t01,
                                                                         __m128i t11, __m128i ax4, __m256i wy0,
                                                                         __m256i wy1, __m256i orMask, __m256i mul) {
  // The low word of each 64-bit lane spread over the lane.
  const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9, 0, 1, 0, 1, 0, 1, 0, 1, 8, 9,
                                          8, 9, 8, 9, 8, 9);
  const __m256i low = _mm256_set1_epi16(255), c128 = _mm256_set1_epi16(128);
  const __m256i wx1 = _mm256_shuffle_epi8(_mm256_cvtepu32_epi64(ax4), spread);
  const __m256i wx0 = _mm256_sub_epi16(_mm256_set1_epi16(256), wx1);
  const __m256i top = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(t00), wx0),
                                       _mm256_mullo_epi16(_mm256_cvtepu8_epi16(t10), wx1));
  const __m256i bottom = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(t01), wx0),
                                          _mm256_mullo_epi16(_mm256_cvtepu8_epi16(t11), wx1));
  const __m256i a = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(top, 8), wy0),
                                     _mm256_mullo_epi16(_mm256_srli_epi16(bottom, 8), wy1));
  const __m256i b = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(top, low), wy0),
                                     _mm256_mullo_epi16(_mm256_and_si256(bottom, low), wy1));
  const __m256i c = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(a, c128), _mm256_srli_epi16(b, 8)), 8);
  const __m256i t = _mm256_or_si256(c, orMask);
  return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(t, mul), c128), _mm256_set1_epi16(257));
}

// The texels at row + idx[i] and the next, and at row + idx[j] and the next.
inline __attribute__((always_inline)) __m128i TexelPairs(const uint8_t* row, const int* idx, int i, int j) {
  const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + (size_t)idx[i] * 4));
  return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double*>(row + (size_t)idx[j] * 4)));
}

// The vertical sums of the columns a pixel at texel-space x (fx) reads,
// left and right, from the sums of the columns from first on.
inline __attribute__((always_inline)) __m128i ColumnPair(const uint16_t* vertical, int fx, int first) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(vertical + 4 * ((fx >> 8) - first)));
}

// A bilinear run. Each pixel's four texels are weighted as the sampler
// weighs them, (256 - ax)(256 - ay) c00 + ax (256 - ay) c10 +
// (256 - ax) ay c01 + ax ay c11 rounded by (sum + 32768) >> 16, here in
// 16-bit lanes: the two steps along x give top and bottom (each at most
// 255 * 256); the step along y takes each as 256 h + l, so sum = 256 A + B
// with A = ht (256 - ay) + hb ay and B = lt (256 - ay) + lb ay, both at most
// 255 * 256, and the result is (A + 128 + (B >> 8)) >> 8, whose numerator,
// (sum + 32768) >> 8, is at most 65408. Groups of eight pixels whose texels
// all lie inside the texture load each row's pair of texels at once; the
// others (at an edge, or wrapping) take the sampler's addressing pixel by
// pixel.
template <bool kBlend, bool kOpaque>
__attribute__((noinline, target("avx2"))) void LinearRunAvx2(const FusedSpanParams& p, const LinearRun& r,
                                                             uint32_t* dst, int n) {
  const float fw = (float)r.width, fh = (float)r.height;
  const int fy = FixedTexel(r.v, fh, r.bounded);
  const int ay = fy & 255;
  const uint8_t* row0 = r.bits + (size_t)AddressTexel(fy >> 8, r.height, r.addressV) * (size_t)r.pitch;
  const uint8_t* row1 = r.bits + (size_t)AddressTexel((fy >> 8) + 1, r.height, r.addressV) * (size_t)r.pitch;
  const __m256i wy1 = _mm256_set1_epi16((short)ay), wy0 = _mm256_set1_epi16((short)(256 - ay));
  const __m256i orMask = _mm256_set1_epi64x(FourLanes(p.orMask));
  const __m256i mul = _mm256_set1_epi64x(FourLanes(p.mul));
  const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i laneIndex = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // The texel-space x of every pixel (fx). Every step of it is monotonic
  // in the pixel's index, so the run's first and last columns of left
  // texels are those of its two ends.
  alignas(32) int fxs[kSpanWidth + 8];
  __m256 index = lanes;
  for (int g = 0; g < n; g += 8, index = _mm256_add_ps(index, _mm256_set1_ps(8.0f))) {
    const __m256 u = _mm256_add_ps(_mm256_set1_ps(r.u), _mm256_mul_ps(_mm256_set1_ps(r.du), index));
    __m256 tx = _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(u, _mm256_set1_ps(fw)), _mm256_set1_ps(0.5f)),
                              _mm256_set1_ps(256.0f));
    if (!r.bounded)
      tx = _mm256_min_ps(_mm256_max_ps(tx, _mm256_set1_ps(-8000000.0f)), _mm256_set1_ps(8000000.0f));
    const __m256i fx = _mm256_sub_epi32(_mm256_cvttps_epi32(_mm256_add_ps(tx, _mm256_set1_ps(8388608.0f))),
                                        _mm256_set1_epi32(8388608));
    _mm256_store_si256(reinterpret_cast<__m256i*>(fxs + g), fx);
  }
  // On the texel grid at one texel per pixel (a picture drawn at its own
  // size), every weight is zero and each pixel is its first texel: the run
  // is the one-to-one kernel's, the same bytes without the filtering.
  bool aligned = ay == 0 && (fxs[0] & 255) == 0 && fxs[0] >= 0 && (fxs[0] >> 8) + n <= r.width;
  if (aligned) {
    // fxs[i] == fxs[0] + 256 i for every pixel of the run, eight at a time
    // (the group's lanes past the run left out).
    __m256i expected = _mm256_add_epi32(_mm256_set1_epi32(fxs[0]), _mm256_slli_epi32(laneIndex, 8));
    __m256i differ = _mm256_setzero_si256();
    for (int g = 0; g < n; g += 8, expected = _mm256_add_epi32(expected, _mm256_set1_epi32(8 * 256))) {
      const __m256i valid = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - g), laneIndex);
      const __m256i fx = _mm256_load_si256(reinterpret_cast<const __m256i*>(fxs + g));
      differ = _mm256_or_si256(differ, _mm256_and_si256(_mm256_xor_si256(fx, expected), valid));
    }
    aligned = _mm256_testz_si256(differ, differ) != 0;
  }
  if (aligned) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(row0) + (fxs[0] >> 8);
    if (p.identity) RowAvx2<kBlend, true, kOpaque>(p, src, dst, n);
    else RowAvx2<kBlend, false, kOpaque>(p, src, dst, n);
    return;
  }
  const int first = (fxs[0] < fxs[n - 1] ? fxs[0] : fxs[n - 1]) >> 8;
  const int last = (fxs[0] < fxs[n - 1] ? fxs[n - 1] : fxs[0]) >> 8;
  __m256i m[kSpanWidth / 4 + 2];
  constexpr int kColumns = 2 * kSpanWidth + 8;
  if (first >= 0 && last <= r.width - 2 && last - first + 2 <= kColumns) {
    // Inside the texture: the vertical step first, once a column of texels
    // (left = c00 (256 - ay) + c01 ay, at most 255 * 256), then each pixel's
    // pair of columns in one load, weighed along x as Filter4Avx2 weighs
    // along y: the same sum, so the same result.
    const int columns = last - first + 2;
    alignas(32) uint16_t vertical[(kColumns + 4) * 4];
    for (int c = 0; c < columns; c += 4) {
      const int x = first + c;
      __m128i t0, t1;
      if (x + 4 <= r.width) {
        t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + (size_t)x * 4));
        t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + (size_t)x * 4));
      } else {
        alignas(16) uint32_t a[4] = {}, b[4] = {};
        std::memcpy(a, row0 + (size_t)x * 4, (size_t)(r.width - x) * 4);
        std::memcpy(b, row1 + (size_t)x * 4, (size_t)(r.width - x) * 4);
        t0 = _mm_load_si128(reinterpret_cast<const __m128i*>(a));
        t1 = _mm_load_si128(reinterpret_cast<const __m128i*>(b));
      }
      const __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(t0), wy0),
                                         _mm256_mullo_epi16(_mm256_cvtepu8_epi16(t1), wy1));
      _mm256_store_si256(reinterpret_cast<__m256i*>(vertical + 4 * c), v);
    }
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9, 0, 1, 0, 1, 0, 1, 0, 1, 8,
                                            9, 8, 9, 8, 9, 8, 9);
    const __m256i low = _mm256_set1_epi16(255), c128 = _mm256_set1_epi16(128);
    for (int q = 0; 4 * q < n; ++q) {
      const int* f = fxs + 4 * q;
      // Pixels past the run take the run's first column (never kept).
      const int i1 = 4 * q + 1 < n ? 1 : 0, i2 = 4 * q + 2 < n ? 2 : 0, i3 = 4 * q + 3 < n ? 3 : 0;
      const __m256i a = _mm256_inserti128_si256(_mm256_castsi128_si256(ColumnPair(vertical, f[0], first)),
                                                ColumnPair(vertical, f[i2], first), 1);
      const __m256i b = _mm256_inserti128_si256(_mm256_castsi128_si256(ColumnPair(vertical, f[i1], first)),
                                                ColumnPair(vertical, f[i3], first), 1);
      const __m256i left = _mm256_unpacklo_epi64(a, b), right = _mm256_unpackhi_epi64(a, b);
      const __m128i ax4 = _mm_and_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(f)), _mm_set1_epi32(255));
      const __m256i wx1 = _mm256_shuffle_epi8(_mm256_cvtepu32_epi64(ax4), spread);
      const __m256i wx0 = _mm256_sub_epi16(_mm256_set1_epi16(256), wx1);
      const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(left, 8), wx0),
                                          _mm256_mullo_epi16(_mm256_srli_epi16(right, 8), wx1));
      const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(left, low), wx0),
                                          _mm256_mullo_epi16(_mm256_and_si256(right, low), wx1));
      const __m256i c = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(hi, c128), _mm256_srli_epi16(lo, 8)), 8);
      const __m256i t = _mm256_or_si256(c, orMask);
      m[q] = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(t, mul), c128), _mm256_set1_epi16(257));
    }
  } else {
    for (int g = 0; g < n; g += 8) {
      const __m256i fx = _mm256_load_si256(reinterpret_cast<const __m256i*>(fxs + g));
      const __m256i ax = _mm256_and_si256(fx, _mm256_set1_epi32(255));
      // The group's pixels past the run read texel 0 (never kept).
      const __m256i valid = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - g), laneIndex);
      const __m256i x0 = _mm256_and_si256(_mm256_srai_epi32(fx, 8), valid);
      const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), x0),
                                              _mm256_cmpgt_epi32(x0, _mm256_set1_epi32(r.width - 2)));
      alignas(32) int idx[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(idx), x0);
      if (_mm256_testz_si256(outside, outside)) {
        for (int h = 0; h < 2; ++h) {
          const int i = 4 * h;
          const __m128 a01 = _mm_castsi128_ps(TexelPairs(row0, idx, i, i + 1));
          const __m128 a23 = _mm_castsi128_ps(TexelPairs(row0, idx, i + 2, i + 3));
          const __m128 b01 = _mm_castsi128_ps(TexelPairs(row1, idx, i, i + 1));
          const __m128 b23 = _mm_castsi128_ps(TexelPairs(row1, idx, i + 2, i + 3));
          const __m128i t00 = _mm_castps_si128(_mm_shuffle_ps(a01, a23, _MM_SHUFFLE(2, 0, 2, 0)));
          const __m128i t10 = _mm_castps_si128(_mm_shuffle_ps(a01, a23, _MM_SHUFFLE(3, 1, 3, 1)));
          const __m128i t01 = _mm_castps_si128(_mm_shuffle_ps(b01, b23, _MM_SHUFFLE(2, 0, 2, 0)));
          const __m128i t11 = _mm_castps_si128(_mm_shuffle_ps(b01, b23, _MM_SHUFFLE(3, 1, 3, 1)));
          m[g / 4 + h] = Filter4Avx2(t00, t10, t01, t11,
                                     h ? _mm256_extracti128_si256(ax, 1) : _mm256_castsi256_si128(ax), wy0, wy1, orMask,
                                     mul);
        }
      } else {
        alignas(16) uint32_t t[4][8];
        for (int i = 0; i < 8; ++i) {
          const int a = AddressTexel(fxs[g + i] >> 8, r.width, r.addressU);
          const int b = AddressTexel((fxs[g + i] >> 8) + 1, r.width, r.addressU);
          const bool keep = g + i < n;
          std::memcpy(&t[0][i], row0 + (size_t)(keep ? a : 0) * 4, 4);
          std::memcpy(&t[1][i], row0 + (size_t)(keep ? b : 0) * 4, 4);
          std::memcpy(&t[2][i], row1 + (size_t)(keep ? a : 0) * 4, 4);
          std::memcpy(&t[3][i], row1 + (size_t)(keep ? b : 0) * 4, 4);
        }
        for (int h = 0; h < 2; ++h) {
          const __m128i* k = reinterpret_cast<const __m128i*>(t);
          m[g / 4 + h] = Filter4Avx2(_mm_load_si128(k + h), _mm_load_si128(k + 2 + h), _mm_load_si128(k + 4 + h),
                                     _mm_load_si128(k + 6 + h),
                                     h ? _mm256_extracti128_si256(ax, 1) : _mm256_castsi256_si128(ax), wy0, wy1,
                                     orMask, mul);
        }
      }
    }
  }
  // The pixels past the run take the run's last pixel, which leaves the
  // alpha tests as they are.
  const int quads = (n + 3) / 4;
  if (n & 3) {
    alignas(32) uint16_t last[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(last), m[quads - 1]);
    for (int j = n & 3; j < 4; ++j)
      for (int c = 0; c < 4; ++c) last[4 * j + c] = last[4 * ((n & 3) - 1) + c];
    m[quads - 1] = _mm256_load_si256(reinterpret_cast<const __m256i*>(last));
  }
  __m256i any = _mm256_setzero_si256(), all = _mm256_set1_epi32(-1);
  for (int q = 0; q < quads; ++q) {
    any = _mm256_or_si256(any, m[q]);
    all = _mm256_and_si256(all, m[q]);
  }
  WriteWideAvx2<kBlend, kOpaque>(m, any, all, dst, n);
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

LinearRunFunc ChooseLinearRun(const FusedSpanParams& p) {
  if (!CpuHasAvx2()) return nullptr;
  if (p.blend) return p.opaqueTarget ? &LinearRunAvx2<true, true> : &LinearRunAvx2<true, false>;
  return p.opaqueTarget ? &LinearRunAvx2<false, true> : &LinearRunAvx2<false, false>;
}

FusedRowFunc ChooseFusedRow(const FusedSpanParams& p, bool allowAvx2) {
  const bool avx2 = allowAvx2 && CpuHasAvx2();
  if (p.blend) return p.identity ? Pick<true, true>(p.opaqueTarget, avx2) : Pick<true, false>(p.opaqueTarget, avx2);
  return p.identity ? Pick<false, true>(p.opaqueTarget, avx2) : Pick<false, false>(p.opaqueTarget, avx2);
}

FusedRowsFunc ChooseColorAddRows(const FusedSpanParams& p, bool allowAvx2) {
  if (!allowAvx2 || !CpuHasAvx2()) return nullptr;
  return p.opaqueTarget ? &ShortColorAddRowsAvx2<true> : &ShortColorAddRowsAvx2<false>;
}

FusedRowsFunc ChooseFusedRows(const FusedSpanParams& p, bool allowAvx2) {
  if (!allowAvx2 || !CpuHasAvx2()) return nullptr;
  if (p.blend) return p.opaqueTarget ? &ShortRowsAvx2<true, true> : &ShortRowsAvx2<true, false>;
  return p.opaqueTarget ? &ShortRowsAvx2<false, true> : &ShortRowsAvx2<false, false>;
}

}  // namespace raster
