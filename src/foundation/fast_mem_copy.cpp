#include "foundation/fast_mem_copy.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "foundation/cpu_info.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#define ENGINE_FAST_COPY_STREAMING 1
#endif

namespace {

// Block counts (64 bytes each) at which the copy changes strategy.
constexpr size_t kStreamBlocks = 1024;   // 64 KB: non-temporal stores
constexpr size_t kChunkedBlocks = 3152;  // 197 KB: pre-touch the source per chunk
constexpr size_t kChunkBlocks = 128;     // 8 KB chunks
constexpr size_t kPrefetchAhead = 568;

inline uint64_t Load8(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void Store8(unsigned char* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Small tails: 4-byte moves, then single bytes.
inline void CopyTail(unsigned char*& d, const unsigned char*& s, size_t len) {
  for (; len >= 4; len -= 4, d += 4, s += 4) std::memcpy(d, s, 4);
  for (; len > 0; --len) *d++ = *s++;
}

inline void CopyBlockCached(unsigned char* d, const unsigned char* s) {
  __builtin_prefetch(s + kPrefetchAhead, 0, 0);
#ifdef ENGINE_FAST_COPY_STREAMING
  for (int i = 0; i < 64; i += 16)
    _mm_store_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
#else
  for (int i = 0; i < 64; i += 8) Store8(d + i, Load8(s + i));
#endif
}

// Non-temporal stores; the destination is 16-byte aligned here.
inline void CopyBlockStreaming(unsigned char* d, const unsigned char* s, bool prefetch) {
#ifdef ENGINE_FAST_COPY_STREAMING
  if (prefetch) __builtin_prefetch(s + kPrefetchAhead, 0, 0);
  for (int i = 0; i < 64; i += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
#else
  (void)prefetch;
  for (int i = 0; i < 64; i += 8) Store8(d + i, Load8(s + i));
#endif
}

}  // namespace

void* FastMemCopyBlocks(void* dstv, const void* srcv, size_t len) {
  unsigned char* d = static_cast<unsigned char*>(dstv);
  const unsigned char* s = static_cast<const unsigned char*>(srcv);
  if (len < 64) {
    CopyTail(d, s, len);
    return dstv;
  }
  // Align the destination (to 16 bytes, which the vector stores need; that
  // includes the 8-byte alignment of the block steps). Copies between 32 KB
  // and 64 KB skip this step, so their blocks use unaligned stores.
  bool aligned = (reinterpret_cast<uintptr_t>(d) & 15) == 0;
  if (!(len > 32768 && len <= 65536)) {
    const size_t head = (0 - reinterpret_cast<uintptr_t>(d)) & 15;
    for (size_t i = 0; i < head; ++i) *d++ = *s++;
    len -= head;
    aligned = true;
  }
  size_t blocks = len / 64;
  const size_t tail = len % 64;
  bool streamed = false;
  if (!aligned) {
    // Only copies of 32 KB to 64 KB (at most 1024 blocks) arrive here.
    for (; blocks > 0; --blocks, d += 64, s += 64) {
      __builtin_prefetch(s + kPrefetchAhead, 0, 0);
      std::memcpy(d, s, 64);
    }
  } else if (blocks < kStreamBlocks) {
    for (; blocks > 0; --blocks, d += 64, s += 64) CopyBlockCached(d, s);
  } else {
    streamed = true;
    if (blocks >= kChunkedBlocks) {
      while (blocks >= kChunkBlocks) {
        // Touch the chunk's source one read per line, from its end down, so the
        // copy below reads from the cache.
        unsigned sum = 0;
        for (size_t off = kChunkBlocks * 64; off > 0; off -= 64) sum += s[off - 64];
        __asm__ volatile("" : : "r"(sum));  // keeps the reads
        for (size_t i = 0; i < kChunkBlocks; ++i, d += 64, s += 64) CopyBlockStreaming(d, s, false);
        blocks -= kChunkBlocks;
      }
    }
    for (; blocks > 0; --blocks, d += 64, s += 64) CopyBlockStreaming(d, s, true);
  }
#ifdef ENGINE_FAST_COPY_STREAMING
  if (streamed) _mm_sfence();
#else
  (void)streamed;
#endif
  CopyTail(d, s, tail);
  return dstv;
}

void* FastMemCopy(void* dst, const void* src, size_t len) {
  // -1 not yet read, else 0 or 1; read once per process.
  static std::atomic<int> s_useBlocks{-1};
  int use = s_useBlocks.load(std::memory_order_relaxed);
  if (use < 0) {
    use = (GetCpuFeatures() & CPU_FEATURE_SSE) ? 1 : 0;
    s_useBlocks.store(use, std::memory_order_relaxed);
  }
  if (use) return FastMemCopyBlocks(dst, src, len);
  return std::memmove(dst, src, len);
}
