// Texel indices as the samplers find them: the floor of a texel-space
// coordinate and the texture's address mode over a row of indices. Shared by
// the span sampler and the kernels that reproduce its picks, so every path
// takes the same texels.
#pragma once

#include <algorithm>
#include <cstdint>

namespace raster {

constexpr uint32_t kAddressWrap = 1;   // sampler address mode: wrap (else clamp)
constexpr uint32_t kFilterLinear = 2;  // sampler filter: bilinear (else point)

// floor(x) by truncation, one less for a negative fraction (branch-free, so
// span loops stay vectorised). An offset of 32768 before truncating would
// round the sum to 1/256 and give the next texel just below an edge.
inline __attribute__((always_inline)) int FloorToInt(float x) {
  const int i = (int)x;
  return i - (x < (float)i);
}

// Applies the address mode to count texel indices.
inline __attribute__((always_inline)) void AddressSpan(int* idx, int count, int size, uint32_t mode) {
  if (mode == kAddressWrap) {
    if ((size & (size - 1)) == 0) {
      const int mask = size - 1;
      for (int i = 0; i < count; ++i) idx[i] &= mask;
    } else {
      for (int i = 0; i < count; ++i) {
        int m = idx[i] % size;
        idx[i] = m < 0 ? m + size : m;
      }
    }
  } else {
    const int hi = size - 1;
    for (int i = 0; i < count; ++i) idx[i] = std::min(std::max(idx[i], 0), hi);
  }
}

}  // namespace raster
