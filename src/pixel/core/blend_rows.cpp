/*
 * Blends the rows of a job four pixels at a time with SSE2 or eight at a time with AVX2, choosing
 * the width on each call from PixelSimdLevel(). Sse2 and Avx2 wrap the intrinsics under the same
 * names; the kernel text is included once per struct with V naming it, so an operation added or
 * changed in one struct needs its counterpart in the other. BlendRows then hands the job to the
 * Rows of the matching namespace. A false result means that no kernel ran and the rows are still
 * to be blended. The instantiations at the end fix which format and mode combinations can be
 * linked.
 */
#include "pixel/core/blend_rows.h"

#include <cstring>

#include "pixel/core/color_key.h"
#include "pixel/core/pixel.h"
#include "pixel/core/pixel_blender.h"
#include "pixel/core/simd_level.h"

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
// Switches on the vector half of the file. Without it the stub BlendRows further down is compiled
// instead, with the same signature and the same instantiations.
#define PIXEL_BLEND_ROWS_SIMD 1
#endif

// Asks only for the run-time level. Whether a given job was really blended is told by the result
// of BlendRows.
bool BlendRowsEnabled() { return PixelSimdLevel() != PixelSimd::kNone; }

#ifdef PIXEL_BLEND_ROWS_SIMD

namespace {

// The kernels' helpers are forced inline: left to itself the compiler calls
// the larger ones (the channel mix, a group's blend) per group, passing the
// vectors through memory and reloading every constant.
#define BLEND_ROWS_INLINE inline __attribute__((always_inline))

// Four pixels in an SSE2 register.
struct Sse2 {
  using Vec = __m128i;
  static constexpr int kPixels = 4;
  static Vec Zero() { return _mm_setzero_si128(); }
  static Vec Set16(int v) { return _mm_set1_epi16(short(v)); }
  static Vec Set32(int v) { return _mm_set1_epi32(v); }
  static Vec Add16(Vec a, Vec b) { return _mm_add_epi16(a, b); }
  static Vec Sub16(Vec a, Vec b) { return _mm_sub_epi16(a, b); }
  static Vec Mullo16(Vec a, Vec b) { return _mm_mullo_epi16(a, b); }
  // High half of the unsigned product: 0xFF00 x 0x0100 gives 0x00FF. A signed multiply would read
  // 0xFF00 as -256 and give 0xFFFF.
  static Vec Mulhi16(Vec a, Vec b) { return _mm_mulhi_epu16(a, b); }
  static Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
  static Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
  // The first operand is the inverted one: (~a) & b.
  static Vec AndNot(Vec a, Vec b) { return _mm_andnot_si128(a, b); }
  // Works bit by bit, while the Avx2 form looks at the top bit of each mask byte. The two agree
  // only when every mask byte is 0x00 or 0xFF, as the compares produce.
  static Vec Select(Vec mask, Vec a, Vec b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
  static Vec Slli32(Vec a, int n) { return _mm_slli_epi32(a, n); }
  static Vec Srli32(Vec a, int n) { return _mm_srli_epi32(a, n); }
  static Vec Slli16(Vec a, int n) { return _mm_slli_epi16(a, n); }
  static Vec Srli16(Vec a, int n) { return _mm_srli_epi16(a, n); }
  static Vec CmpEq32(Vec a, Vec b) { return _mm_cmpeq_epi32(a, b); }
  static Vec CmpEq16(Vec a, Vec b) { return _mm_cmpeq_epi16(a, b); }
  static bool AllSet(Vec m) { return _mm_movemask_epi8(m) == 0xFFFF; }
  static Vec Load32(const BYTE* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store32(BYTE* p, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  // Four 16-bit values <-> 32-bit lanes (values of at most 0xFFFF).
  static Vec Load16(const BYTE* p) {
    // Reads 8 bytes only; interleaving with zero puts each value in the low half of its lane.
    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
  }
  static void Store16(BYTE* p, Vec v) {
    // SSE2 only has the signed 32-to-16 pack, which would clamp 0xF800 (63488) to 0x7FFF. After
    // the two shifts the lane holds -2048, which packs to the bit pattern 0xF800 unchanged.
    const __m128i s = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);  // sign-extended for the signed pack
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(s, s));
  }
  // Four bytes into 32-bit lanes, and back (values of at most 255).
  static Vec LoadBytes32(const BYTE* p) {
    // Going through a 4-byte integer with memcpy reads exactly four bytes and asks for no
    // alignment of p.
    int32_t b;
    std::memcpy(&b, p, 4);
    const __m128i z = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(b), z), z);
  }
  static void StoreBytes32(BYTE* p, Vec v) {
    // Both packs saturate, so lanes of at most 255 pass unchanged, while a larger lane would be
    // clamped rather than cut to its low byte.
    const __m128i s = _mm_packs_epi32(v, v);
    const int32_t b = _mm_cvtsi128_si32(_mm_packus_epi16(s, s));
    std::memcpy(p, &b, 4);
  }
  // Four 3-byte pixels <-> 32-bit lanes with byte 3 zero (SSE2 has no byte shuffle).
  static Vec Load24(const BYTE* p) {
    alignas(16) uint32_t t[4];
    // Touches exactly the 12 bytes of the four pixels, so the last group of a row does not read
    // past its end.
    for (int i = 0; i < 4; ++i) t[i] = uint32_t(p[3 * i]) | uint32_t(p[3 * i + 1]) << 8 | uint32_t(p[3 * i + 2]) << 16;
    return _mm_load_si128(reinterpret_cast<const __m128i*>(t));
  }
  static void Store24(BYTE* p, Vec v) {
    alignas(16) uint32_t t[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(t), v);
    for (int i = 0; i < 4; ++i) {
      // Byte 3 of each lane is dropped, so whatever a blend leaves there never reaches the
      // destination.
      p[3 * i] = BYTE(t[i]);
      p[3 * i + 1] = BYTE(t[i] >> 8);
      p[3 * i + 2] = BYTE(t[i] >> 16);
    }
  }
  // Saturates at zero, which gives max(0, a - b) without a compare: 3 - 5 is 0, not 65534.
  static Vec SubsU16(Vec a, Vec b) { return _mm_subs_epu16(a, b); }
  static Vec Max16(Vec a, Vec b) { return _mm_max_epi16(a, b); }  // values below 2^15
  // The shares of a blend of weight x over n (0 <= x <= n, 1 <= n <= 255):
  // ws = x x 255 / n and wd = (n - x) x 255 / n, both truncated (blend_rows.h).
  static void Shares(Vec x, Vec n, Vec& ws, Vec& wd) {
    // The product is at most 255 x 255 = 65025, so it fits the low 16 bits of the lane, the high
    // half stays 0 and the conversion to float is exact. A lane with n = 0 would compute 0 / 0 and
    // convert to 0x80000000, so its shares must not be used.
    const __m128 q = _mm_div_ps(_mm_cvtepi32_ps(_mm_mullo_epi16(x, _mm_set1_epi32(255))), _mm_cvtepi32_ps(n));
    ws = _mm_cvttps_epi32(q);
    // Each share is truncated on its own, so they need not add up to 255: x = 1, n = 2 gives q =
    // 127.5 and 127 for both. With x = n they are 255 and 0.
    wd = _mm_cvttps_epi32(_mm_sub_ps(_mm_set1_ps(255.0f), q));
  }
  // Runs of 2 x kPixels 3-byte pixels copied when none shows the key: the
  // key's bytes repeated along the run, each vector at its own phase.
  struct Key24 {
    __m128i p0, p1;
  };
  static Key24 KeyPattern24(uint32_t key) {
    alignas(16) BYTE b[32];
    // The key's low byte comes first and its top byte is ignored. Key 0x112233 yields 33 22 11 33
    // and so on; as 16 is not a multiple of 3, p1 starts with 22, the second byte of a pixel.
    for (int i = 0; i < 32; ++i) b[i] = BYTE(key >> (8 * (i % 3)));
    return {_mm_load_si128(reinterpret_cast<const __m128i*>(b)), _mm_load_si128(reinterpret_cast<const __m128i*>(b + 16))};
  }
  // Copies the 24 bytes at s to d (both read before either is written) and
  // returns true, or returns false (nothing written) when a pixel is the key.
  static bool CopyKeyFree24(BYTE* d, const BYTE* s, const Key24& k) {
    // Both loads come before the stores, so the tested bytes are the ones copied even when d and s
    // overlap within the run.
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i v1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 16));
    // Bit i of m says that byte i equals the key's byte at that place. The 8-byte load leaves the
    // upper half of v1 zero, which would match a zero key byte, so those bits are masked off.
    const uint32_t m = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v0, k.p0))) |
                       (uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v1, k.p1))) & 0xFF) << 16;
    // The shifts leave bit i set when bytes i to i + 2 match; the mask keeps bits 0, 3, up to 21,
    // the first bytes of the eight pixels. A match on bytes 1 to 3 straddles two pixels and is
    // rightly ignored.
    if (m & (m >> 1) & (m >> 2) & 0x249249u) return false;  // all three bytes of a pixel match
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v0);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), v1);
    return true;
  }
};

namespace sse2 {
using V = Sse2;
#define BLEND_ROWS_TARGET
#include "pixel/core/blend_rows_kernel.inc"
#undef BLEND_ROWS_TARGET
}  // namespace sse2

// The AVX2 bodies carry the instruction set function by function (GCC and
// clang both honour the attribute); they run only where PixelSimdLevel()
// found AVX2.
#define BLEND_ROWS_TARGET __attribute__((target("avx2")))

// Eight pixels in an AVX2 register (the byte shuffles work within each
// 128-bit half, as Load24 and Store24 arrange).
struct Avx2 {
  using Vec = __m256i;
  static constexpr int kPixels = 8;
  BLEND_ROWS_TARGET static Vec Zero() { return _mm256_setzero_si256(); }
  BLEND_ROWS_TARGET static Vec Set16(int v) { return _mm256_set1_epi16(short(v)); }
  BLEND_ROWS_TARGET static Vec Set32(int v) { return _mm256_set1_epi32(v); }
  BLEND_ROWS_TARGET static Vec Add16(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
  BLEND_ROWS_TARGET static Vec Sub16(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
  BLEND_ROWS_TARGET static Vec Mullo16(Vec a, Vec b) { return _mm256_mullo_epi16(a, b); }
  BLEND_ROWS_TARGET static Vec Mulhi16(Vec a, Vec b) { return _mm256_mulhi_epu16(a, b); }
  BLEND_ROWS_TARGET static Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
  BLEND_ROWS_TARGET static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
  BLEND_ROWS_TARGET static Vec AndNot(Vec a, Vec b) { return _mm256_andnot_si256(a, b); }
  // The intrinsic takes its third operand as the mask and picks the second where it is set, hence
  // the swapped a and b.
  BLEND_ROWS_TARGET static Vec Select(Vec mask, Vec a, Vec b) { return _mm256_blendv_epi8(b, a, mask); }
  BLEND_ROWS_TARGET static Vec Slli32(Vec a, int n) { return _mm256_slli_epi32(a, n); }
  BLEND_ROWS_TARGET static Vec Srli32(Vec a, int n) { return _mm256_srli_epi32(a, n); }
  BLEND_ROWS_TARGET static Vec Slli16(Vec a, int n) { return _mm256_slli_epi16(a, n); }
  BLEND_ROWS_TARGET static Vec Srli16(Vec a, int n) { return _mm256_srli_epi16(a, n); }
  BLEND_ROWS_TARGET static Vec CmpEq32(Vec a, Vec b) { return _mm256_cmpeq_epi32(a, b); }
  BLEND_ROWS_TARGET static Vec CmpEq16(Vec a, Vec b) { return _mm256_cmpeq_epi16(a, b); }
  // All 32 mask bits set read as -1 in the signed int that the intrinsic returns.
  BLEND_ROWS_TARGET static bool AllSet(Vec m) { return _mm256_movemask_epi8(m) == -1; }
  BLEND_ROWS_TARGET static Vec Load32(const BYTE* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  BLEND_ROWS_TARGET static void Store32(BYTE* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  BLEND_ROWS_TARGET static Vec Load16(const BYTE* p) {
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  BLEND_ROWS_TARGET static void Store16(BYTE* p, Vec v) {
    const __m256i s = _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16);
    // The halves are packed as two 128-bit operands because the 256-bit pack works within each
    // half and would leave the pixels out of order.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm_packs_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1)));
  }
  BLEND_ROWS_TARGET static Vec LoadBytes32(const BYTE* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  }
  BLEND_ROWS_TARGET static void StoreBytes32(BYTE* p, Vec v) {
    // Packs the two halves in pixel order, as in Store16; the final store writes just 8 bytes.
    const __m128i s = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(s, s));
  }
  // Eight 3-byte pixels (24 bytes, none read beyond) <-> 32-bit lanes with byte 3 zero.
  BLEND_ROWS_TARGET static Vec Load24(const BYTE* p) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));        // bytes 0-15
    const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));   // bytes 16-23
    const __m128i mid = _mm_alignr_epi8(hi, lo, 12);                                // bytes 12-23
    const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), mid, 1);
    // Index -128 writes a zero byte. Both halves use the same pattern, since lo begins at pixel 0
    // and mid at pixel 4, each with its four pixels in the first 12 bytes.
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128, 0, 1, 2,
                                            -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
    return _mm256_shuffle_epi8(v, spread);
  }
  BLEND_ROWS_TARGET static void Store24(BYTE* p, Vec v) {
    // Closes up the pixels of each half into its first 12 bytes and clears the last 4, which the
    // OR below relies on.
    const __m256i gather = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128, 0, 1, 2,
                                            4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128);
    const __m256i c = _mm256_shuffle_epi8(v, gather);
    const __m128i lo = _mm256_castsi256_si128(c), hi = _mm256_extracti128_si256(c, 1);
    // The first 16 bytes are the 12 of the low half followed by the first 4 of the high half; the
    // remaining 8 go out in the next store, 24 in all.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(lo, _mm_slli_si128(hi, 12)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm_srli_si128(hi, 4));
  }
  BLEND_ROWS_TARGET static Vec SubsU16(Vec a, Vec b) { return _mm256_subs_epu16(a, b); }
  BLEND_ROWS_TARGET static Vec Max16(Vec a, Vec b) { return _mm256_max_epi16(a, b); }
  BLEND_ROWS_TARGET static void Shares(Vec x, Vec n, Vec& ws, Vec& wd) {
    // Uses the same single-precision steps as Sse2's Shares, lane by lane, so both widths truncate
    // alike. A change to one has to be made in the other.
    const __m256 q =
        _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_mullo_epi16(x, _mm256_set1_epi32(255))), _mm256_cvtepi32_ps(n));
    ws = _mm256_cvttps_epi32(q);
    wd = _mm256_cvttps_epi32(_mm256_sub_ps(_mm256_set1_ps(255.0f), q));
  }
  // As Sse2's: 48 bytes, 16 pixels.
  struct Key24 {
    __m256i p0;
    __m128i p1;
  };
  BLEND_ROWS_TARGET static Key24 KeyPattern24(uint32_t key) {
    alignas(32) BYTE b[48];
    // The run splits at byte 32, and 32 leaves 2 over 3, so p1 starts with the third byte of the
    // key.
    for (int i = 0; i < 48; ++i) b[i] = BYTE(key >> (8 * (i % 3)));
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(b)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(b + 32))};
  }
  BLEND_ROWS_TARGET static bool CopyKeyFree24(BYTE* d, const BYTE* s, const Key24& k) {
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    // The cast to uint32_t comes first because the mask is a signed int: with byte 31 matching it
    // is negative, and widening it directly would set all the upper 32 bits.
    const uint64_t m = uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v0, k.p0)))) |
                       uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v1, k.p1))) & 0xFFFF) << 32;
    // Same test as in Sse2, with bits 0, 3, up to 45 for the 16 pixels.
    if (m & (m >> 1) & (m >> 2) & 0x249249249249ull) return false;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), v1);
    return true;
  }
};

namespace avx2 {
using V = Avx2;
#include "pixel/core/blend_rows_kernel.inc"
}  // namespace avx2

#undef BLEND_ROWS_TARGET
#undef BLEND_ROWS_INLINE

}  // namespace

// Runs the whole job at the level found on this call and returns true, or returns false with the
// job untouched.
template <class D, class S, int Mode>
bool BlendRows(const BlendRowsJob& job) {
  // Stops the build for a combination that kHasBlendRows does not list, so the constant and the
  // instantiations below have to be extended together.
  static_assert(kHasBlendRows<D, S, Mode>);
  switch (PixelSimdLevel()) {
    case PixelSimd::kNone: return false;
    case PixelSimd::kSse2: sse2::Rows<D, S, Mode>(job); return true;
    case PixelSimd::kAvx2: avx2::Rows<D, S, Mode>(job); return true;
  }
  return false;
}

#else

// Never looks at the job, so the caller's other path does all the blending in such a build.
template <class D, class S, int Mode>
bool BlendRows(const BlendRowsJob&) {
  return false;
}

#endif

// The template's body is visible in this source file only, so other files can link just the
// combinations named here. Fmt is pasted onto both arguments: R5G6B5 becomes FmtR5G6B5.
#define PIXEL_BLEND_ROWS_INSTANTIATE_(D, S)                                                     \
  template bool BlendRows<Fmt##D, Fmt##S, CPixelBlender::kModePlain>(const BlendRowsJob&);      \
  template bool BlendRows<Fmt##D, Fmt##S, CPixelBlender::kModeColorKey>(const BlendRowsJob&);   \
  template bool BlendRows<Fmt##D, Fmt##S, CPixelBlender::kModeSrcPlane>(const BlendRowsJob&);   \
  template bool BlendRows<Fmt##D, Fmt##S, CPixelBlender::kModeDstPlane>(const BlendRowsJob&);   \
  template bool BlendRows<Fmt##D, Fmt##S, CPixelBlender::kModeBothPlanes>(const BlendRowsJob&);
#define PIXEL_BLEND_ROWS_SOURCES_(D)               \
  PIXEL_BLEND_ROWS_INSTANTIATE_(D, A8R8G8B8)       \
  PIXEL_BLEND_ROWS_INSTANTIATE_(D, X8R8G8B8)       \
  PIXEL_BLEND_ROWS_INSTANTIATE_(D, R5G6B5)         \
  PIXEL_BLEND_ROWS_INSTANTIATE_(D, R8G8B8)
// Three destinations by four sources by five modes make 60 functions. The A8R8G8B8 destination
// adds 12, as it gets only the three modes without a destination plane.
PIXEL_BLEND_ROWS_SOURCES_(X8R8G8B8)
PIXEL_BLEND_ROWS_SOURCES_(R5G6B5)
PIXEL_BLEND_ROWS_SOURCES_(R8G8B8)
#undef PIXEL_BLEND_ROWS_SOURCES_
#define PIXEL_BLEND_ROWS_TO_A8_(S)                                                                 \
  template bool BlendRows<FmtA8R8G8B8, Fmt##S, CPixelBlender::kModePlain>(const BlendRowsJob&);    \
  template bool BlendRows<FmtA8R8G8B8, Fmt##S, CPixelBlender::kModeColorKey>(const BlendRowsJob&); \
  template bool BlendRows<FmtA8R8G8B8, Fmt##S, CPixelBlender::kModeSrcPlane>(const BlendRowsJob&);
PIXEL_BLEND_ROWS_TO_A8_(A8R8G8B8)
PIXEL_BLEND_ROWS_TO_A8_(X8R8G8B8)
PIXEL_BLEND_ROWS_TO_A8_(R5G6B5)
PIXEL_BLEND_ROWS_TO_A8_(R8G8B8)
#undef PIXEL_BLEND_ROWS_TO_A8_
#undef PIXEL_BLEND_ROWS_INSTANTIATE_
