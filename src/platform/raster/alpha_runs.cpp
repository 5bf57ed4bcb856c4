/*
 * Scans a 32-bit texture once, folding each block's texels with OR and AND so that one test of
 * each top byte shows alpha 0 or 255 throughout. The results go into two bit arrays of the same
 * layout, while the same pass grows the box. Build clears first, so a rejected view leaves no old
 * results.
 */
#include "platform/raster/alpha_runs.h"

#include <algorithm>
#include <cstring>

namespace raster {

void AlphaRuns::Clear() {
  m_width = m_height = m_words = 0;
  m_box[0] = m_box[1] = 0;
  m_box[2] = m_box[3] = -1;
  m_clear.clear();
  m_solid.clear();
}

void AlphaRuns::Build(const TextureView& view) {
  Clear();
  if (view.format != 21 || !view.bits || view.width <= 0 || view.height <= 0) return;
  m_width = view.width;
  m_height = view.height;
  // Both divisions round up: a width of 520 gives 65 blocks and so 2 words a row.
  const int blocks = (view.width + kBlock - 1) / kBlock;
  m_words = (blocks + 63) / 64;
  m_clear.assign((size_t)m_words * (size_t)view.height, 0);
  m_solid.assign((size_t)m_words * (size_t)view.height, 0);
  // Left starts beyond every column and right stays -1, so the box remains inverted unless a
  // visible texel is found.
  m_box[0] = view.width;
  m_box[1] = view.height;
  for (int y = 0; y < view.height; ++y) {
    const uint8_t* row = view.bits + (size_t)y * (size_t)view.pitch;
    uint64_t* clear = m_clear.data() + (size_t)y * (size_t)m_words;
    uint64_t* solid = m_solid.data() + (size_t)y * (size_t)m_words;
    for (int b = 0; b < blocks; ++b) {
      const int x0 = b * kBlock, x1 = x0 + kBlock < view.width ? x0 + kBlock : view.width;
      uint32_t any = 0, all = 0xFFFFFFFFu;
      for (int x = x0; x < x1; ++x) {
        uint32_t v;
        std::memcpy(&v, row + (size_t)x * 4, 4);
        any |= v;
        all &= v;
      }
      if ((any >> 24) == 0) {
        clear[b >> 6] |= 1ull << (b & 63);
      } else {
        // Its texels are looked at only when the block reaches past the box.
        if (x0 < m_box[0] || x1 - 1 > m_box[2])
          for (int x = x0; x < x1; ++x)
            if (row[(size_t)x * 4 + 3] != 0) {
              m_box[0] = std::min(m_box[0], x);
              m_box[2] = std::max(m_box[2], x);
            }
        m_box[1] = std::min(m_box[1], y);
        m_box[3] = std::max(m_box[3], y);
      }
      if ((all >> 24) == 255) solid[b >> 6] |= 1ull << (b & 63);
    }
  }
}

}  // namespace raster
