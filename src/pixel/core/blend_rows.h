// Row kernels of the blend cursor: X8R8G8B8, R5G6B5 and R8G8B8 destinations
// with A8R8G8B8, X8R8G8B8, R5G6B5 and R8G8B8 sources, in all five modes
// (plain, keyed, source plane, destination plane, both planes), and A8R8G8B8
// destinations with the same sources in the first three, four or eight
// pixels at a time.
//
// A kernel gives exactly what the pair's per-pixel operation gives in that
// mode, pixel for pixel and plane byte for plane byte (the same branches, the
// same multiply-table products). Each product a x b / 255 (truncated) is
// computed as ((a x b + 1) x 257) >> 16, which equals the table entry for
// every pair of bytes, so a 16-bit multiply-high reproduces the table
// exactly. The shares of the plane blends and of an A8R8G8B8 destination,
// ws = x x 255 / n and wd = (n - x) x 255 / n (0 <= x <= n, 1 <= n <= 255),
// come from one single-precision quotient q of x x 255 by n: ws truncates q
// and wd truncates 255 - q (the two shares' exact sum is 255). q is
// correctly rounded, within 2^-17 of x x 255 / n, 255 - q within 2^-16 of
// (n - x) x 255 / n, and a quotient by n that is not an integer lies at
// least 1/255 from every integer, so both truncations are the integer
// quotients (an integer quotient is exact in either form). At opacity 255 R5G6B5 onto
// R5G6B5 and R8G8B8 onto R8G8B8 copy, plain, or keyed all but the pixels
// whose value is the key (what the operators store for those pairs).
//
// The kernels run at PixelSimdLevel() (simd_level.h, read on every call):
// AVX2 eight pixels at a time, SSE2 four; without SSE2 in GetCpuFeatures()
// (a test's override) the per-pixel operators run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "pixel/core/pixel_format.h"

// One area for a row kernel: `rows` rows of `cols` pixels from the row
// starts, each advanced by its own pitch; srcPlane only in the modes that
// read the source plane (2 and 4), dstPlane only in those that blend into
// the destination plane (3 and 4); key is BlitParams::colorKey in the keyed
// mode.
struct BlendRowsJob {
  BYTE* dst;
  const BYTE* src;
  const BYTE* srcPlane;
  ptrdiff_t dstPitch;
  ptrdiff_t srcPitch;
  ptrdiff_t srcPlanePitch;
  int32_t rows;
  int32_t cols;
  uint32_t opacity;  // low byte counts
  uint32_t key;
  BYTE* dstPlane = nullptr;
  ptrdiff_t dstPlanePitch = 0;
};

// The destinations and sources that have row kernels.
template <class D>
inline constexpr bool kIsBlendRowsDestination = std::is_same_v<D, FmtX8R8G8B8> || std::is_same_v<D, FmtR5G6B5> ||
                                                std::is_same_v<D, FmtR8G8B8> || std::is_same_v<D, FmtA8R8G8B8>;
template <class S>
inline constexpr bool kIsBlendRowsSource = std::is_same_v<S, FmtA8R8G8B8> || std::is_same_v<S, FmtX8R8G8B8> ||
                                           std::is_same_v<S, FmtR5G6B5> || std::is_same_v<S, FmtR8G8B8>;

// True for the (destination, source, mode) cells that have a row kernel
// (modes as CPixelBlender's: 0 plain, 1 keyed, 2 source plane, 3 destination
// plane, 4 both planes; A8R8G8B8 destinations in the first three).
template <class D, class S, int Mode>
inline constexpr bool kHasBlendRows = kIsBlendRowsDestination<D> && kIsBlendRowsSource<S> && Mode >= 0 &&
                                      Mode <= (D::kHasAlpha ? 2 : 4);

// Blends the job's area with the cell's kernel and returns true, or returns
// false (nothing touched) when the processor features leave the kernels off.
template <class D, class S, int Mode>
bool BlendRows(const BlendRowsJob& job);

// The row kernels' switch: true when PixelSimdLevel() is not kNone.
bool BlendRowsEnabled();
