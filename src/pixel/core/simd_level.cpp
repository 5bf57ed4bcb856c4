#include "pixel/core/simd_level.h"

#include <atomic>
#include <cstdint>

#include "foundation/cpu_info.h"
#include "platform/win32/cpu_intrinsics.h"

namespace {

std::atomic<bool> g_HoldBackAvx2{false};

bool ReadAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  if (!win32::HasCpuId()) return false;
  uint32_t r[4];
  win32::CpuId(0, r);
  if (r[0] < 7) return false;
  win32::CpuId(1, r);
  const bool osxsave = (r[2] >> 27) & 1, avx = (r[2] >> 28) & 1;
  if (!osxsave || !avx) return false;
  uint32_t lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  if ((lo & 6) != 6) return false;  // the system saves XMM and YMM state
  win32::CpuId(7, r);
  return (r[1] >> 5) & 1;
#else
  return false;
#endif
}

}  // namespace

bool ProcessorHasAvx2() {
  static const bool has = ReadAvx2();
  return has;
}

void HoldBackPixelAvx2(bool hold) { g_HoldBackAvx2.store(hold, std::memory_order_relaxed); }

PixelSimd PixelSimdLevel() {
#if defined(__x86_64__) || defined(__SSE2__)
  if ((GetCpuFeatures() & CPU_FEATURE_SSE2) == 0) return PixelSimd::kNone;
  if (ProcessorHasAvx2() && !g_HoldBackAvx2.load(std::memory_order_relaxed)) return PixelSimd::kAvx2;
  return PixelSimd::kSse2;
#else
  return PixelSimd::kNone;
#endif
}
