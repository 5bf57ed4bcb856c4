#include <cstring>

#include "pixel/copy/copy_rows.h"
#include "pixel/core/simd_level.h"

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#define PIXEL_CONVERT_ROWS_SIMD 1
#endif

namespace pixel_copy {

int ConvertRowsSimdLevel() { return int(PixelSimdLevel()); }

namespace {

inline uint16_t To565(uint32_t v) { return uint16_t((v >> 8 & 0xF800) | (v >> 5 & 0x07E0) | (v >> 3 & 0x001F)); }

#ifdef PIXEL_CONVERT_ROWS_SIMD
// Four pixels narrowed, each R5G6B5 value sign-extended in its 32-bit lane
// for the signed pack: red comes down from bits 19-23 with the sign.
inline __m128i Narrow4(__m128i v) {
  const __m128i r = _mm_and_si128(_mm_srai_epi32(_mm_slli_epi32(v, 8), 16), _mm_set1_epi32(int(0xFFFFF800u)));
  const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 5), _mm_set1_epi32(0x07E0));
  const __m128i b = _mm_and_si128(_mm_srli_epi32(v, 3), _mm_set1_epi32(0x001F));
  return _mm_or_si128(_mm_or_si128(r, g), b);
}

int RowsSse2(BYTE* d, const BYTE* s, int n) {
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + ptrdiff_t(x) * 4));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + ptrdiff_t(x) * 4 + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + ptrdiff_t(x) * 2), _mm_packs_epi32(Narrow4(a), Narrow4(b)));
  }
  return x;
}

// The AVX2 functions carry the instruction set one by one (GCC and clang both
// honour the attribute); ConvertRowsTo565 calls them only where the caller
// found AVX2.
__attribute__((target("avx2"))) inline __m256i Narrow8(__m256i v) {
  const __m256i r =
      _mm256_and_si256(_mm256_srai_epi32(_mm256_slli_epi32(v, 8), 16), _mm256_set1_epi32(int(0xFFFFF800u)));
  const __m256i g = _mm256_and_si256(_mm256_srli_epi32(v, 5), _mm256_set1_epi32(0x07E0));
  const __m256i b = _mm256_and_si256(_mm256_srli_epi32(v, 3), _mm256_set1_epi32(0x001F));
  return _mm256_or_si256(_mm256_or_si256(r, g), b);
}

__attribute__((target("avx2"))) int RowsAvx2(BYTE* d, const BYTE* s, int n) {
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + ptrdiff_t(x) * 4));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + ptrdiff_t(x) * 4 + 32));
    // The pack works within each 128-bit half; the permute puts the four
    // groups of four back in order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(Narrow8(a), Narrow8(b)), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + ptrdiff_t(x) * 2), packed);
  }
  return x + RowsSse2(d + ptrdiff_t(x) * 2, s + ptrdiff_t(x) * 4, n - x);
}
#endif

}  // namespace

void ConvertRowsTo565(BYTE* d, const BYTE* s, int n, int simd) {
  int x = 0;
#ifdef PIXEL_CONVERT_ROWS_SIMD
  if (simd == int(PixelSimd::kAvx2))
    x = RowsAvx2(d, s, n);
  else if (simd == int(PixelSimd::kSse2))
    x = RowsSse2(d, s, n);
#else
  (void)simd;
#endif
  for (; x < n; ++x) {
    uint32_t v;
    std::memcpy(&v, s + ptrdiff_t(x) * 4, 4);
    const uint16_t h = To565(v);
    std::memcpy(d + ptrdiff_t(x) * 2, &h, 2);
  }
}

}  // namespace pixel_copy
