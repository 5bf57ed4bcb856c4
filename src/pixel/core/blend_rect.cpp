#include "pixel/core/blend_rect.h"

#include <cstring>

#include "foundation/cpu_info.h"
#include "pixel/core/pixel.h"
#include "pixel/core/simd_level.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define PIXEL_BLEND_RECT_SSE2 1
#endif

// Every formula below is of the form d + floor((s - d) x w / 256) with w in
// 0..256, computed as (d x (256 - w) + s x w) >> 8: both terms are
// non-negative, so the shift is the floor, and the sum never exceeds 16 bits.

namespace {

struct RectWalk {
  BYTE* dst;
  const BYTE* src;
  const BYTE* plane;
  ptrdiff_t dstPitch;
  ptrdiff_t srcPitch;
  ptrdiff_t planePitch;
  int width;
  int height;
  uint32_t op;
};

bool Setup(const BlitParams& p, int bytes, bool withPlane, RectWalk& w) {
  w.width = p.srcRect.right - p.srcRect.left;
  w.height = p.srcRect.bottom - p.srcRect.top;
  if (w.width <= 0 || w.height <= 0 || p.dstBits == nullptr || p.srcBits == nullptr) return false;
  if (withPlane && p.srcAlpha == nullptr) return false;
  w.dst = p.dstBits + ptrdiff_t(p.dstY) * p.dstPitch + ptrdiff_t(p.dstX) * bytes;
  w.src = p.srcBits + ptrdiff_t(p.srcRect.top) * p.srcPitch + ptrdiff_t(p.srcRect.left) * bytes;
  w.plane = withPlane ? p.srcAlpha + ptrdiff_t(p.srcRect.top) * p.srcAlphaPitch + p.srcRect.left : nullptr;
  w.dstPitch = p.dstPitch;
  w.srcPitch = p.srcPitch;
  w.planePitch = withPlane ? p.srcAlphaPitch : 0;
  w.op = uint32_t(ClampBlitOpacity(p.opacity));
  return true;
}

template <bool kPrefetch>
inline void Prefetch(const BYTE* d, const BYTE* s, const BYTE* plane = nullptr) {
  if constexpr (kPrefetch) {
    __builtin_prefetch(s + 96, 0, 0);
    __builtin_prefetch(d + 96, 0, 0);
    if (plane) __builtin_prefetch(plane + 96, 0, 0);
  }
}

inline uint32_t Mix(uint32_t d, uint32_t s, uint32_t w) { return (d * (256 - w) + s * w) >> 8; }

#ifdef PIXEL_BLEND_RECT_SSE2
// The AVX2 bodies carry the instruction set function by function (GCC and
// clang both honour the attribute); they run only where PixelSimdLevel()
// found AVX2.

// MixBytes over the first n & ~31 bytes, 32 at a time; returns the bytes done.
template <bool kPrefetch>
__attribute__((target("avx2"))) size_t MixBytesAvx2(BYTE* d, const BYTE* s, size_t n, uint32_t w) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wd = _mm256_set1_epi16(short(256 - w));
  const __m256i ws = _mm256_set1_epi16(short(w));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    Prefetch<kPrefetch>(d + i, s + i);
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), wd),
                                                          _mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), ws)),
                                         8);
    const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), wd),
                                                          _mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), ws)),
                                         8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
  }
  return i;
}
#endif

// Blends n bytes (a multiple of 8), each d + floor((s - d) x w / 256).
template <bool kPrefetch>
void MixBytes(BYTE* d, const BYTE* s, size_t n, uint32_t w) {
  size_t i = 0;
#ifdef PIXEL_BLEND_RECT_SSE2
  if (n >= 32 && PixelSimdLevel() == PixelSimd::kAvx2) i = MixBytesAvx2<kPrefetch>(d, s, n, w);
  const __m128i zero = _mm_setzero_si128();
  const __m128i wd = _mm_set1_epi16(short(256 - w));
  const __m128i ws = _mm_set1_epi16(short(w));
  for (; i + 16 <= n; i += 16) {
    Prefetch<kPrefetch>(d + i, s + i);
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), wd),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), ws)),
                                      8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), wd),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), ws)),
                                      8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; i += 8) {
    Prefetch<kPrefetch>(d + i, s + i);
    for (size_t k = 0; k < 8; ++k) d[i + k] = BYTE(Mix(d[i + k], s[i + k], w));
  }
}

// --- Plain forms ---

template <bool kPrefetch>
void PlainR8G8B8(const RectWalk& r) {
  // The 8-byte steps weight the destination by 255 - op (256 at op 0); the
  // bytes left over weight the source by op.
  const uint32_t w = r.op == 0 ? 256 : 255 - r.op;
  const size_t rowBytes = size_t(r.width) * 3;
  const size_t main = rowBytes & ~size_t(7);
  BYTE* d = r.dst;
  const BYTE* s = r.src;
  for (int y = 0; y < r.height; ++y, d += r.dstPitch, s += r.srcPitch) {
    // MixBytes computes d + floor((s - d) x w / 256); here the roles swap:
    // s + floor((d - s) x w / 256) = d + floor((s - d) x (256 - w) / 256).
    MixBytes<kPrefetch>(d, s, main, 256 - w);
    for (size_t i = main; i < rowBytes; ++i) d[i] = BYTE(Mix(d[i], s[i], r.op));
  }
}

template <bool kPrefetch>
void PlainX8R8G8B8(const RectWalk& r) {
  const uint32_t w = r.op == 0 ? 256 : 255 - r.op;
  const size_t pairs = size_t(r.width) / 2;
  BYTE* d = r.dst;
  const BYTE* s = r.src;
  for (int y = 0; y < r.height; ++y, d += r.dstPitch, s += r.srcPitch) {
    MixBytes<kPrefetch>(d, s, pairs * 8, 256 - w);
    if (r.width & 1) {
      const size_t last = size_t(r.width - 1) * 4;
      CPixelX8R8G8B8::At(d + last).Blend_X8R8G8B8(CPixelX8R8G8B8::At(s + last), BYTE(r.op));
    }
  }
}

// 16-bit formats: channel layout of R5G6B5 or X1R5G5B5.
template <class F>
struct Word565 {
  static constexpr int kRShift = F::kRShift, kGShift = F::kGShift;
  static constexpr uint32_t kRMask = (1u << F::kRBits) - 1, kGMask = (1u << F::kGBits) - 1;
  static constexpr uint32_t kBMask = (1u << F::kBBits) - 1;
};

// One 16-bit pixel: each channel at its own precision; X bits come out 0.
template <class F>
inline uint32_t MixWord(uint32_t d, uint32_t s, uint32_t w) {
  using L = Word565<F>;
  const uint32_t r = Mix((d >> L::kRShift) & L::kRMask, (s >> L::kRShift) & L::kRMask, w);
  const uint32_t g = Mix((d >> L::kGShift) & L::kGMask, (s >> L::kGShift) & L::kGMask, w);
  const uint32_t b = Mix(d & L::kBMask, s & L::kBMask, w);
  return r << L::kRShift | g << L::kGShift | b;
}

#ifdef PIXEL_BLEND_RECT_SSE2
// Eight 16-bit pixels with per-lane weights w (0..256).
template <class F>
inline __m128i MixWords8(__m128i dv, __m128i sv, __m128i w) {
  using L = Word565<F>;
  const __m128i wd = _mm_sub_epi16(_mm_set1_epi16(256), w);
  const __m128i rm = _mm_set1_epi16(short(L::kRMask)), gm = _mm_set1_epi16(short(L::kGMask));
  const __m128i bm = _mm_set1_epi16(short(L::kBMask));
  auto mix = [&](__m128i dc, __m128i sc) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dc, wd), _mm_mullo_epi16(sc, w)), 8);
  };
  const __m128i r = mix(_mm_and_si128(_mm_srli_epi16(dv, L::kRShift), rm), _mm_and_si128(_mm_srli_epi16(sv, L::kRShift), rm));
  const __m128i g = mix(_mm_and_si128(_mm_srli_epi16(dv, L::kGShift), gm), _mm_and_si128(_mm_srli_epi16(sv, L::kGShift), gm));
  const __m128i b = mix(_mm_and_si128(dv, bm), _mm_and_si128(sv, bm));
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, L::kRShift), _mm_slli_epi16(g, L::kGShift)), b);
}
#endif

template <class F, bool kPrefetch>
void PlainWord(const RectWalk& r) {
  const uint32_t w = r.op == 255 ? 256 : r.op;
  const int main = r.width & ~3;
  BYTE* d = r.dst;
  const BYTE* s = r.src;
  for (int y = 0; y < r.height; ++y, d += r.dstPitch, s += r.srcPitch) {
    int x = 0;
#ifdef PIXEL_BLEND_RECT_SSE2
    const __m128i wv = _mm_set1_epi16(short(w));
    for (; x + 8 <= main; x += 8) {
      Prefetch<kPrefetch>(d + 2 * x, s + 2 * x);
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 2 * x));
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x), MixWords8<F>(dv, sv, wv));
    }
#endif
    for (; x < main; x += 4) {
      Prefetch<kPrefetch>(d + 2 * x, s + 2 * x);
      for (int k = x; k < x + 4; ++k)
        StorePixelValue<F>(d + 2 * k, MixWord<F>(LoadPixelValue<F>(d + 2 * k), LoadPixelValue<F>(s + 2 * k), w));
    }
    for (; x < r.width; ++x) CPixel<F>::At(d + 2 * x).Blend(CPixel<F>::At(s + 2 * x), BYTE(r.op));
  }
}

// --- Plane forms: alpha = max(0, plane + op - 255) ---

inline int PlaneAlpha(uint32_t plane, uint32_t op) { return int(plane) + int(op) - 255; }

inline bool EightZero(const BYTE* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v == 0;
}

template <bool kPrefetch>
void PlaneR8G8B8(const RectWalk& r) {
  const int main = r.width & ~7;
  BYTE* d = r.dst;
  const BYTE* s = r.src;
  const BYTE* pl = r.plane;
  for (int y = 0; y < r.height; ++y, d += r.dstPitch, s += r.srcPitch, pl += r.planePitch) {
    for (int x = 0; x < main; x += 8) {
      Prefetch<kPrefetch>(d + 3 * x, s + 3 * x, pl + x);
      if (EightZero(pl + x)) continue;
#ifdef PIXEL_BLEND_RECT_SSE2
      // The 24 bytes of the eight pixels, each byte weighted by its pixel's alpha.
      alignas(16) uint16_t w[24];
      for (int k = 0; k < 8; ++k) {
        const int a = PlaneAlpha(pl[x + k], r.op);
        w[3 * k] = w[3 * k + 1] = w[3 * k + 2] = uint16_t(a > 0 ? a : 0);
      }
      const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
      auto mix = [&](__m128i dc, __m128i sc, const uint16_t* wp) {
        const __m128i ws = _mm_load_si128(reinterpret_cast<const __m128i*>(wp));
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(dc, _mm_sub_epi16(full, ws)), _mm_mullo_epi16(sc, ws)), 8);
      };
      BYTE* dp = d + 3 * x;
      const BYTE* sp = s + 3 * x;
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp));
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp));
      const __m128i lo = mix(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero), w);
      const __m128i hi = mix(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero), w + 8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), _mm_packus_epi16(lo, hi));
      const __m128i dt = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dp + 16));
      const __m128i st = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sp + 16));
      const __m128i tail = mix(_mm_unpacklo_epi8(dt, zero), _mm_unpacklo_epi8(st, zero), w + 16);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dp + 16), _mm_packus_epi16(tail, zero));
#else
      for (int k = x; k < x + 8; ++k) {
        const int a = PlaneAlpha(pl[k], r.op);
        const uint32_t w = a > 0 ? uint32_t(a) : 0;
        for (int c = 0; c < 3; ++c) d[3 * k + c] = BYTE(Mix(d[3 * k + c], s[3 * k + c], w));
      }
#endif
    }
    for (int k = main; k < r.width; ++k) {
      const int a = PlaneAlpha(pl[k], r.op);
      if (a <= 0) continue;
      for (int c = 0; c < 3; ++c) {
        BYTE& db = d[3 * k + c];
        const uint32_t sb = s[3 * k + c];
        if (pl[k] + r.op == 510)
          db = BYTE(sb);
        else
          db = BYTE(AlphaMulLookup(uint32_t(a) << 8 | sb) + AlphaMulLookup(uint32_t(255 - a) << 8 | db));
      }
    }
  }
}

#ifdef PIXEL_BLEND_RECT_SSE2
// The groups of eight of one X8R8G8B8 plane row (main pixels), eight pixels
// in one AVX2 register: the same bytes as the SSE2 body below.
template <bool kPrefetch>
__attribute__((target("avx2"))) void PlaneRowX8R8G8B8Avx2(BYTE* d, const BYTE* s, const BYTE* pl, int main,
                                                          uint32_t op) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i full = _mm256_set1_epi16(256);
  const __m256i opv = _mm256_set1_epi32(int(op));
  for (int x = 0; x < main; x += 8) {
    Prefetch<kPrefetch>(d + 4 * x, s + 4 * x, pl + x);
    if (EightZero(pl + x)) continue;
    // Each pixel's alpha max(0, plane + op - 255) in its 32-bit lane.
    const __m256i p32 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pl + x)));
    const __m256i a32 = _mm256_max_epi32(_mm256_sub_epi32(_mm256_add_epi32(p32, opv), _mm256_set1_epi32(255)), zero);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a32, zero)) == -1) continue;  // weight 0 keeps every byte
    BYTE* dp = d + 4 * x;
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * x));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a32, _mm256_set1_epi32(255))) == -1) {
      // Weight 255: (d + 255 s) >> 8 is s - 1 where d < s, else s, byte by byte.
      const __m256i notBelow = _mm256_cmpeq_epi8(_mm256_subs_epu8(sv, dv), zero);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp),
                          _mm256_add_epi8(sv, _mm256_xor_si256(notBelow, _mm256_set1_epi8(-1))));
      continue;
    }
    // The byte unpacks work within each 128-bit half: pixels 0, 1, 4, 5 low, 2, 3, 6, 7 high.
    const __m256i a16 = _mm256_or_si256(a32, _mm256_slli_epi32(a32, 16));
    const __m256i wlo = _mm256_unpacklo_epi32(a16, a16), whi = _mm256_unpackhi_epi32(a16, a16);
    const __m256i lo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_sub_epi16(full, wlo)),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), wlo)),
        8);
    const __m256i hi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_sub_epi16(full, whi)),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), whi)),
        8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), _mm256_packus_epi16(lo, hi));
  }
}
#endif

template <bool kPrefetch>
void PlaneX8R8G8B8(const RectWalk& r) {
  const int main = r.width & ~7;
  BYTE* d = r.dst;
  const BYTE* s = r.src;
  const BYTE* pl = r.plane;
#ifdef PIXEL_BLEND_RECT_SSE2
  const bool avx2 = PixelSimdLevel() == PixelSimd::kAvx2;
#endif
  for (int y = 0; y < r.height; ++y, d += r.dstPitch, s += r.srcPitch, pl += r.planePitch) {
    int x = 0;
#ifdef PIXEL_BLEND_RECT_SSE2
    if (avx2) {
      PlaneRowX8R8G8B8Avx2<kPrefetch>(d, s, pl, main, r.op);
      x = main;
    }
#endif
    for (; x < main; x += 8) {
      Prefetch<kPrefetch>(d + 4 * x, s + 4 * x, pl + x);
      if (EightZero(pl + x)) continue;
#ifdef PIXEL_BLEND_RECT_SSE2
      // Eight plane bytes -> eight 16-bit alphas; each pixel's alpha spread
      // over its four bytes. Pairs whose alphas are both 0 come out unchanged.
      const __m128i zero = _mm_setzero_si128();
      const __m128i p16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pl + x)), zero);
      const __m128i a16 = _mm_subs_epu16(_mm_add_epi16(p16, _mm_set1_epi16(short(r.op))), _mm_set1_epi16(255));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(a16, zero)) == 0xFFFF) continue;  // weight 0 keeps every byte
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(a16, _mm_set1_epi16(255))) == 0xFFFF) {
        // Weight 255: (d + 255 s) >> 8 is s - 1 where d < s, else s, byte by byte.
        const __m128i ones = _mm_set1_epi8(-1);
        for (int h = 0; h < 2; ++h) {
          BYTE* dp = d + 4 * (x + 4 * h);
          const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp));
          const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * (x + 4 * h)));
          const __m128i notBelow = _mm_cmpeq_epi8(_mm_subs_epu8(sv, dv), zero);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), _mm_add_epi8(sv, _mm_xor_si128(notBelow, ones)));
        }
        continue;
      }
      const __m128i a32lo = _mm_unpacklo_epi16(a16, a16);  // a0 a0 a1 a1 a2 a2 a3 a3
      const __m128i a32hi = _mm_unpackhi_epi16(a16, a16);
      const __m128i wq[4] = {_mm_unpacklo_epi32(a32lo, a32lo), _mm_unpackhi_epi32(a32lo, a32lo),
                             _mm_unpacklo_epi32(a32hi, a32hi), _mm_unpackhi_epi32(a32hi, a32hi)};
      const __m128i full = _mm_set1_epi16(256);
      for (int h = 0; h < 2; ++h) {
        BYTE* dp = d + 4 * (x + 4 * h);
        const BYTE* sp = s + 4 * (x + 4 * h);
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp));
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp));
        const __m128i wlo = wq[2 * h], whi = wq[2 * h + 1];
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(full, wlo)),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), wlo)),
            8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(full, whi)),
                          _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), whi)),
            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), _mm_packus_epi16(lo, hi));
      }
#else
      for (int k = x; k < x + 8; k += 2) {
        if (pl[k] == 0 && pl[k + 1] == 0) continue;
        for (int j = k; j < k + 2; ++j) {
          const int a = PlaneAlpha(pl[j], r.op);
          const uint32_t w = a > 0 ? uint32_t(a) : 0;
          for (int c = 0; c < 4; ++c) d[4 * j + c] = BYTE(Mix(d[4 * j + c], s[4 * j + c], w));
        }
      }
#endif
    }
    for (int k = main; k < r.width; ++k) {
      const int a = PlaneAlpha(pl[k], r.op);
      if (a <= 0) continue;
      if (a == 255)
        std::memcpy(d + 4 * k, s + 4 * k, 4);
      else
        CPixelX8R8G8B8::At(d + 4 * k).Blend_X8R8G8B8(CPixelX8R8G8B8::At(s + 4 * k), BYTE(a));
    }
  }
}

template <class F, bool kPrefetch>
void PlaneWord(const RectWalk& r) {
  const int main = r.width & ~7;
  BYTE* d = r.dst;
  const BYTE* s = r.src;
  const BYTE* pl = r.plane;
  for (int y = 0; y < r.height; ++y, d += r.dstPitch, s += r.srcPitch, pl += r.planePitch) {
    for (int x = 0; x < main; x += 8) {
      Prefetch<kPrefetch>(d + 2 * x, s + 2 * x, pl + x);
      if (EightZero(pl + x)) continue;
      // Weight alpha + 1 where alpha > 0, so alpha 255 copies exactly. The
      // eight pixels go as two halves of four: a half whose plane bytes are
      // all 0 is left whole (X1R5G5B5 keeps its bit 15 there).
      uint32_t half[2];
      std::memcpy(half, pl + x, 8);
#ifdef PIXEL_BLEND_RECT_SSE2
      const __m128i p16 =
          _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pl + x)), _mm_setzero_si128());
      const __m128i a16 = _mm_subs_epu16(_mm_add_epi16(p16, _mm_set1_epi16(short(r.op))), _mm_set1_epi16(255));
      const __m128i pos = _mm_cmpgt_epi16(a16, _mm_setzero_si128());
      const __m128i w = _mm_and_si128(_mm_add_epi16(a16, _mm_set1_epi16(1)), pos);
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * x));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(a16, _mm_set1_epi16(255))) == 0xFFFF) {
        // Weight 256 gives the source's channels exactly (X bits 0).
        constexpr uint32_t kChannels = (Word565<F>::kRMask << Word565<F>::kRShift) |
                                       (Word565<F>::kGMask << Word565<F>::kGShift) | Word565<F>::kBMask;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x), _mm_and_si128(sv, _mm_set1_epi16(short(kChannels))));
        continue;
      }
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 2 * x));
      const __m128i keep = _mm_set_epi64x(half[1] == 0 ? -1 : 0, half[0] == 0 ? -1 : 0);
      const __m128i mixed = MixWords8<F>(dv, sv, w);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x),
                       _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, mixed)));
#else
      for (int k = x; k < x + 8; ++k) {
        if (half[(k - x) / 4] == 0) continue;
        const int a = PlaneAlpha(pl[k], r.op);
        const uint32_t w = a > 0 ? uint32_t(a) + 1 : 0;
        StorePixelValue<F>(d + 2 * k, MixWord<F>(LoadPixelValue<F>(d + 2 * k), LoadPixelValue<F>(s + 2 * k), w));
      }
#endif
    }
    for (int k = main; k < r.width; ++k) {
      const int a = PlaneAlpha(pl[k], r.op);
      if (a <= 0) continue;
      if (a == 255)
        std::memcpy(d + 2 * k, s + 2 * k, 2);
      else
        CPixel<F>::At(d + 2 * k).Blend(CPixel<F>::At(s + 2 * k), BYTE(a));
    }
  }
}

}  // namespace

void BlendRectMmx_R8G8B8(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 3, false, r)) PlainR8G8B8<false>(r);
}
void BlendRectSse_R8G8B8(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 3, false, r)) PlainR8G8B8<true>(r);
}
void BlendRectMmx_X8R8G8B8(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 4, false, r)) PlainX8R8G8B8<false>(r);
}
void BlendRectSse_X8R8G8B8(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 4, false, r)) PlainX8R8G8B8<true>(r);
}
void BlendRectMmx_R5G6B5(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 2, false, r)) PlainWord<FmtR5G6B5, false>(r);
}
void BlendRectSse_R5G6B5(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 2, false, r)) PlainWord<FmtR5G6B5, true>(r);
}
void BlendRectMmx_X1R5G5B5(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 2, false, r)) PlainWord<FmtX1R5G5B5, false>(r);
}
void BlendRectSse_X1R5G5B5(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 2, false, r)) PlainWord<FmtX1R5G5B5, true>(r);
}

void BlendRectPlaneMmx_R8G8B8(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 3, true, r)) PlaneR8G8B8<false>(r);
}
void BlendRectPlaneSse_R8G8B8(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 3, true, r)) PlaneR8G8B8<true>(r);
}
void BlendRectPlaneMmx_X8R8G8B8(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 4, true, r)) PlaneX8R8G8B8<false>(r);
}
void BlendRectPlaneSse_X8R8G8B8(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 4, true, r)) PlaneX8R8G8B8<true>(r);
}
void BlendRectPlaneMmx_R5G6B5(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 2, true, r)) PlaneWord<FmtR5G6B5, false>(r);
}
void BlendRectPlaneSse_R5G6B5(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 2, true, r)) PlaneWord<FmtR5G6B5, true>(r);
}
void BlendRectPlaneMmx_X1R5G5B5(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 2, true, r)) PlaneWord<FmtX1R5G5B5, false>(r);
}
void BlendRectPlaneSse_X1R5G5B5(const BlitParams& p) {
  RectWalk r;
  if (Setup(p, 2, true, r)) PlaneWord<FmtX1R5G5B5, true>(r);
}

BlendRectPath ChooseBlendRectPath(bool hasDstAlpha, bool hasSrcAlpha, uint32_t useColorKey, DWORD cpuFeatures) {
  if (hasDstAlpha) return BlendRectPath::kPerPixel;
  const DWORD f = cpuFeatures & (CPU_FEATURE_MMX | CPU_FEATURE_SSE);
  if (hasSrcAlpha) {
    if (f == CPU_FEATURE_MMX) return BlendRectPath::kPlaneMmx;
    if (f & CPU_FEATURE_SSE) return BlendRectPath::kPlaneSse;
    return BlendRectPath::kPerPixel;
  }
  if ((useColorKey & 0xFF) != 0) return BlendRectPath::kPerPixel;
  if (f == CPU_FEATURE_MMX) return BlendRectPath::kMmx;
  if (f & CPU_FEATURE_SSE) return BlendRectPath::kSse;
  return BlendRectPath::kPerPixel;
}

namespace {

struct BlendRectRoutines {
  void (*mmx)(const BlitParams&);
  void (*sse)(const BlitParams&);
  void (*planeMmx)(const BlitParams&);
  void (*planeSse)(const BlitParams&);
};

template <class F>
constexpr BlendRectRoutines kRoutines{};
#define PIXEL_BLEND_RECT_ROUTINES_(F) \
  template <>                         \
  constexpr BlendRectRoutines kRoutines<Fmt##F>{&BlendRectMmx_##F, &BlendRectSse_##F, &BlendRectPlaneMmx_##F, &BlendRectPlaneSse_##F};
PIXEL_BLEND_RECT_FORMATS(PIXEL_BLEND_RECT_ROUTINES_)
#undef PIXEL_BLEND_RECT_ROUTINES_

}  // namespace

template <class F>
bool TryBlendRectFast(const BlitParams& params) {
  const bool hasDst = params.dstAlpha != nullptr;
  const bool hasSrc = params.srcAlpha != nullptr;
  // The features are read only where the choice depends on them.
  if (hasDst || (!hasSrc && (params.useColorKey & 0xFF) != 0)) return false;
  const BlendRectRoutines& r = kRoutines<F>;
  switch (ChooseBlendRectPath(hasDst, hasSrc, params.useColorKey, GetCpuFeatures())) {
    case BlendRectPath::kMmx: r.mmx(params); return true;
    case BlendRectPath::kSse: r.sse(params); return true;
    case BlendRectPath::kPlaneMmx: r.planeMmx(params); return true;
    case BlendRectPath::kPlaneSse: r.planeSse(params); return true;
    case BlendRectPath::kPerPixel: break;
  }
  return false;
}

#define PIXEL_BLEND_RECT_INSTANTIATE_(F) template bool TryBlendRectFast<Fmt##F>(const BlitParams&);
PIXEL_BLEND_RECT_FORMATS(PIXEL_BLEND_RECT_INSTANTIATE_)
#undef PIXEL_BLEND_RECT_INSTANTIATE_
