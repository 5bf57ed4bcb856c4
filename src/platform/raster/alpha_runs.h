// A summary of where a 32-bit texture's alpha is 0 or 255 throughout: for
// every row, which blocks of kBlock texels are wholly transparent and which
// wholly opaque; and the box of the texels whose alpha is not 0. A draw
// whose texels are all opaque replaces the pixels it covers, so the draw
// queue leaves them out of a clear queued before it; a blended row whose
// texels all lie outside the box leaves the target as it is, so it is not
// drawn.
//
// The summary holds no reference to the texels: its owner (the device's
// surface) builds it from the bytes as they are and drops it whenever they
// may change (a lock, a copy into the surface, a draw or clear into it).
// Queries are conservative: false means "not known", never "not so". A built
// summary is read-only, so any number of threads may query it at once.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/raster/span.h"

namespace raster {

class AlphaRuns {
 public:
  static constexpr int kBlock = 8;

  // Summarises the texels of an A8R8G8B8 view; any other format (or no
  // texels) leaves the summary empty.
  void Build(const TextureView& view);
  void Clear();
  bool Empty() const { return m_words == 0; }

  // Whether every texel x .. x + n - 1 of row y has alpha 0 (Transparent) or
  // 255 (Opaque). Arguments outside the summarised texture answer false.
  bool Transparent(int x, int y, int n) const { return Inside(x, y, n) && AllSet(TransparentRow(y), x, n); }
  bool Opaque(int x, int y, int n) const { return Inside(x, y, n) && AllSet(OpaqueRow(y), x, n); }

  // The same for callers that test many runs of a row: the row's blocks (y
  // inside the texture), tested with AllSet for texels x .. x + n - 1 inside it.
  const uint64_t* TransparentRow(int y) const { return m_clear.data() + (size_t)y * (size_t)m_words; }
  const uint64_t* OpaqueRow(int y) const { return m_solid.data() + (size_t)y * (size_t)m_words; }
  static bool AllSet(const uint64_t* row, int x, int n) {
    const int b0 = x / kBlock, b1 = (x + n - 1) / kBlock;
    for (int w = b0 >> 6; w <= b1 >> 6; ++w) {
      uint64_t need = ~0ull;
      if (w == b0 >> 6) need &= ~0ull << (b0 & 63);
      if (w == b1 >> 6) need &= ~0ull >> (63 - (b1 & 63));
      if ((row[w] & need) != need) return false;
    }
    return true;
  }
  bool Inside(int x, int y, int n) const { return n > 0 && x >= 0 && y >= 0 && y < m_height && x <= m_width - n; }

  // The columns x0 .. x1 and rows y0 .. y1 holding every texel whose alpha
  // is not 0; false when there is none (or the summary is empty).
  bool VisibleBox(int& x0, int& y0, int& x1, int& y1) const {
    x0 = m_box[0], y0 = m_box[1], x1 = m_box[2], y1 = m_box[3];
    return x0 <= x1;
  }

 private:

  int m_width = 0, m_height = 0;
  int m_box[4] = {0, 0, -1, -1};
  int m_words = 0;  // 64-bit words a row, one bit a block
  std::vector<uint64_t> m_clear, m_solid;
};

}  // namespace raster
