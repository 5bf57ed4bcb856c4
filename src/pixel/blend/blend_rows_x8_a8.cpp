#include "pixel/blend/blend_rows_x8_a8.h"

#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace pixel_blend {

#if defined(__x86_64__)

namespace {

// floor(x / 255) of 16-bit products x <= 65025, lane by lane.
inline __m128i Div255(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Mixes two pixels (eight 16-bit channels) by their weights w (0..255 per lane).
inline __m128i Mix(__m128i d, __m128i s, __m128i w) {
  const __m128i wd = _mm_sub_epi16(_mm_set1_epi16(255), w);
  return _mm_add_epi16(Div255(_mm_mullo_epi16(d, wd)), Div255(_mm_mullo_epi16(s, w)));
}

// Four pixels of the row.
inline __m128i BlendFour(__m128i dv, __m128i sv, __m128i o) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaByte = _mm_set1_epi32(int(0xFF000000u));
  // Weight a = AlphaMul(o, source alpha) in the low half of each 32-bit lane.
  const __m128i a = Div255(_mm_mullo_epi16(_mm_srli_epi32(sv, 24), o));
  const __m128i keep = _mm_or_si128(_mm_cmpeq_epi32(_mm_or_si128(dv, alphaByte), sv), _mm_cmpeq_epi32(a, zero));
  const __m128i full = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
  // Each pixel's weight over its four channels.
  const __m128i a16 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
  const __m128i wlo = _mm_unpacklo_epi32(a16, a16), whi = _mm_unpackhi_epi32(a16, a16);
  const __m128i lo = Mix(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero), wlo);
  const __m128i hi = Mix(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero), whi);
  const __m128i mixed = _mm_or_si128(_mm_andnot_si128(alphaByte, _mm_packus_epi16(lo, hi)), _mm_and_si128(dv, alphaByte));
  const __m128i stored = _mm_andnot_si128(alphaByte, sv);
  const __m128i drawn = _mm_or_si128(_mm_and_si128(full, stored), _mm_andnot_si128(full, mixed));
  return _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, drawn));
}

}  // namespace

bool BlendRowsX8R8G8B8FromA8R8G8B8(CPixelBlender& b, int rows, int cols, int32_t opacity) {
  const uint32_t o = uint32_t(opacity) & 0xFF;
  if (o == 0) return true;  // opacity 0 leaves every pixel
  const __m128i ov = _mm_set1_epi32(int(o));
  for (int y = 0; y < rows; ++y) {
    BYTE* d = b.dstRow;
    const BYTE* s = b.srcRow;
    int x = 0;
    for (; x + 4 <= cols; x += 4) {
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + ptrdiff_t(x) * 4));
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + ptrdiff_t(x) * 4));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + ptrdiff_t(x) * 4), BlendFour(dv, sv, ov));
    }
    if (x < cols) {
      // The last one to three pixels through a padded group; only they are stored.
      alignas(16) BYTE dt[16] = {}, st[16] = {};
      const size_t n = size_t(cols - x) * 4;
      std::memcpy(dt, d + ptrdiff_t(x) * 4, n);
      std::memcpy(st, s + ptrdiff_t(x) * 4, n);
      _mm_store_si128(reinterpret_cast<__m128i*>(dt),
                      BlendFour(_mm_load_si128(reinterpret_cast<const __m128i*>(dt)),
                                _mm_load_si128(reinterpret_cast<const __m128i*>(st)), ov));
      std::memcpy(d + ptrdiff_t(x) * 4, dt, n);
    }
    b.dstRow += b.dstPitch;
    b.srcRow += b.srcPitch;
  }
  return true;
}

#else

bool BlendRowsX8R8G8B8FromA8R8G8B8(CPixelBlender&, int, int, int32_t) { return false; }

#endif

}  // namespace pixel_blend
