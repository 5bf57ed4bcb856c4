#include <cstring>

#include "foundation/cpu_info.h"
#include "pixel/copy/copy_rows.h"

#if defined(__x86_64__) || defined(__SSE2__)
#include <emmintrin.h>
#define PIXEL_CONVERT_ROWS_SSE2 1
#endif

namespace pixel_copy {

bool ConvertRowsSimdEnabled() {
#ifdef PIXEL_CONVERT_ROWS_SSE2
  return (GetCpuFeatures() & CPU_FEATURE_SSE2) != 0;
#else
  return false;
#endif
}

namespace {

inline uint16_t To565(uint32_t v) { return uint16_t((v >> 8 & 0xF800) | (v >> 5 & 0x07E0) | (v >> 3 & 0x001F)); }

#ifdef PIXEL_CONVERT_ROWS_SSE2
// Four pixels narrowed, each R5G6B5 value sign-extended in its 32-bit lane
// for the signed pack.
inline __m128i Narrow4(__m128i v) {
  const __m128i r = _mm_and_si128(_mm_srli_epi32(v, 8), _mm_set1_epi32(0xF800));
  const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 5), _mm_set1_epi32(0x07E0));
  const __m128i b = _mm_and_si128(_mm_srli_epi32(v, 3), _mm_set1_epi32(0x001F));
  return _mm_srai_epi32(_mm_slli_epi32(_mm_or_si128(_mm_or_si128(r, g), b), 16), 16);
}
#endif

}  // namespace

void ConvertRowsTo565(BYTE* d, const BYTE* s, int n, bool simd) {
  int x = 0;
#ifdef PIXEL_CONVERT_ROWS_SSE2
  if (simd) {
    for (; x + 8 <= n; x += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + ptrdiff_t(x) * 4));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + ptrdiff_t(x) * 4 + 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + ptrdiff_t(x) * 2), _mm_packs_epi32(Narrow4(a), Narrow4(b)));
    }
  }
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
