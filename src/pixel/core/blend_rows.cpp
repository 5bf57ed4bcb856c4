#include "pixel/core/blend_rows.h"

#include <cstring>

#include "foundation/cpu_info.h"
#include "pixel/core/color_key.h"
#include "pixel/core/pixel.h"
#include "pixel/core/pixel_blender.h"

#if defined(__x86_64__) || defined(__SSE2__)
#include <emmintrin.h>
#define PIXEL_BLEND_ROWS_SSE2 1
#endif

bool BlendRowsEnabled() { return (GetCpuFeatures() & CPU_FEATURE_SSE2) != 0; }

#ifdef PIXEL_BLEND_ROWS_SSE2

namespace {

template <class D>
constexpr bool kToX8 = std::is_same_v<D, FmtX8R8G8B8>;
template <class S>
constexpr bool kFromA8 = std::is_same_v<S, FmtA8R8G8B8>;

// a x b / 255 truncated, lane by lane, from the 16-bit products x = a x b
// (at most 65025): ((x + 1) x 257) >> 16 is the multiply table's entry.
inline __m128i Div255(__m128i x) { return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_set1_epi16(257)); }

// AlphaMul(255 - w, d) + AlphaMul(w, s) for eight 16-bit channels.
inline __m128i Mix(__m128i d, __m128i s, __m128i w) {
  const __m128i wd = _mm_sub_epi16(_mm_set1_epi16(255), w);
  return _mm_add_epi16(Div255(_mm_mullo_epi16(d, wd)), Div255(_mm_mullo_epi16(s, w)));
}

inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// R5G6B5 values in 32-bit lanes <-> wide values (alpha 255, zero low bits).
inline __m128i Widen565(__m128i v) {
  const __m128i r = _mm_slli_epi32(_mm_and_si128(v, _mm_set1_epi32(0xF800)), 8);
  const __m128i g = _mm_slli_epi32(_mm_and_si128(v, _mm_set1_epi32(0x07E0)), 5);
  const __m128i b = _mm_slli_epi32(_mm_and_si128(v, _mm_set1_epi32(0x001F)), 3);
  return _mm_or_si128(_mm_or_si128(r, g), _mm_or_si128(b, _mm_set1_epi32(int(0xFF000000u))));
}
inline __m128i Narrow565(__m128i w) {
  const __m128i r = _mm_and_si128(_mm_srli_epi32(w, 8), _mm_set1_epi32(0xF800));
  const __m128i g = _mm_and_si128(_mm_srli_epi32(w, 5), _mm_set1_epi32(0x07E0));
  const __m128i b = _mm_and_si128(_mm_srli_epi32(w, 3), _mm_set1_epi32(0x001F));
  return _mm_or_si128(_mm_or_si128(r, g), b);
}

struct KeyTest {
  __m128i mask, key;
};

// Four pixels: dv the destination (X8R8G8B8 values, or R5G6B5 values in
// 32-bit lanes), sv the source values, o each pixel's opacity (0..255 in
// 32-bit lanes). Returns the destination values in the same form.
template <class D, class S, int Mode>
inline __m128i BlendFour(__m128i dv, __m128i sv, __m128i o, const KeyTest& kt) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaByte = _mm_set1_epi32(int(0xFF000000u));
  const __m128i dw = kToX8<D> ? _mm_or_si128(dv, alphaByte) : Widen565(dv);
  const __m128i sw = kFromA8<S> ? sv : _mm_or_si128(sv, alphaByte);
  // The pixel's weight AlphaMul(o, source alpha); o itself without alpha.
  const __m128i a = kFromA8<S> ? Div255(_mm_mullo_epi16(_mm_srli_epi32(sv, 24), o)) : o;
  // Kept whole: weight 0, a source equal to the destination, a keyed match.
  __m128i keep = _mm_or_si128(_mm_cmpeq_epi32(a, zero), _mm_cmpeq_epi32(dw, sw));
  if constexpr (Mode == CPixelBlender::kModeColorKey)
    keep = _mm_or_si128(keep, _mm_cmpeq_epi32(_mm_and_si128(sw, kt.mask), kt.key));
  if (_mm_movemask_epi8(keep) == 0xFFFF) return dv;
  const __m128i full = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
  const __m128i a16 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
  const __m128i lo = Mix(_mm_unpacklo_epi8(dw, zero), _mm_unpacklo_epi8(sw, zero), _mm_unpacklo_epi32(a16, a16));
  const __m128i hi = Mix(_mm_unpackhi_epi8(dw, zero), _mm_unpackhi_epi8(sw, zero), _mm_unpackhi_epi32(a16, a16));
  const __m128i mixed = _mm_packus_epi16(lo, hi);
  __m128i drawn;
  if constexpr (kToX8<D>) {
    // The mix keeps the destination's X byte; a full-weight store writes it
    // 0, except that an X8R8G8B8 source is copied whole.
    const __m128i stored = kFromA8<S> ? _mm_andnot_si128(alphaByte, sv) : sv;
    drawn = Select(full, stored, _mm_or_si128(_mm_andnot_si128(alphaByte, mixed), _mm_and_si128(dv, alphaByte)));
  } else {
    drawn = Narrow565(Select(full, sw, mixed));
  }
  return Select(keep, dv, drawn);
}

// Each pixel's opacity for four pixels from x.
template <int Mode>
inline __m128i OpacityOf(const BYTE* plane, __m128i opacity) {
  if constexpr (Mode == CPixelBlender::kModeSrcPlane) {
    int32_t bytes;
    std::memcpy(&bytes, plane, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i p = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
    return Div255(_mm_mullo_epi16(p, opacity));
  } else {
    (void)plane;
    return opacity;
  }
}

template <class D>
inline __m128i LoadDst(const BYTE* p) {
  if constexpr (kToX8<D>)
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  else
    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}
template <class D>
inline void StoreDst(BYTE* p, __m128i v) {
  if constexpr (kToX8<D>) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  } else {
    // Values of at most 0xFFFF: sign-extend their low halves for the signed pack.
    const __m128i s = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(s, s));
  }
}

template <class D, class S, int Mode>
void Rows(const BlendRowsJob& j) {
  using Op = typename PixelOperatorSource<D, S>::Type;
  const uint32_t o = j.opacity & 0xFF;
  if (o == 0) return;  // every path leaves every pixel at opacity 0
  const CColourKeyTest<D, Op> test(j.key);
  const KeyTest kt{_mm_set1_epi32(int(test.kMask)), _mm_set1_epi32(int(test.m_Key))};
  const __m128i ov = _mm_set1_epi32(int(o));
  constexpr int kDB = D::kBytes;
  BYTE* d = j.dst;
  const BYTE* s = j.src;
  const BYTE* pl = j.srcPlane;
  for (int32_t y = 0; y < j.rows; ++y) {
    int32_t x = 0;
    for (; x + 4 <= j.cols; x += 4) {
      const __m128i dv = LoadDst<D>(d + ptrdiff_t(x) * kDB);
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + ptrdiff_t(x) * 4));
      const __m128i r = BlendFour<D, S, Mode>(dv, sv, OpacityOf<Mode>(pl + x, ov), kt);
      StoreDst<D>(d + ptrdiff_t(x) * kDB, r);
    }
    if (x < j.cols) {
      // The last one to three pixels through a padded group; only they are stored.
      alignas(16) BYTE dt[16] = {}, st[16] = {}, pt[4] = {};
      const size_t n = size_t(j.cols - x);
      std::memcpy(dt, d + ptrdiff_t(x) * kDB, n * kDB);
      std::memcpy(st, s + ptrdiff_t(x) * 4, n * 4);
      if constexpr (Mode == CPixelBlender::kModeSrcPlane) std::memcpy(pt, pl + x, n);
      StoreDst<D>(dt, BlendFour<D, S, Mode>(LoadDst<D>(dt), _mm_load_si128(reinterpret_cast<const __m128i*>(st)),
                                            OpacityOf<Mode>(pt, ov), kt));
      std::memcpy(d + ptrdiff_t(x) * kDB, dt, n * kDB);
    }
    d += j.dstPitch;
    s += j.srcPitch;
    if constexpr (Mode == CPixelBlender::kModeSrcPlane) pl += j.srcPlanePitch;
  }
}

}  // namespace

template <class D, class S, int Mode>
bool BlendRows(const BlendRowsJob& job) {
  static_assert(kHasBlendRows<D, S, Mode>);
  if (!BlendRowsEnabled()) return false;
  Rows<D, S, Mode>(job);
  return true;
}

#else

template <class D, class S, int Mode>
bool BlendRows(const BlendRowsJob&) {
  return false;
}

#endif

#define PIXEL_BLEND_ROWS_INSTANTIATE_(D, S)                                           \
  template bool BlendRows<Fmt##D, Fmt##S, CPixelBlender::kModePlain>(const BlendRowsJob&);    \
  template bool BlendRows<Fmt##D, Fmt##S, CPixelBlender::kModeColorKey>(const BlendRowsJob&); \
  template bool BlendRows<Fmt##D, Fmt##S, CPixelBlender::kModeSrcPlane>(const BlendRowsJob&);
PIXEL_BLEND_ROWS_INSTANTIATE_(X8R8G8B8, A8R8G8B8)
PIXEL_BLEND_ROWS_INSTANTIATE_(X8R8G8B8, X8R8G8B8)
PIXEL_BLEND_ROWS_INSTANTIATE_(R5G6B5, A8R8G8B8)
PIXEL_BLEND_ROWS_INSTANTIATE_(R5G6B5, X8R8G8B8)
#undef PIXEL_BLEND_ROWS_INSTANTIATE_
