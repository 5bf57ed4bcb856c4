#include "platform/d3dx/tap_sum.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <immintrin.h>

#include "platform/d3d8/shader_tokens.h"

// The 32-byte vectors below never cross a call boundary (every helper is
// inlined), so the ABI note about passing them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace shader {
namespace {

bool Plain(const Operand& op) {
  return op.modifier == D3DSPSM_NONE && op.swizzle[0] == 0 && op.swizzle[1] == 1 && op.swizzle[2] == 2 &&
         op.swizzle[3] == 3;
}

bool IsR0(const Operand& op) { return op.type == D3DSPR_TEMP && op.number == 0 && !op.constant; }

inline float ClampTo(float x, float lo, float hi) {
  x = x < lo ? lo : x;
  return x > hi ? hi : x;
}

}  // namespace

// The same float, bit for bit (-0 and 0 apart, a NaN equal to itself).
inline bool SameBits(float a, float b) {
  uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// The same texels: the same memory read with the same layout.
inline bool SameTexels(const raster::TextureView& a, const raster::TextureView& b) {
  return a.bits == b.bits && a.pitch == b.pitch && a.width == b.width && a.height == b.height &&
         a.format == b.format;
}

bool MatchTapSum(const CShaderProgram& program, TapSum* taps) {
  *taps = TapSum();
  if (!program.IsPixelShader() || program.Minor() >= 4) return false;
  const std::vector<Instruction>& code = program.Instructions();
  unsigned loaded = 0;
  size_t k = 0;
  for (; k < code.size() && code[k].opcode == D3DSIO_TEX; ++k) {
    const Operand& d = code[k].dst;
    if (d.type != D3DSPR_TEXTURE || d.mask != 0xF || d.saturate || code[k].coissue) return false;
    loaded |= 1u << d.number;
  }
  const size_t arithmetic = code.size() - k;
  if (arithmetic < 1 || arithmetic > 4) return false;
  for (size_t i = 0; k < code.size(); ++k, ++i) {
    const Instruction& in = code[k];
    const bool first = i == 0;
    if (in.opcode != (first ? D3DSIO_MUL : D3DSIO_MAD) || in.coissue) return false;
    if (!IsR0(in.dst) || in.dst.mask != 0xF || in.dst.saturate) return false;
    const Operand& t = in.src[0];
    const Operand& c = in.src[1];
    if (t.type != D3DSPR_TEXTURE || !Plain(t) || !(loaded & (1u << t.number))) return false;
    if (!c.constant || !Plain(c)) return false;
    if (!first && (!IsR0(in.src[2]) || !Plain(in.src[2]))) return false;
    taps->stage[i] = t.number;
    taps->constant[i] = c.index;
  }
  taps->count = int(arithmetic);
  return true;
}

namespace {

typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));
typedef uint32_t U8 __attribute__((vector_size(32)));
typedef uint16_t H8 __attribute__((vector_size(16)));

inline __attribute__((always_inline)) F8 Clamp(F8 x, float lo, float hi) {
  const F8 l = lo - F8{}, h = hi - F8{};
  x = x < l ? l : x;
  return x > h ? h : x;
}

// Texel indices of eight coordinates along an axis of size texels.
inline __attribute__((always_inline)) I8 IndexLanes(F8 x, int size, bool bounded, uint32_t mode) {
  x = x * float(size);
  if (!bounded) x = Clamp(x, -32000.0f, 32000.0f);
  // Floor, as the sampler takes it: truncation, one less below a negative
  // fraction (a lane's true comparison is -1).
  const I8 t = __builtin_convertvector(x, I8);
  I8 k = t + (x < __builtin_convertvector(t, F8));
  if (mode == 1 && (size & (size - 1)) == 0) {
    k &= size - 1;
  } else if (mode != 1) {
    const I8 zero = I8{}, top = (size - 1) - I8{};
    k = k < zero ? zero : k;
    k = k > top ? top : k;
  }
  return k;
}

// Wraps indices along an axis whose size is not a power of two.
inline void WrapIndices(int n, int size, uint32_t mode, int* idx) {
  if (mode != 1 || (size & (size - 1)) == 0) return;
  for (int i = 0; i < n; ++i) {
    const int m = idx[i] % size;
    idx[i] = m < 0 ? m + size : m;
  }
}

// One coordinate of a tap over the span: a row, or the plane base + step * i.
struct Coord {
  const float* row;
  float base, step;
};

// The texel indices of one coordinate along one axis: a single index when the
// coordinate is the same at every pixel (a plane of step 0, whose every
// element is base + step * 0), else one per pixel.
struct AxisIndices {
  Coord coord;
  int size;
  uint32_t mode;
  bool bounded;
  bool single;
  int value;
  const int* idx;

  bool SameInput(const AxisIndices& o) const {
    if (size != o.size || bounded != o.bounded || mode != o.mode) return false;
    if (coord.row != nullptr || o.coord.row != nullptr) return coord.row == o.coord.row;
    return SameBits(coord.base, o.coord.base) && SameBits(coord.step, o.coord.step);
  }

  // Computes the indices of n (n <= kSpanWidth) pixels into store (the lanes
  // up to the next multiple of 8 are computed and ignored).
  inline __attribute__((always_inline)) void Compute(int n, int* store) {
    if (coord.row == nullptr && coord.step == 0.0f) {
      const I8 k = IndexLanes((coord.base + coord.step * 0.0f) - F8{}, size, bounded, mode);
      single = true;
      value = k[0];
      WrapIndices(1, size, mode, &value);
      return;
    }
    single = false;
    idx = store;
    // Locals: the stores below may alias the members.
    const int size = this->size;
    const uint32_t mode = this->mode;
    const bool bounded = this->bounded;
    const Coord coord = this->coord;
    for (int i = 0; i < n; i += 8) {
      F8 x;
      if (coord.row != nullptr) {
        std::memcpy(&x, coord.row + i, sizeof x);
      } else {
        const F8 lane = F8{0, 1, 2, 3, 4, 5, 6, 7} + float(i);
        x = coord.base + coord.step * lane;
      }
      const I8 k = IndexLanes(x, size, bounded, mode);
      std::memcpy(store + i, &k, sizeof k);
    }
    // The lanes past n too: the sums over texel planes read them.
    WrapIndices((n + 7) & ~7, size, mode, store);
  }

  // The indices of every pixel (spread into store when single).
  const int* All(int n, int* store) const {
    if (!single) return idx;
    for (int i = 0; i < n; ++i) store[i] = value;
    return store;
  }
};

// True when ix[i] = ix[0] + i for i in 0 .. n (the lanes past n left out).
inline __attribute__((always_inline)) bool IsRun(const int* ix, int n) {
  // Most spans of a pass along the rows fail the first test.
  if (n <= 0 || ix[n - 1] - ix[0] != n - 1) return false;
  I8 diff = I8{};
  for (int i = 0; i < n; i += 8) {
    const I8 lane = I8{0, 1, 2, 3, 4, 5, 6, 7} + i;
    I8 k;
    std::memcpy(&k, ix + i, sizeof k);
    diff |= ((k - lane) ^ ix[0]) & (lane < n);
  }
  int any = 0;
  for (int c = 0; c < 8; ++c) any |= diff[c];
  return any == 0;
}

// Texels (ix[i], iy[i]) of a 32-bit texture for i in 0 .. n, eight at a
// time: eight lanes of one row whose texels lie within eight of the first (a
// pass along the rows, its taps squeezed towards the picture's edges) are one
// load and a permutation, any other eight one gather. Returns the number of
// lanes done (a multiple of eight); alpha is or-ed into each.
__attribute__((noinline, target("avx2"))) int ReadTexelsAvx2(const raster::TextureView& t, const int* ix,
                                                             const int* iy, int n, uint32_t alpha, uint32_t* texel) {
  const __m256i alphaBits = _mm256_set1_epi32(int(alpha));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    I8 x, y;
    std::memcpy(&x, ix + i, sizeof x);
    std::memcpy(&y, iy + i, sizeof y);
    const I8 rel = x - x[0];
    const I8 sameRow = y == y[0];
    const I8 near = (I8)((U8)rel < 8u);
    __m256i got;
    if (x[0] + 8 <= t.width && _mm256_movemask_ps((__m256)(sameRow & near)) == 0xFF) {
      const uint8_t* row = t.bits + size_t(y[0]) * size_t(t.pitch) + size_t(x[0]) * 4;
      got = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)), (__m256i)rel);
    } else {
      // Offsets in texels from the first: row y, column x.
      const I8 offset = y * (t.pitch / 4) + x;
      got = _mm256_i32gather_epi32(reinterpret_cast<const int*>(t.bits), (__m256i)offset, 4);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(texel + i), _mm256_or_si256(got, alphaBits));
  }
  return i;
}

// The same for texels (ix[i], y) of one row.
__attribute__((noinline, target("avx2"))) int ReadRowTexelsAvx2(const raster::TextureView& t, const int* ix, int y,
                                                                int n, uint32_t alpha, uint32_t* texel) {
  const __m256i alphaBits = _mm256_set1_epi32(int(alpha));
  const uint8_t* row = t.bits + size_t(y) * size_t(t.pitch);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    I8 x;
    std::memcpy(&x, ix + i, sizeof x);
    const I8 rel = x - x[0];
    __m256i got;
    if (x[0] + 8 <= t.width && _mm256_movemask_ps((__m256)(I8)((U8)rel < 8u)) == 0xFF) {
      got = _mm256_permutevar8x32_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + size_t(x[0]) * 4)), (__m256i)rel);
    } else {
      got = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), (__m256i)x, 4);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(texel + i), _mm256_or_si256(got, alphaBits));
  }
  return i;
}

// Point-sampled 32-bit textures are read here with the sampler's own rule
// (texel floor of u * width by the same float steps, then the address mode);
// every other case goes through SampleSpan.
bool Direct(const raster::Sampler& s) {
  const raster::TextureView& t = s.view;
  return s.filter != 2 && (t.format == 21 || t.format == 22) && t.bits != nullptr && t.width > 0 && t.height > 0 &&
         (s.addressU == 1 || s.addressU == 3) && (s.addressV == 1 || s.addressV == 3);
}

// Lanes of n (n <= kSpanWidth) pixels of one texel tap, packed A8R8G8B8,
// read directly (Direct) at the indices u and v.
template <bool Avx2>
inline __attribute__((always_inline)) void ReadTap(const raster::TextureView& t, const AxisIndices& u,
                                                   const AxisIndices& v, int n, uint32_t* texel) {
  const uint32_t alpha = t.format == 22 ? 0xFF000000u : 0u;
  alignas(32) int spread[raster::kSpanWidth];
  if (v.single) {
    const uint8_t* row = t.bits + size_t(v.value) * size_t(t.pitch);
    if (u.single) {
      uint32_t value;
      std::memcpy(&value, row + size_t(u.value) * 4, 4);
      for (int i = 0; i < n; ++i) texel[i] = value | alpha;
      return;
    }
    // A run of consecutive texels (a pass across the rows reads whole rows)
    // is a copy.
    const int* ix = u.idx;
    if (IsRun(ix, n)) {
      std::memcpy(texel, row + size_t(ix[0]) * 4, size_t(n) * 4);
      if (alpha != 0)
        for (int i = 0; i < n; ++i) texel[i] |= alpha;
      return;
    }
    int i = 0;
    if constexpr (Avx2) i = ReadRowTexelsAvx2(t, ix, v.value, n, alpha, texel);
    for (; i < n; ++i) {
      uint32_t value;
      std::memcpy(&value, row + size_t(ix[i]) * 4, 4);
      texel[i] = value | alpha;
    }
    return;
  }
  const int* ix = u.All(n, spread);
  const int* iy = v.idx;
  int i = 0;
  if constexpr (Avx2) i = ReadTexelsAvx2(t, ix, iy, n, alpha, texel);
  for (; i < n; ++i) {
    uint32_t value;
    std::memcpy(&value, t.bits + size_t(iy[i]) * size_t(t.pitch) + size_t(ix[i]) * 4, 4);
    texel[i] = value | alpha;
  }
}

// A tap read through SampleSpan, packed A8R8G8B8.
void SampleTap(const raster::Sampler& s, const Coord& u, const Coord& v, int n, uint32_t* texel) {
  alignas(32) float rows[2][raster::kSpanWidth] = {};
  const float* ur = u.row;
  const float* vr = v.row;
  if (ur == nullptr) {
    SpreadPlane(u.base, u.step, n, rows[0]);
    ur = rows[0];
  }
  if (vr == nullptr) {
    SpreadPlane(v.base, v.step, n, rows[1]);
    vr = rows[1];
  }
  raster::SpanColor c;
  raster::SampleSpan(s, ur, vr, n, c);
  for (int i = 0; i < n; ++i)
    texel[i] = uint32_t(c.c[raster::kA][i]) << 24 | uint32_t(c.c[raster::kR][i]) << 16 |
               uint32_t(c.c[raster::kG][i]) << 8 | c.c[raster::kB][i];
}

// Bounded: every weight is in [0, 1] and the weights of each channel sum to
// less than 0.999, so no partial sum leaves [0, 1) and the clamps change
// nothing.
template <bool Bounded, int Count>
inline __attribute__((always_inline)) void SumTaps(const float (*weight)[4],
                                                   const uint32_t (*texel)[raster::kSpanWidth + 16], int n,
                                                   raster::SpanColor& out) {
  constexpr int kLanes = 8;
  const float scale = 1.0f / 255.0f;
  for (int x = 0; x < n; x += kLanes) {
    U8 t[Count];
#pragma GCC unroll 4
    for (int k = 0; k < Count; ++k) std::memcpy(&t[k], texel[k] + x, sizeof t[k]);
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) {
      const int shift = c == raster::kA ? 24 : c == raster::kR ? 16 : c == raster::kG ? 8 : 0;
      F8 acc = F8{};
#pragma GCC unroll 4
      for (int k = 0; k < Count; ++k) {
        const F8 value = __builtin_convertvector(I8((t[k] >> shift) & 255u), F8) * scale;
        const F8 product = value * weight[k][c];
        acc = k == 0 ? product : product + acc;
        if (!Bounded) acc = Clamp(acc, -1.0f, 1.0f);
      }
      if (!Bounded) acc = Clamp(acc, 0.0f, 1.0f);
      const I8 q = __builtin_convertvector(acc * 255.0f + 0.5f, I8);
      const H8 h = __builtin_convertvector(q, H8);
      std::memcpy(out.c[c] + x, &h, sizeof h);
    }
  }
}

template <bool Bounded>
inline __attribute__((always_inline)) void SumTaps(const TapSum& taps, const float (*weight)[4],
                                                   const uint32_t (*texel)[raster::kSpanWidth + 16], int n,
                                                   raster::SpanColor& out) {
  switch (taps.count) {
    case 1: SumTaps<Bounded, 1>(weight, texel, n, out); break;
    case 2: SumTaps<Bounded, 2>(weight, texel, n, out); break;
    case 3: SumTaps<Bounded, 3>(weight, texel, n, out); break;
    default: SumTaps<Bounded, 4>(weight, texel, n, out); break;
  }
}

// Texels x .. of a row as TexelPlanes::Row gives them, eight at a time;
// returns the texels done.
__attribute__((noinline, target("avx2"))) int ConvertRowAvx2(const uint8_t* src, int width, uint32_t alpha,
                                                             int stride, float* row) {
  const float scale = 1.0f / 255.0f;
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    U8 t;
    std::memcpy(&t, src + size_t(x) * 4, sizeof t);
    t |= alpha;
    const F8 r = __builtin_convertvector((I8)((t >> 16) & 255u), F8) * scale;
    const F8 g = __builtin_convertvector((I8)((t >> 8) & 255u), F8) * scale;
    const F8 b = __builtin_convertvector((I8)(t & 255u), F8) * scale;
    const F8 a = __builtin_convertvector((I8)(t >> 24), F8) * scale;
    std::memcpy(row + raster::kR * stride + x, &r, sizeof r);
    std::memcpy(row + raster::kG * stride + x, &g, sizeof g);
    std::memcpy(row + raster::kB * stride + x, &b, sizeof b);
    std::memcpy(row + raster::kA * stride + x, &a, sizeof a);
  }
  return x;
}

// The texels of a 32-bit texture as the sums read them (each channel as
// float(texel) / 255 in float, alpha 255 where the format has none), one
// float row per channel, converted a row at a time when a tap first reads it
// and kept for the rest of the flush: each texel is read again by every tap
// of every pass of a blur, as a load in place of a conversion. Each thread
// keeps the planes of one texture; rows never read take no memory.
class TexelPlanes {
 public:
  // The planes of t for this flush (flush != 0), converting nothing yet.
  static TexelPlanes& Of(const raster::TextureView& t, uint64_t flush) {
    static thread_local TexelPlanes planes;
    if (!planes.Holds(t, flush)) planes.Reset(t, flush);
    return planes;
  }
  int Stride() const { return m_stride; }
  // Row y: channel c (raster::kR ..) at Row(y) + c * Stride(), Stride()
  // floats each (0 past the texture's width).
  const float* Row(int y) {
    const float* ready = m_rows[size_t(y)];
    return ready != nullptr ? ready : Convert(y);
  }

 private:
  // Converts row y (on its first read) and keeps it.
  __attribute__((noinline)) const float* Convert(int y) {
    float* row = m_values.get() + size_t(y) * 4 * size_t(m_stride);
    const uint8_t* src = m_view.bits + size_t(y) * size_t(m_view.pitch);
    const uint32_t alpha = m_view.format == 22 ? 0xFF000000u : 0u;
    const float scale = 1.0f / 255.0f;
    for (int x = ConvertRowAvx2(src, m_view.width, alpha, m_stride, row); x < m_view.width; ++x) {
      uint32_t t;
      std::memcpy(&t, src + size_t(x) * 4, 4);
      t |= alpha;
      row[raster::kR * m_stride + x] = float(int((t >> 16) & 255u)) * scale;
      row[raster::kG * m_stride + x] = float(int((t >> 8) & 255u)) * scale;
      row[raster::kB * m_stride + x] = float(int(t & 255u)) * scale;
      row[raster::kA * m_stride + x] = float(int(t >> 24)) * scale;
    }
    for (int c = 0; c < 4; ++c)
      for (int x = m_view.width; x < m_stride; ++x) row[c * m_stride + x] = 0.0f;
    m_rows[size_t(y)] = row;
    return row;
  }

  bool Holds(const raster::TextureView& t, uint64_t flush) const {
    return flush == m_flush && SameTexels(t, m_view);
  }
  void Reset(const raster::TextureView& t, uint64_t flush) {
    m_flush = flush;
    m_view = t;
    // Sixteen floats more than the width: the rows of a power-of-two
    // texture would otherwise lie a multiple of 4 KiB apart, and the rows a
    // pass along the columns reads would all fall into the same sets of the
    // caches.
    m_stride = ((t.width + 7) & ~7) + 16;
    const size_t need = size_t(m_stride) * 4 * size_t(t.height);
    if (need > m_capacity) {
      m_values.reset(new float[need]);
      m_capacity = need;
    }
    m_rows.assign(size_t(t.height), nullptr);
  }

  uint64_t m_flush = 0;
  raster::TextureView m_view;
  int m_stride = 0;
  std::unique_ptr<float[]> m_values;
  size_t m_capacity = 0;
  std::vector<const float*> m_rows;  // each row once converted, else null
};

// The columns a tap reads over a span, per eight lanes: the first (x0), and
// how the eight are read: kRun consecutive columns, kNear columns within
// eight of the first (rel, a load and a permutation), kGather any others
// (idx), kOne one column for every pixel.
struct Columns {
  enum Kind : uint8_t { kRun, kNear, kGather, kOne };
  alignas(32) int rel[raster::kSpanWidth];
  const int* idx;
  int x0[raster::kSpanWidth / 8];
  Kind kind[raster::kSpanWidth / 8];
  // The kind of every eight, when it is the same (kRun, kOne), else kNear
  // (the eights read as kNear, a run by the permutation that keeps it), or
  // kGather when the eights are not sorted yet: each is then told from idx
  // where it is read (a tap's own columns, read once).
  Kind all;
  // Every eight is kRun or kNear: read as rel from x0 (rel is set).
  bool near;

  void One(int column, int n) {
    for (int g = 0; g * 8 < n; ++g) {
      kind[g] = kOne;
      x0[g] = column;
    }
    all = kOne;
    near = false;
  }
};

// Columns of the indices idx[0 .. n) (and the lanes up to the next multiple of
// eight) over rows of stride floats.
__attribute__((noinline, target("avx2"))) void ClassifyAvx2(const int* idx, int n, int stride, Columns& c) {
  const I8 iota = I8{0, 1, 2, 3, 4, 5, 6, 7};
  c.idx = idx;
  for (int g = 0; g * 8 < n; ++g) {
    I8 ix;
    std::memcpy(&ix, idx + g * 8, sizeof ix);
    const I8 rel = ix - ix[0];
    std::memcpy(c.rel + g * 8, &rel, sizeof rel);
    c.x0[g] = ix[0];
    if (_mm256_movemask_ps((__m256)(I8)((U8)rel < 8u)) == 0xFF && ix[0] + 8 <= stride)
      c.kind[g] = _mm256_movemask_ps((__m256)(rel == iota)) == 0xFF ? Columns::kRun : Columns::kNear;
    else
      c.kind[g] = Columns::kGather;
  }
  c.all = Columns::kRun;
  c.near = true;
  for (int g = 0; g * 8 < n; ++g) {
    if (c.kind[g] != Columns::kRun) c.all = Columns::kNear;
    if (c.kind[g] == Columns::kGather) c.near = false;
  }
}

// One tap over texel planes: the row it reads and its columns.
struct PlaneTap {
  const float* row;
  const Columns* columns;
};

// SumTaps over texel planes, the same arithmetic in the same order.
template <bool Bounded, int Count, bool Add>
__attribute__((noinline, target("avx2"))) void SumPlaneTapsAvx2(const float (*weight)[4], const PlaneTap* tap,
                                                                int stride, int n, raster::SpanColor& out) {
  // Two eights a round: their results are packed and added as sixteen
  // (lanes past n are left as they come).
  for (int pair = 0; pair * 16 < n; ++pair) {
    I8 q[2][4];
#pragma GCC unroll 2
   for (int h = 0; h < 2; ++h) {
    const int x = pair * 16 + h * 8, g = pair * 2 + h;
    if (h == 1 && x >= n) {
      for (int c = 0; c < 4; ++c) q[1][c] = I8{};
      break;
    }
    F8 acc[4];
    // Tap k's channel c is VALUE; each of its ways to read spells out the
    // four channels, so the vectors stay in registers.
#define SUM_TAP(VALUE)                                                  \
  for (int c = 0; c < 4; ++c) {                                         \
    const F8 product = (VALUE) * weight[k][c];                          \
    acc[c] = k == 0 ? product : product + acc[c];                       \
    if (!Bounded) {                                                     \
      acc[c] = acc[c] < -1.0f ? -1.0f - F8{} : acc[c];                  \
      acc[c] = acc[c] > 1.0f ? 1.0f - F8{} : acc[c];                    \
    }                                                                   \
  }
#pragma GCC unroll 4
    for (int k = 0; k < Count; ++k) {
      const Columns& col = *tap[k].columns;
      const float* at = tap[k].row + col.x0[g];
      if (col.all == Columns::kRun) {
#pragma GCC unroll 4
        SUM_TAP((F8)_mm256_loadu_ps(at + c * stride))
      } else if (col.all == Columns::kOne) {
#pragma GCC unroll 4
        SUM_TAP(at[c * stride] - F8{})
      } else if (col.all == Columns::kGather) {
        I8 ix;
        std::memcpy(&ix, col.idx + x, sizeof ix);
        const I8 rel = ix - ix[0];
        const float* from = tap[k].row + ix[0];
        if (_mm256_movemask_ps((__m256)(I8)((U8)rel < 8u)) == 0xFF && ix[0] + 8 <= stride) {
#pragma GCC unroll 4
          SUM_TAP((F8)_mm256_permutevar8x32_ps(_mm256_loadu_ps(from + c * stride), (__m256i)rel))
        } else {
#pragma GCC unroll 4
          SUM_TAP((F8)_mm256_i32gather_ps(tap[k].row + c * stride, (__m256i)ix, 4))
        }
      } else if (col.kind[g] != Columns::kGather) {
        const __m256i rel = _mm256_load_si256(reinterpret_cast<const __m256i*>(col.rel + x));
#pragma GCC unroll 4
        SUM_TAP((F8)_mm256_permutevar8x32_ps(_mm256_loadu_ps(at + c * stride), rel))
      } else {
        const __m256i ix = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(col.idx + x));
#pragma GCC unroll 4
        SUM_TAP((F8)_mm256_i32gather_ps(tap[k].row + c * stride, ix, 4))
      }
    }
#undef SUM_TAP
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) {
      F8 a = acc[c];
      if (!Bounded) {
        a = a < 0.0f ? F8{} : a;
        a = a > 1.0f ? 1.0f - F8{} : a;
      }
      q[h][c] = __builtin_convertvector(a * 255.0f + 0.5f, I8);
    }
   }
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) {
      // 0 .. 255 each: the saturation of the pack changes nothing.
      __m256i sixteen = _mm256_permute4x64_epi64(_mm256_packus_epi32((__m256i)q[0][c], (__m256i)q[1][c]), 0xD8);
      uint16_t* to = out.c[c] + pair * 16;
      if (Add) sixteen = _mm256_adds_epu16(sixteen, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), sixteen);
    }
  }
}

// Spans summed a channel at a time (SumChannelsAvx2): each span's taps (their
// rows and columns), its length and its sum.
struct ChannelSpans {
  int count = 0;
  PlaneTap tap[raster::kMaxBlockSpans][4];
  int n[raster::kMaxBlockSpans];
  raster::SpanColor* out[raster::kMaxBlockSpans];
  // Every tap of a span reads its first tap's columns (a pass along the
  // columns).
  bool shared = false;
};

// SumPlaneTapsAvx2<true, Count, Add> a channel at a time over spans, for taps
// whose columns are runs (Runs) or runs and near eights (every tap's near):
// the same products and sums in the same order, the channel's weights held
// in registers and no choice of how to read made per tap and eight.
// One channel of one span of SumChannelsAvx2 over groups eights (Groups, when
// not 0, is groups known here).
template <int Count, bool Add, bool Runs, bool Shared, int Groups>
__attribute__((always_inline, target("avx2"))) inline void SumChannelSpan(const F8* w, const float* const* row,
                                                                          const Columns* const* col, int groups,
                                                                          uint16_t* to) {
  if (Groups > 0) groups = Groups;
  for (int g = 0; g < groups; g += 2) {
    I8 q[2] = {};
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
      if (h == 1 && g + 1 >= groups) break;
      F8 acc;
      const ptrdiff_t x0 = col[0]->x0[g + h];
      __m256i rel = {};
      if (Shared && !Runs) rel = _mm256_load_si256(reinterpret_cast<const __m256i*>(col[0]->rel + (g + h) * 8));
#pragma GCC unroll 4
      for (int k = 0; k < Count; ++k) {
        const float* at = row[k] + (Shared ? x0 : col[k]->x0[g + h]);
        F8 value;
        if (Runs)
          value = (F8)_mm256_loadu_ps(at);
        else
          value = (F8)_mm256_permutevar8x32_ps(
              _mm256_loadu_ps(at),
              Shared ? rel : _mm256_load_si256(reinterpret_cast<const __m256i*>(col[k]->rel + (g + h) * 8)));
        const F8 product = value * w[k];
        acc = k == 0 ? product : product + acc;
      }
      q[h] = __builtin_convertvector(acc * 255.0f + 0.5f, I8);
    }
    __m256i sixteen = _mm256_permute4x64_epi64(_mm256_packus_epi32((__m256i)q[0], (__m256i)q[1]), 0xD8);
    if (Add) sixteen = _mm256_adds_epu16(sixteen, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + g * 8)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + g * 8), sixteen);
  }
}

template <int Count, bool Add, bool Runs, bool Shared>
__attribute__((noinline, target("avx2"))) void SumChannelsAvx2(const float (*weight)[4], const ChannelSpans& spans,
                                                               int stride) {
  for (int c = 0; c < 4; ++c) {
    F8 w[Count];
#pragma GCC unroll 4
    for (int k = 0; k < Count; ++k) w[k] = weight[k][c] - F8{};
    for (int s = 0; s < spans.count; ++s) {
      const float* row[Count];
      const Columns* col[Count];
#pragma GCC unroll 4
      for (int k = 0; k < Count; ++k) {
        row[k] = spans.tap[s][k].row + c * stride;
        col[k] = spans.tap[s][k].columns;
      }
      uint16_t* to = spans.out[s]->c[c];
      const int groups = (spans.n[s] + 7) / 8;
      // Whole spans, the most, with the eights' count known.
      if (groups == raster::kSpanWidth / 8)
        SumChannelSpan<Count, Add, Runs, Shared, raster::kSpanWidth / 8>(w, row, col, groups, to);
      else
        SumChannelSpan<Count, Add, Runs, Shared, 0>(w, row, col, groups, to);
    }
  }
}

template <bool Add, bool Runs>
void SumChannels(int count, const float (*weight)[4], const ChannelSpans& spans, int stride) {
  if (spans.shared) {
    switch (count) {
      case 1: SumChannelsAvx2<1, Add, Runs, true>(weight, spans, stride); break;
      case 2: SumChannelsAvx2<2, Add, Runs, true>(weight, spans, stride); break;
      case 3: SumChannelsAvx2<3, Add, Runs, true>(weight, spans, stride); break;
      default: SumChannelsAvx2<4, Add, Runs, true>(weight, spans, stride); break;
    }
    return;
  }
  switch (count) {
    case 1: SumChannelsAvx2<1, Add, Runs, false>(weight, spans, stride); break;
    case 2: SumChannelsAvx2<2, Add, Runs, false>(weight, spans, stride); break;
    case 3: SumChannelsAvx2<3, Add, Runs, false>(weight, spans, stride); break;
    default: SumChannelsAvx2<4, Add, Runs, false>(weight, spans, stride); break;
  }
}

// A block's draws summed together over spans on which every tap of every
// draw reads one run of columns, each tap from its own row (a pass along the
// columns): at most kMaxWholeDraws draws of at most four taps, each tap
// weighing its four channels alike, a draw's missing taps weighing 0 (adding
// +0 to a sum of products that are not negative leaves it as it was).
constexpr int kMaxWholeDraws = 128;
struct WholeDraws {
  int draws = 0;
  F8 weight[kMaxWholeDraws][4];
  int spans = 0;
  const float* row[kMaxWholeDraws][raster::kMaxBlockSpans][4];  // each tap's row on each span
  const Columns* columns[raster::kMaxBlockSpans];
  int n[raster::kMaxBlockSpans];
  raster::SpanColor* out[raster::kMaxBlockSpans];
};

// Each draw's sum of each eight, rounded as SumChannelsAvx2 rounds it, is at
// most 255 (its weights are bounded), so the draws' sums are added in 16
// bits without overflow and saturated once into the span's: the same as
// adding each draw's in turn, saturating, since none is negative. A draw at
// a time over the spans: neighbouring rows of the target read mostly the
// same rows, which then stay in the cache.
template <bool Add>
__attribute__((noinline, target("avx2"))) void SumWholeDrawsAvx2(const WholeDraws& all, int stride) {
  // Two channels' sums a vector for each eight, 16 bits a lane (at most
  // 128 * 255): [0] red and green, [1] blue and alpha, as
  // _mm256_packus_epi32 interleaves them.
  __m256i pairs[raster::kMaxBlockSpans][raster::kSpanWidth / 8][2] = {};
  for (int d = 0; d < all.draws; ++d) {
    F8 w[4];
    for (int k = 0; k < 4; ++k) w[k] = all.weight[d][k];
    for (int s = 0; s < all.spans; ++s) {
      const float* const* row = all.row[d][s];
      const int* x0 = all.columns[s]->x0;
      const int eights = (all.n[s] + 7) / 8;
      for (int g = 0; g < eights; ++g) {
        F8 acc[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
          const float* at = row[k] + x0[g];
#pragma GCC unroll 4
          for (int c = 0; c < 4; ++c) {
            const F8 product = (F8)_mm256_loadu_ps(at + c * stride) * w[k];
            acc[c] = k == 0 ? product : product + acc[c];
          }
        }
        I8 q[4];
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c) q[c] = __builtin_convertvector(acc[c] * 255.0f + 0.5f, I8);
        pairs[s][g][0] = _mm256_add_epi16(pairs[s][g][0], _mm256_packus_epi32((__m256i)q[0], (__m256i)q[1]));
        pairs[s][g][1] = _mm256_add_epi16(pairs[s][g][1], _mm256_packus_epi32((__m256i)q[2], (__m256i)q[3]));
      }
    }
  }
  for (int s = 0; s < all.spans; ++s)
    for (int g = 0; g * 8 < all.n[s]; ++g)
#pragma GCC unroll 2
      for (int h = 0; h < 2; ++h) {
        // Each channel's eight in a half.
        const __m256i two = _mm256_permute4x64_epi64(pairs[s][g][h], 0xD8);
#pragma GCC unroll 2
        for (int i = 0; i < 2; ++i) {
          __m128i eight = i == 0 ? _mm256_castsi256_si128(two) : _mm256_extracti128_si256(two, 1);
          __m128i* to = reinterpret_cast<__m128i*>(all.out[s]->c[h * 2 + i] + g * 8);
          if (Add) eight = _mm_adds_epu16(eight, _mm_load_si128(to));
          _mm_store_si128(to, eight);
        }
      }
}

// A tap over texel planes whose columns are a plane, each pixel's
// floor((base + step * i) * size) as PlaneIndices gives it.
struct ScaledTap {
  float base, step;
  int size;
};

// Spans of a block whose taps read alike scaled columns (the same planes
// over the same number of pixels): each span's row of each tap, and its sum.
struct ScaledSpans {
  int count = 0;
  const float* row[raster::kMaxBlockSpans][4];
  raster::SpanColor* out[raster::kMaxBlockSpans];
  // Every tap of every span reads the span's first tap's row (a pass along
  // the rows): the channels' rows are then the only addresses per span, and
  // only row[s][0] is set.
  bool oneRow = true;
};

// A plane's columns over n pixels (and the lanes up to the next multiple of
// eight) are scaled when they all lie in [0, size - 9] (ScaledInside) and
// step by less than one texel a pixel, so closely that every eight lie
// within eight of their first (ScaledStep): then no clamp, wrap or negative
// floor changes them, and each eight is one load and a permutation. The
// columns rise with i (each rounding is monotonic); over seven pixels they
// rise by 7 * step * size, give or take the three roundings of
// x = (base + step * i) * size, each within |x| / 2^24 < size / 2^24.
inline bool ScaledStep(float step, int size) {
  return step > 0.0f && 7.0 * double(step) * double(size) + (double(size) + 1.0) / 1048576.0 < 7.0;
}
inline bool ScaledInside(float base, float step, int size, int n) {
  const float last = float(((n + 7) & ~7) - 1);
  const float x0 = (base + step * 0.0f) * float(size), x1 = (base + step * last) * float(size);
  return x0 >= 0.0f && x1 < float(size - 8);
}

// SumPlaneTapsAvx2<true, Count, Add> for taps whose columns are scaled
// planes (ScaledStep, ScaledInside), over spans that read them alike: each
// eight's columns are computed once for all the spans, with the same
// arithmetic as PlaneIndices, and read from each span's rows.
template <int Count, bool Add, bool OneRow>
__attribute__((noinline, target("avx2"))) void SumScaledTapsAvx2(const float (*weight)[4], const ScaledTap* tap,
                                                                 const ScaledSpans& spans, int stride, int n) {
  const int eights = (n + 7) / 8;
  alignas(32) int rel[raster::kSpanWidth / 8][Count][8];
  ptrdiff_t first[raster::kSpanWidth / 8][Count];
  for (int g = 0; g < eights; ++g) {
    const F8 lane = F8{0, 1, 2, 3, 4, 5, 6, 7} + float(g * 8);
#pragma GCC unroll 4
    for (int k = 0; k < Count; ++k) {
      const F8 u = (tap[k].base + tap[k].step * lane) * float(tap[k].size);
      const I8 ix = __builtin_convertvector(u, I8);
      first[g][k] = ix[0];
      const I8 r = ix - ix[0];
      std::memcpy(rel[g][k], &r, sizeof r);
    }
  }
  // Held here: the stores below could alias the callers' weights.
  F8 w[Count][4];
  for (int k = 0; k < Count; ++k)
    for (int c = 0; c < 4; ++c) w[k][c] = weight[k][c] - F8{};
  for (int s = 0; s < spans.count; ++s) {
    const float* row[Count] = {};
    if (!OneRow)
      for (int k = 0; k < Count; ++k) row[k] = spans.row[s][k];
    const float* channel[4];
    for (int c = 0; c < 4; ++c) channel[c] = spans.row[s][0] + c * stride;
    raster::SpanColor& out = *spans.out[s];
    for (int pair = 0; pair * 2 < eights; ++pair) {
      I8 q[2][4];
#pragma GCC unroll 2
      for (int h = 0; h < 2; ++h) {
        const int g = pair * 2 + h;
        if (g == eights) {
          for (int c = 0; c < 4; ++c) q[1][c] = I8{};
          break;
        }
        F8 acc[4];
#pragma GCC unroll 4
        for (int k = 0; k < Count; ++k) {
          const ptrdiff_t at = first[g][k];
          const __m256i r = _mm256_load_si256(reinterpret_cast<const __m256i*>(rel[g][k]));
#pragma GCC unroll 4
          for (int c = 0; c < 4; ++c) {
            const float* from = OneRow ? channel[c] + at : row[k] + at + c * stride;
            const F8 product = (F8)_mm256_permutevar8x32_ps(_mm256_loadu_ps(from), r) * w[k][c];
            acc[c] = k == 0 ? product : product + acc[c];
          }
        }
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c) q[h][c] = __builtin_convertvector(acc[c] * 255.0f + 0.5f, I8);
      }
#pragma GCC unroll 4
      for (int c = 0; c < 4; ++c) {
        __m256i sixteen = _mm256_permute4x64_epi64(_mm256_packus_epi32((__m256i)q[0][c], (__m256i)q[1][c]), 0xD8);
        uint16_t* to = out.c[c] + pair * 16;
        if (Add) sixteen = _mm256_adds_epu16(sixteen, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), sixteen);
      }
    }
  }
}

template <bool Add>
void SumScaledTaps(int count, const float (*weight)[4], const ScaledTap* tap, const ScaledSpans& spans, int stride,
                   int n) {
  if (spans.oneRow) {
    switch (count) {
      case 1: SumScaledTapsAvx2<1, Add, true>(weight, tap, spans, stride, n); break;
      case 2: SumScaledTapsAvx2<2, Add, true>(weight, tap, spans, stride, n); break;
      case 3: SumScaledTapsAvx2<3, Add, true>(weight, tap, spans, stride, n); break;
      default: SumScaledTapsAvx2<4, Add, true>(weight, tap, spans, stride, n); break;
    }
    return;
  }
  switch (count) {
    case 1: SumScaledTapsAvx2<1, Add, false>(weight, tap, spans, stride, n); break;
    case 2: SumScaledTapsAvx2<2, Add, false>(weight, tap, spans, stride, n); break;
    case 3: SumScaledTapsAvx2<3, Add, false>(weight, tap, spans, stride, n); break;
    default: SumScaledTapsAvx2<4, Add, false>(weight, tap, spans, stride, n); break;
  }
}

template <int Count, bool Add>
inline void SumBoundedPlaneTaps(const float (*weight)[4], const PlaneTap* tap, int stride, int n,
                                raster::SpanColor& out) {
  bool runs = true, near = true;
  for (int k = 0; k < Count; ++k) {
    runs = runs && tap[k].columns->all == Columns::kRun;
    near = near && tap[k].columns->near;
  }
  if (runs || near) {
    ChannelSpans one;
    one.count = 1;
    for (int k = 0; k < Count; ++k) one.tap[0][k] = tap[k];
    one.n[0] = n;
    one.out[0] = &out;
    if (runs)
      SumChannelsAvx2<Count, Add, true, false>(weight, one, stride);
    else
      SumChannelsAvx2<Count, Add, false, false>(weight, one, stride);
  } else
    SumPlaneTapsAvx2<true, Count, Add>(weight, tap, stride, n, out);
}

template <bool Bounded, bool Add>
void SumPlaneTaps(int count, const float (*weight)[4], const PlaneTap* tap, int stride, int n,
                  raster::SpanColor& out) {
  if constexpr (Bounded) {
    switch (count) {
      case 1: SumBoundedPlaneTaps<1, Add>(weight, tap, stride, n, out); break;
      case 2: SumBoundedPlaneTaps<2, Add>(weight, tap, stride, n, out); break;
      case 3: SumBoundedPlaneTaps<3, Add>(weight, tap, stride, n, out); break;
      default: SumBoundedPlaneTaps<4, Add>(weight, tap, stride, n, out); break;
    }
    return;
  }
  switch (count) {
    case 1: SumPlaneTapsAvx2<Bounded, 1, Add>(weight, tap, stride, n, out); break;
    case 2: SumPlaneTapsAvx2<Bounded, 2, Add>(weight, tap, stride, n, out); break;
    case 3: SumPlaneTapsAvx2<Bounded, 3, Add>(weight, tap, stride, n, out); break;
    default: SumPlaneTapsAvx2<Bounded, 4, Add>(weight, tap, stride, n, out); break;
  }
}

// A span's texture coordinates: the rows of SpanInputs, or planes.
struct SpanCoords {
  int count;
  bool planes;
  const float (*base)[2];
  const float (*step)[2];
  const raster::SpanInputs* rows;
};

// Adds b into a, saturating, over n pixels.
void AddColours(const raster::SpanColor& b, int n, raster::SpanColor& a) {
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < n; ++i) a.c[c][i] = uint16_t(std::min(65535, a.c[c][i] + b.c[c][i]));
}

// The taps' weights as the program reads them (constants clamped to
// [-1, 1]), the taps that weigh something (active, their weights in weight)
// and whether the sums are bounded (SumTaps).
inline __attribute__((always_inline)) bool Weigh(const TapSum& taps, const raster::PixelShaderContext& context,
                                                 TapSum& active, float (*weight)[4]) {
  float given[4][4];
  for (int k = 0; k < taps.count; ++k) {
    const int reg = taps.constant[k];
    for (int c = 0; c < 4; ++c)
      given[k][c] = context.constants != nullptr && reg < context.constantCount
                        ? ClampTo(context.constants[reg][c], -1.0f, 1.0f)
                        : 0.0f;
  }
  bool bounded = true;
  for (int c = 0; c < 4; ++c) {
    float sum = 0.0f;
    for (int k = 0; k < taps.count; ++k) {
      bounded = bounded && given[k][c] >= 0.0f && given[k][c] <= 1.0f;
      sum += given[k][c];
    }
    bounded = bounded && sum < 0.999f;
  }
  // A tap weighing 0 in every channel adds a zero to each partial sum, which
  // leaves it (and its clamp) as it was, up to the sign of a zero that the
  // final rounding does not see: it is neither read nor added (the blur's
  // copy at strength 0 and the taps beyond its kernel's end).
  active = TapSum();
  for (int k = 0; k < taps.count; ++k) {
    if (given[k][0] == 0.0f && given[k][1] == 0.0f && given[k][2] == 0.0f && given[k][3] == 0.0f)
      continue;
    active.stage[active.count] = taps.stage[k];
    std::memcpy(weight[active.count], given[k], sizeof weight[0]);
    ++active.count;
  }
  return bounded;
}

template <bool Avx2>
inline __attribute__((always_inline)) void Run(const TapSum& taps, const raster::PixelShaderContext& context,
                                               const SpanCoords& in, bool add, raster::SpanColor& out) {
  const int n = in.count;
  TapSum active;
  float weight[4][4];
  const bool bounded = Weigh(taps, context, active, weight);
  if (active.count == 0) {
    if (!add)
      for (int c = 0; c < 4; ++c) std::memset(out.c[c], 0, sizeof(uint16_t) * size_t(n));
    return;
  }
  // Taps of one pass share coordinates along one axis (a pass along the rows
  // the v of every tap, across them the u): a tap reading what the one before
  // it read along an axis takes its indices.
  alignas(32) int store[4][2][raster::kSpanWidth];
  AxisIndices axes[4][2];
  // The indices tap k reads along each axis: its own or an earlier tap's.
  const AxisIndices* use[4][2] = {};
  const raster::Sampler* sampler[4] = {};
  // Texel planes serve a flush whose taps all read one texture directly, each
  // tap one row of it.
  bool planes = Avx2 && context.flush != 0;
  for (int k = 0; k < active.count; ++k) {
    const int stage = active.stage[k];
    const raster::Sampler* s = stage < raster::kMaxSamplers ? context.samplers[stage] : nullptr;
    sampler[k] = s;
    if (s == nullptr || !Direct(*s)) {
      planes = false;
      continue;
    }
    for (int a = 0; a < 2; ++a) {
      AxisIndices& ax = axes[k][a];
      ax.coord.row = in.planes ? nullptr : in.rows->tex[stage][a];
      ax.coord.base = in.planes ? in.base[stage][a] : 0.0f;
      ax.coord.step = in.planes ? in.step[stage][a] : 0.0f;
      ax.size = a == 0 ? s->view.width : s->view.height;
      ax.bounded = s->bounded;
      ax.mode = a == 0 ? s->addressU : s->addressV;
      if (k > 0 && use[k - 1][a] != nullptr && use[k - 1][a]->SameInput(ax)) {
        use[k][a] = use[k - 1][a];
      } else {
        ax.Compute(n, store[k][a]);
        use[k][a] = &ax;
      }
    }
    if (planes) planes = use[k][1]->single && SameTexels(s->view, sampler[0]->view);
  }
  if constexpr (Avx2) {
    if (planes) {
      TexelPlanes& texels = TexelPlanes::Of(sampler[0]->view, context.flush);
      PlaneTap tap[4];
      Columns columns[4];
      for (int k = 0; k < active.count; ++k) {
        const AxisIndices& u = *use[k][0];
        int from = k;
        while (from > 0 && use[from - 1][0] == &u) --from;
        if (from == k) {
          if (u.single)
            columns[k].One(u.value, n);
          else
            ClassifyAvx2(u.idx, n, texels.Stride(), columns[k]);
        }
        tap[k] = PlaneTap{texels.Row(use[k][1]->value), &columns[from]};
      }
      if (bounded)
        add ? SumPlaneTaps<true, true>(active.count, weight, tap, texels.Stride(), n, out)
            : SumPlaneTaps<true, false>(active.count, weight, tap, texels.Stride(), n, out);
      else
        add ? SumPlaneTaps<false, true>(active.count, weight, tap, texels.Stride(), n, out)
            : SumPlaneTaps<false, false>(active.count, weight, tap, texels.Stride(), n, out);
      return;
    }
  }
  alignas(64) uint32_t texel[4][raster::kSpanWidth + 16];
  for (int k = 0; k < active.count; ++k) {
    const int stage = active.stage[k];
    const raster::Sampler* s = sampler[k];
    if (s == nullptr) {
      // An unbound stage reads opaque white (255 / 255 is exactly 1).
      for (int i = 0; i < n; ++i) texel[k][i] = 0xFFFFFFFFu;
    } else if (!Direct(*s)) {
      Coord coord[2];
      for (int a = 0; a < 2; ++a) {
        if (in.planes)
          coord[a] = Coord{nullptr, in.base[stage][a], in.step[stage][a]};
        else
          coord[a] = Coord{in.rows->tex[stage][a], 0.0f, 0.0f};
      }
      SampleTap(*s, coord[0], coord[1], n, texel[k]);
    } else {
      ReadTap<Avx2>(s->view, *use[k][0], *use[k][1], n, texel[k]);
    }
    for (int i = n; i < raster::kSpanWidth + 16; ++i) texel[k][i] = 0;
  }
  raster::SpanColor own;
  raster::SpanColor& sums = add ? own : out;
  if (bounded)
    SumTaps<true>(active, weight, texel, n, sums);
  else
    SumTaps<false>(active, weight, texel, n, sums);
  if (add) AddColours(own, n, out);
}

// The same compiled for AVX2 and for the build's baseline.
__attribute__((noinline, target("avx2"))) void RunAvx2(const TapSum& taps, const raster::PixelShaderContext& context,
                                                         const SpanCoords& in, bool add, raster::SpanColor& out) {
  Run<true>(taps, context, in, add, out);
}
__attribute__((noinline)) void RunBaseline(const TapSum& taps, const raster::PixelShaderContext& context,
                                           const SpanCoords& in, bool add, raster::SpanColor& out) {
  Run<false>(taps, context, in, add, out);
}

const bool g_avx2 = __builtin_cpu_supports("avx2") != 0;

// The texel index along an axis of a coordinate the same at every pixel of a
// span (a plane of step 0), as AxisIndices::Compute gives it.
// (Within +-32000 the floor is the truncation less one below a fraction.)
__attribute__((always_inline, target("avx2"))) inline int SingleIndex(float base, float step, int size, bool bounded,
                                                                     uint32_t mode) {
  float x = (base + step * 0.0f) * float(size);
  int k;
  if (!bounded) {
    x = ClampTo(x, -32000.0f, 32000.0f);
    k = _mm_cvttss_si32(_mm_floor_ss(_mm_setzero_ps(), _mm_set_ss(x)));
  } else {
    const int t = int(x);
    k = t - (x < float(t) ? 1 : 0);
  }
  if (mode == 1 && (size & (size - 1)) == 0) {
    k &= size - 1;
  } else if (mode != 1) {
    k = std::min(std::max(k, 0), size - 1);
  } else {
    WrapIndices(1, size, mode, &k);
  }
  return k;
}

// SingleIndex of eight coordinates of one step, size, bound and mode at once.
__attribute__((always_inline, target("avx2"))) inline void SingleIndices(const float* base, float step, int size,
                                                                          bool bounded, uint32_t mode, int* index) {
  __m256 x = _mm256_mul_ps(_mm256_add_ps(_mm256_loadu_ps(base), _mm256_set1_ps(step * 0.0f)),
                           _mm256_set1_ps(float(size)));
  if (!bounded) {
    // As ClampTo: a NaN stays one.
    const __m256 lo = _mm256_set1_ps(-32000.0f), hi = _mm256_set1_ps(32000.0f);
    x = _mm256_blendv_ps(x, lo, _mm256_cmp_ps(x, lo, _CMP_LT_OQ));
    x = _mm256_blendv_ps(x, hi, _mm256_cmp_ps(x, hi, _CMP_GT_OQ));
  }
  __m256i k = _mm256_cvttps_epi32(_mm256_floor_ps(x));
  if (mode == 1 && (size & (size - 1)) == 0)
    k = _mm256_and_si256(k, _mm256_set1_epi32(size - 1));
  else if (mode != 1)
    k = _mm256_min_epi32(_mm256_max_epi32(k, _mm256_setzero_si256()), _mm256_set1_epi32(size - 1));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(index), k);
  if (mode == 1 && (size & (size - 1)) != 0) WrapIndices(8, size, mode, index);
}

// The texel indices of n pixels (and the lanes up to the next multiple of
// eight) of a coordinate plane along an axis, as AxisIndices::Compute gives
// them. x = (base + step * i) * size grows or falls with i (each rounding is
// monotonic), so when its ends lie within +-32000 the clamp to that range
// changes nothing, and when they are not negative the floor is the
// truncation.
template <bool Clamp, bool NonNegative, int Address>  // Address: 0 wrap (a power of two), 1 clamp, 2 wrap
__attribute__((always_inline, target("avx2"))) inline void PlaneIndicesLoop(float base, float step, int size, int n,
                                                                             int* store) {
  F8 lane = F8{0, 1, 2, 3, 4, 5, 6, 7};
  for (int i = 0; i < n; i += 8, lane += 8.0f) {
    F8 x = base + step * lane;
    x = x * float(size);
    if (Clamp) {
      x = x < -32000.0f ? -32000.0f - F8{} : x;
      x = x > 32000.0f ? 32000.0f - F8{} : x;
    }
    const I8 t = __builtin_convertvector(x, I8);
    I8 k = NonNegative ? t : t + (x < __builtin_convertvector(t, F8));
    if (Address == 0) {
      k &= size - 1;
    } else if (Address == 1) {
      k = (I8)_mm256_max_epi32((__m256i)k, _mm256_setzero_si256());
      k = (I8)_mm256_min_epi32((__m256i)k, _mm256_set1_epi32(size - 1));
    }
    std::memcpy(store + i, &k, sizeof k);
  }
  if (Address == 2) WrapIndices((n + 7) & ~7, size, 1, store);
}

template <int Address>
__attribute__((always_inline, target("avx2"))) inline void PlaneIndices(float base, float step, int size, bool bounded,
                                                                         int n, int* store) {
  const float last = float(((n + 7) & ~7) - 1);
  const float x0 = (base + step * 0.0f) * float(size), x1 = (base + step * last) * float(size);
  const bool within = x0 >= -32000.0f && x0 <= 32000.0f && x1 >= -32000.0f && x1 <= 32000.0f;
  if (!within && !bounded)
    PlaneIndicesLoop<true, false, Address>(base, step, size, n, store);
  else if (x0 >= 0.0f && x1 >= 0.0f)
    PlaneIndicesLoop<false, true, Address>(base, step, size, n, store);
  else
    PlaneIndicesLoop<false, false, Address>(base, step, size, n, store);
}

// The u planes whose columns the slots of a span hold (size 0: none), kept
// from draw to draw over the span.
struct SpanSlots {
  struct Plane {
    float base, step;
    int size;
    uint32_t mode;
    bool bounded;
  } held[4];
  Columns columns[4];
  alignas(32) int store[4][raster::kSpanWidth];
};

// SumTapDraws on AVX2, a draw at a time over the block's spans (what a draw
// reads of its texture for one span it mostly reads again for the next): a
// draw whose taps read rows of one texture directly reads them from texel
// planes, its columns computed here (and taken over from the tap before or
// the same tap of the draw before where its plane is the same, as along the
// columns every tap's is); any other draw runs as RunTapSum does.
__attribute__((noinline, target("avx2"))) void SumTapDrawsAvx2(const raster::SpanDraw* draws, int count,
                                                                const raster::SpanBlock& block,
                                                                const TapSum& (*tapsOf)(const void* program)) {
  SpanSlots kept[raster::kMaxBlockSpans];
  for (int s = 0; s < block.count; ++s)
    for (int k = 0; k < 4; ++k) kept[s].held[k].size = 0;
  // What a draw's taps read, told once from its program and context (kept in
  // its scratch): the weights, and for each tap its stage and the sampling
  // of its texture, all one texture read directly (else first is null).
  struct Tap {
    int stage, width, height;
    uint32_t addressU, addressV;
    uint8_t address;  // PlaneIndices' Address along u
    bool bounded;
  };
  struct Prepared {
    TapSum active;
    float weight[4][4];
    bool bounded;
    bool gray;  // each tap weighs its four channels alike
    const raster::Sampler* first;
    Tap tap[4];
  };
  static_assert(sizeof(Prepared) <= sizeof draws[0].scratch, "scratch");
  auto prepare = [&](const raster::SpanDraw& draw) -> const Prepared& {
    const raster::PixelShaderContext& context = draw.context;
    if (!draw.prepared) {
      Prepared* made = new (draw.scratch) Prepared;
      made->bounded = Weigh(tapsOf(draw.program), context, made->active, made->weight);
      made->gray = true;
      for (int k = 0; k < made->active.count; ++k)
        for (int c = 1; c < 4; ++c) made->gray = made->gray && SameBits(made->weight[k][c], made->weight[k][0]);
      const raster::Sampler* first = nullptr;
      bool direct = context.flush != 0;
      for (int k = 0; k < made->active.count && direct; ++k) {
        const int stage = made->active.stage[k];
        const raster::Sampler* s = stage < raster::kMaxSamplers ? context.samplers[stage] : nullptr;
        if (s == nullptr || !Direct(*s)) {
          direct = false;
          break;
        }
        if (first == nullptr) first = s;
        const raster::TextureView& v = s->view;
        direct = SameTexels(v, first->view);
        Tap& t = made->tap[k];
        t.stage = stage;
        t.width = v.width;
        t.height = v.height;
        t.addressU = s->addressU;
        t.addressV = s->addressV;
        t.address = s->addressU == 1 ? ((v.width & (v.width - 1)) == 0 ? 0 : 2) : 1;
        t.bounded = s->bounded;
      }
      made->first = direct ? first : nullptr;
      draw.prepared = true;
    }
    return *std::launder(reinterpret_cast<const Prepared*>(draw.scratch));
  };
  // Whether a draw's taps read rows of texel planes (each tap one row a
  // span), and whether they sample alike along u with one step (a pass along
  // the columns: then on a span where they start alike they share a plane).
  auto planesOf = [](const raster::SpanDraw& draw, const Prepared& prep) {
    bool planes = prep.first != nullptr;
    for (int k = 0; k < prep.active.count && planes; ++k) planes = draw.texStep[prep.tap[k].stage][1] == 0.0f;
    return planes;
  };
  auto alikeUOf = [](const raster::SpanDraw& draw, const Prepared& prep) {
    bool alikeU = true;
    for (int k = 1; k < prep.active.count && alikeU; ++k) {
      const Tap& t = prep.tap[k];
      const Tap& t0 = prep.tap[0];
      alikeU = t.width == t0.width && t.addressU == t0.addressU && t.bounded == t0.bounded &&
               SameBits(draw.texStep[t.stage][0], draw.texStep[t0.stage][0]);
    }
    return alikeU;
  };
  // The row each tap of draw d reads on each span, eight spans at once.
  static_assert(raster::kMaxBlockSpans % 8 == 0, "eight spans at a time");
  auto rowsOf = [&](int d, const Prepared& prep, int (*rows)[raster::kMaxBlockSpans])
                    __attribute__((target("avx2"))) {
    for (int k = 0; k < prep.active.count; ++k) {
      const Tap& t = prep.tap[k];
      float vBase[raster::kMaxBlockSpans] = {};
      for (int s = 0; s < block.count; ++s) vBase[s] = block.base[s * count + d][t.stage][1];
      for (int s = 0; s < block.count; s += 8)
        SingleIndices(vBase + s, draws[d].texStep[t.stage][1], t.height, t.bounded, t.addressV, rows[k] + s);
    }
  };
  // The columns of the plane every tap of a draw reads on span s (tap t's,
  // starting at uBase), kept in the span's slot 0 from draw to draw; sorted
  // unless a lone tap reads them (read once).
  auto sharedColumns = [&](int s, const Tap& t, float uBase, float uStep, int taps, int stride)
                           __attribute__((target("avx2"))) -> Columns& {
    SpanSlots::Plane& h = kept[s].held[0];
    Columns& columns = kept[s].columns[0];
    int* store = kept[s].store[0];
    const int n = block.n[s];
    if (!(h.size == t.width && h.mode == t.addressU && h.bounded == t.bounded && SameBits(h.base, uBase) &&
          SameBits(h.step, uStep))) {
      h.base = uBase;
      h.step = uStep;
      h.size = t.width;
      h.mode = t.addressU;
      h.bounded = t.bounded;
      if (t.address == 0)
        PlaneIndices<0>(uBase, uStep, t.width, t.bounded, n, store);
      else if (t.address == 1)
        PlaneIndices<1>(uBase, uStep, t.width, t.bounded, n, store);
      else
        PlaneIndices<2>(uBase, uStep, t.width, t.bounded, n, store);
      columns.all = Columns::kGather;
    }
    if (taps > 1 && columns.all == Columns::kGather) ClassifyAvx2(store, n, stride, columns);
    if (columns.all == Columns::kGather) {
      columns.idx = store;
      columns.near = false;
    }
    return columns;
  };
  // The spans summed over several draws at once (SumWholeDrawsAvx2), which
  // those draws one at a time below pass over: a pass along the columns,
  // whose draws read one texture's planes with bounded weights that weigh the
  // channels alike, all their taps sampling alike along u (on a span where
  // they all start alike and read a run of columns). The first draw is one of
  // them when it replaces the sums; the others add theirs after, in any
  // order, since nothing added is negative.
  bool whole[raster::kMaxBlockSpans] = {};
  bool inWhole[kMaxWholeDraws] = {};
  bool wholeDraws = count >= 2 && count <= kMaxWholeDraws;
  for (int d = 1; d < count && wholeDraws; ++d) wholeDraws = !draws[d].replace;
  if (wholeDraws) {
    int lead = -1, wholeCount = 0;
    for (int d = 0; d < count; ++d) {
      const raster::SpanDraw& draw = draws[d];
      const Prepared& prep = prepare(draw);
      bool able = prep.active.count > 0 && prep.bounded && prep.gray && planesOf(draw, prep) && alikeUOf(draw, prep);
      if (able && lead >= 0) {
        const Prepared& first = prepare(draws[lead]);
        const Tap& t = prep.tap[0];
        const Tap& t0 = first.tap[0];
        able = draw.context.flush == draws[lead].context.flush && SameTexels(prep.first->view, first.first->view) &&
               t.width == t0.width && t.addressU == t0.addressU && t.bounded == t0.bounded &&
               SameBits(draw.texStep[t.stage][0], draws[lead].texStep[t0.stage][0]);
      }
      if (!able && d == 0 && draw.replace) break;
      if (!able) continue;
      if (lead < 0) lead = d;
      inWhole[d] = true;
      ++wholeCount;
    }
    if (wholeCount >= 2) {
      const Prepared& first = prepare(draws[lead]);
      const Tap& t0 = first.tap[0];
      TexelPlanes& texels = TexelPlanes::Of(first.first->view, draws[lead].context.flush);
      WholeDraws all;
      // For each draw summed as all's w-th: its index, the stages of its
      // taps (a missing tap's the first's) and their rows on each span.
      int wholeDraw[kMaxWholeDraws], stage[kMaxWholeDraws][4];
      int rows[kMaxWholeDraws][4][raster::kMaxBlockSpans];
      for (int d = lead; d < count; ++d) {
        if (!inWhole[d]) continue;
        const Prepared& prep = prepare(draws[d]);
        const int w = all.draws++;
        for (int k = 0; k < 4; ++k) {
          const bool tap = k < prep.active.count;
          all.weight[w][k] = (tap ? prep.weight[k][0] : 0.0f) - F8{};
          stage[w][k] = prep.tap[tap ? k : 0].stage;
        }
        rowsOf(d, prep, rows[w]);
        for (int k = prep.active.count; k < 4; ++k) std::memcpy(rows[w][k], rows[w][0], sizeof rows[w][0]);
        wholeDraw[w] = d;
      }
      for (int s = 0; s < block.count; ++s) {
        const float uBase = block.base[s * count + lead][t0.stage][0];
        bool alike = true;
        for (int w = 0; w < all.draws && alike; ++w) {
          const float (*texBase)[2] = block.base[s * count + wholeDraw[w]];
          for (int k = 0; k < 4; ++k) alike = alike && SameBits(texBase[stage[w][k]][0], uBase);
        }
        if (!alike) continue;
        const Columns& columns = sharedColumns(s, t0, uBase, draws[lead].texStep[t0.stage][0], 4, texels.Stride());
        if (columns.all != Columns::kRun) continue;
        for (int w = 0; w < all.draws; ++w)
          for (int k = 0; k < 4; ++k) all.row[w][all.spans][k] = texels.Row(rows[w][k][s]);
        all.columns[all.spans] = &columns;
        all.n[all.spans] = block.n[s];
        all.out[all.spans++] = &block.sums[s];
        whole[s] = true;
      }
      if (all.spans > 0)
        !draws[0].replace ? SumWholeDrawsAvx2<true>(all, texels.Stride()) : SumWholeDrawsAvx2<false>(all, texels.Stride());
    }
  }
  const bool none[raster::kMaxBlockSpans] = {};
  bool allWhole = true;
  for (int s = 0; s < block.count; ++s) allWhole = allWhole && whole[s];
  for (int d = 0; d < count; ++d) {
    const raster::SpanDraw& draw = draws[d];
    const raster::PixelShaderContext& context = draw.context;
    const bool add = !draw.replace;
    const Prepared& prep = prepare(draw);
    const int taps = prep.active.count;
    // The spans this draw was summed on with the others.
    const bool* done = d < kMaxWholeDraws && inWhole[d] ? whole : none;
    if (done == whole && allWhole) continue;
    if (taps == 0) {
      if (!add)
        for (int s = 0; s < block.count; ++s)
          if (!done[s])
            for (int c = 0; c < 4; ++c) std::memset(block.sums[s].c[c], 0, sizeof(uint16_t) * size_t(block.n[s]));
      continue;
    }
    if (!planesOf(draw, prep)) {
      for (int s = 0; s < block.count; ++s) {
        if (done[s]) continue;
        const SpanCoords coords{block.n[s], true, block.base[s * count + d], draw.texStep, nullptr};
        RunAvx2(tapsOf(draw.program), context, coords, add, block.sums[s]);
      }
      continue;
    }
    TexelPlanes& texels = TexelPlanes::Of(prep.first->view, context.flush);
    bool scaledSteps = prep.bounded;
    for (int k = 0; k < taps && scaledSteps; ++k)
      scaledSteps = ScaledStep(draw.texStep[prep.tap[k].stage][0], prep.tap[k].width);
    const bool alikeU = alikeUOf(draw, prep);
    int rows[4][raster::kMaxBlockSpans];
    rowsOf(d, prep, rows);
    // A bounded draw whose every tap reads scaled columns (a pass along the
    // rows, its taps squeezed towards the picture's edges) has them told by
    // the kernel once for each run of spans that start alike (a column of
    // spans of a quad: the same planes at their first pixels).
    bool summed[raster::kMaxBlockSpans];
    std::memcpy(summed, done, sizeof summed);
    if (scaledSteps) {
      ScaledSpans alike;
      ScaledTap scaledTap[4];
      int leader = -1;
      auto sumAlike = [&]() {
        if (alike.count == 0) return;
        add ? SumScaledTaps<true>(taps, prep.weight, scaledTap, alike, texels.Stride(), block.n[leader])
            : SumScaledTaps<false>(taps, prep.weight, scaledTap, alike, texels.Stride(), block.n[leader]);
        alike.count = 0;
      };
      for (int k = 1; k < taps && alike.oneRow; ++k)
        for (int s = 0; s < block.count; ++s) alike.oneRow = alike.oneRow && rows[k][s] == rows[0][s];
      for (int s = 0; s < block.count; ++s) {
        if (done[s]) {
          sumAlike();
          leader = -1;
          continue;
        }
        const float (*texBase)[2] = block.base[s * count + d];
        bool same = leader >= 0 && block.n[s] == block.n[leader];
        for (int k = 0; k < taps && same; ++k) {
          const int stage = prep.tap[k].stage;
          same = SameBits(texBase[stage][0], block.base[leader * count + d][stage][0]);
        }
        if (!same) {
          sumAlike();
          leader = -1;
          bool scaled = true;
          for (int k = 0; k < taps && scaled; ++k) {
            const Tap& t = prep.tap[k];
            scaled = ScaledInside(texBase[t.stage][0], draw.texStep[t.stage][0], t.width, block.n[s]);
          }
          if (!scaled) continue;
          leader = s;
          for (int k = 0; k < taps; ++k) {
            const Tap& t = prep.tap[k];
            scaledTap[k] = ScaledTap{texBase[t.stage][0], draw.texStep[t.stage][0], t.width};
          }
        }
        summed[s] = true;
        // With one row for every tap (oneRow) only the first is looked up.
        const float** row = alike.row[alike.count];
        row[0] = texels.Row(rows[0][s]);
        for (int k = 1; k < taps && !alike.oneRow; ++k) row[k] = texels.Row(rows[k][s]);
        alike.out[alike.count++] = &block.sums[s];
      }
      sumAlike();
    }
    ChannelSpans runSpans, nearSpans;
    runSpans.shared = nearSpans.shared = true;  // only the shared columns are batched
    for (int s = 0; s < block.count; ++s) {
      if (summed[s]) continue;
      const int n = block.n[s];
      raster::SpanColor& sum = block.sums[s];
      const float (*texBase)[2] = block.base[s * count + d];
      SpanSlots::Plane* held = kept[s].held;
      Columns* columns = kept[s].columns;
      int (*store)[raster::kSpanWidth] = kept[s].store;
      PlaneTap tap[4];
      int slot[4], row[4];
      bool shared = alikeU;
      for (int k = 1; k < taps && shared; ++k)
        shared = SameBits(texBase[prep.tap[k].stage][0], texBase[prep.tap[0].stage][0]);
      if (shared && draw.texStep[prep.tap[0].stage][0] != 0.0f) {
        // One plane for every tap: slot 0's columns, sorted.
        const Tap& t = prep.tap[0];
        sharedColumns(s, t, texBase[t.stage][0], draw.texStep[t.stage][0], taps, texels.Stride());
        if (prep.bounded && (columns[0].all == Columns::kRun || columns[0].near)) {
          // Summed with the draw's other spans of the kind after the last.
          ChannelSpans& to = columns[0].all == Columns::kRun ? runSpans : nearSpans;
          for (int k = 0; k < taps; ++k) to.tap[to.count][k] = PlaneTap{texels.Row(rows[k][s]), &columns[0]};
          to.n[to.count] = n;
          to.out[to.count++] = &sum;
          continue;
        }
        for (int k = 0; k < taps; ++k) tap[k] = PlaneTap{texels.Row(rows[k][s]), &columns[0]};
        if (prep.bounded)
          add ? SumPlaneTaps<true, true>(taps, prep.weight, tap, texels.Stride(), n, sum)
              : SumPlaneTaps<true, false>(taps, prep.weight, tap, texels.Stride(), n, sum);
        else
          add ? SumPlaneTaps<false, true>(taps, prep.weight, tap, texels.Stride(), n, sum)
              : SumPlaneTaps<false, false>(taps, prep.weight, tap, texels.Stride(), n, sum);
        continue;
      }
      for (int k = 0; k < taps; ++k) {
        const Tap& t = prep.tap[k];
        row[k] = rows[k][s];
        const float uBase = texBase[t.stage][0], uStep = draw.texStep[t.stage][0];
        slot[k] = -1;
        if (uStep == 0.0f) {
          // Its own columns, which a later tap of this draw does not take over.
          columns[k].One(SingleIndex(uBase, uStep, t.width, t.bounded, t.addressU), n);
          held[k].size = 0;
          tap[k] = PlaneTap{texels.Row(row[k]), &columns[k]};
          continue;
        }
        auto holds = [&](int at) {
          const SpanSlots::Plane& h = held[at];
          return h.size == t.width && h.mode == t.addressU && h.bounded == t.bounded &&
                 SameBits(h.base, uBase) && SameBits(h.step, uStep);
        };
        if (k > 0 && slot[k - 1] >= 0 && holds(slot[k - 1])) {
          slot[k] = slot[k - 1];
        } else {
          slot[k] = k;
          if (!holds(k)) {
            held[k].base = uBase;
            held[k].step = uStep;
            held[k].size = t.width;
            held[k].mode = t.addressU;
            held[k].bounded = t.bounded;
            if (t.address == 0)
              PlaneIndices<0>(uBase, uStep, t.width, t.bounded, n, store[k]);
            else if (t.address == 1)
              PlaneIndices<1>(uBase, uStep, t.width, t.bounded, n, store[k]);
            else
              PlaneIndices<2>(uBase, uStep, t.width, t.bounded, n, store[k]);
            // Sorted once another tap reads them too.
            columns[k].idx = store[k];
            columns[k].all = Columns::kGather;
            columns[k].near = false;
            tap[k] = PlaneTap{texels.Row(row[k]), &columns[k]};
            continue;
          }
        }
        Columns& shared = columns[slot[k]];
        if (shared.all == Columns::kGather) ClassifyAvx2(store[slot[k]], n, texels.Stride(), shared);
        tap[k] = PlaneTap{texels.Row(row[k]), &shared};
      }
      if (prep.bounded)
        add ? SumPlaneTaps<true, true>(taps, prep.weight, tap, texels.Stride(), n, sum)
            : SumPlaneTaps<true, false>(taps, prep.weight, tap, texels.Stride(), n, sum);
      else
        add ? SumPlaneTaps<false, true>(taps, prep.weight, tap, texels.Stride(), n, sum)
            : SumPlaneTaps<false, false>(taps, prep.weight, tap, texels.Stride(), n, sum);
    }
    if (runSpans.count > 0)
      add ? SumChannels<true, true>(taps, prep.weight, runSpans, texels.Stride())
          : SumChannels<false, true>(taps, prep.weight, runSpans, texels.Stride());
    if (nearSpans.count > 0)
      add ? SumChannels<true, false>(taps, prep.weight, nearSpans, texels.Stride())
          : SumChannels<false, false>(taps, prep.weight, nearSpans, texels.Stride());
  }
}

}  // namespace

void SpreadPlane(float base, float step, int count, float* row) {
  for (int i = 0; i < count; ++i) row[i] = base + step * float(i);
}

bool TapSumIsBlack(const TapSum& taps, const float (*constants)[4], int constantCount) {
  if (taps.count == 0) return false;
  for (int c = 0; c < 4; ++c) {
    float sum = 0.0f;
    for (int k = 0; k < taps.count; ++k) {
      const int reg = taps.constant[k];
      const float w = constants != nullptr && reg < constantCount ? constants[reg][c] : 0.0f;
      if (!(w >= 0.0f && w <= 1.0f)) return false;
      sum += w;
    }
    if (!(sum < 0.0019f)) return false;
  }
  return true;
}

void RunTapSum(const TapSum& taps, const raster::PixelShaderContext& context, const raster::SpanInputs& in,
               raster::SpanColor& out) {
  const SpanCoords coords{in.count, in.texPlanes, in.texBase, in.texStep, &in};
  if (g_avx2)
    RunAvx2(taps, context, coords, false, out);
  else
    RunBaseline(taps, context, coords, false, out);
}

void SumTapDraws(const raster::SpanDraw* draws, int count, const raster::SpanBlock& spans,
                 const TapSum& (*tapsOf)(const void* program)) {
  if (g_avx2) {
    SumTapDrawsAvx2(draws, count, spans, tapsOf);
    return;
  }
  for (int s = 0; s < spans.count; ++s)
    for (int d = 0; d < count; ++d) {
      const raster::SpanDraw& draw = draws[d];
      const SpanCoords coords{spans.n[s], true, spans.base[s * count + d], draw.texStep, nullptr};
      RunBaseline(tapsOf(draw.program), draw.context, coords, !draw.replace, spans.sums[s]);
    }
}

}  // namespace shader
