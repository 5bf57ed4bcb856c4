#include "foundation/cpu_info.h"

#include <atomic>
#include <cstring>

#include "foundation/singleton.h"
#include "platform/win32/clock.h"
#include "platform/win32/cpu_intrinsics.h"

namespace {

// Bit 32 set: an override is in force; the low 32 bits are the features.
std::atomic<uint64_t> g_FeaturesOverride{0};
constexpr uint64_t kOverrideSet = uint64_t(1) << 32;

void ProcessorCpuId(uint32_t leaf, uint32_t regs[4]) { win32::CpuId(leaf, regs); }

}  // namespace

CCpuInfo::CCpuInfo() { Read(win32::HasCpuId(), &ProcessorCpuId); }

CCpuInfo::CCpuInfo(bool hasCpuId, CpuIdFunc cpuId) { Read(hasCpuId, cpuId); }

CCpuInfo::~CCpuInfo() = default;

void CCpuInfo::Read(bool hasCpuId, CpuIdFunc cpuId) {
  m_Features = 0;
  m_Vendor.clear();
  m_Brand.clear();
  if (!hasCpuId || cpuId == nullptr) return;

  uint32_t r[4];
  cpuId(1, r);
  if (r[3] & (1u << 23)) m_Features |= CPU_FEATURE_MMX;
  if (r[3] & (1u << 25)) m_Features |= CPU_FEATURE_SSE;
  if (r[3] & (1u << 26)) m_Features |= CPU_FEATURE_SSE2;

  cpuId(0x80000000u, r);
  const uint32_t maxExtended = r[0];
  if (maxExtended >= 0x80000001u) {
    cpuId(0x80000001u, r);
    if (r[3] & (1u << 31)) m_Features |= CPU_FEATURE_3DNOW;
    if (r[3] & (1u << 30)) m_Features |= CPU_FEATURE_3DNOW_EXT;
  }

  cpuId(0, r);
  char vendor[12];
  std::memcpy(vendor + 0, &r[1], 4);
  std::memcpy(vendor + 4, &r[3], 4);
  std::memcpy(vendor + 8, &r[2], 4);
  m_Vendor.assign(vendor, 12);

  if (maxExtended > 0x80000000u) {
    char brand[48];
    for (uint32_t i = 0; i < 3; ++i) {
      cpuId(0x80000002u + i, r);
      std::memcpy(brand + 16 * i, r, 16);
    }
    // Up to the first zero byte, but never past the 48 bytes read: a brand
    // that fills them all has no terminator.
    m_Brand.assign(brand, strnlen(brand, sizeof(brand)));
  }
}

CCpuInfo* CCpuInfo::GetInstance() { return CSingleton<CCpuInfo>::GetInstance(); }

DWORD GetCpuFeatures() {
  const uint64_t o = g_FeaturesOverride.load(std::memory_order_acquire);
  if (o & kOverrideSet) return DWORD(o);
  return CCpuInfo::GetInstance()->GetFeatures();
}

void SetCpuFeaturesOverride(DWORD features) {
  g_FeaturesOverride.store(kOverrideSet | features, std::memory_order_release);
}

void ClearCpuFeaturesOverride() { g_FeaturesOverride.store(0, std::memory_order_release); }

int64_t MeasureCpuMHz(DWORD ms) {
  // A zero interval would divide by zero: there is nothing to measure.
  if (ms == 0) return 0;
  uint32_t regs[4];
  win32::CpuId(0, regs);  // serialises the instruction stream before the read
  const int64_t before = int64_t(win32::ReadTimeStampCounter());
  Sleep(ms);
  win32::CpuId(0, regs);
  const int64_t after = int64_t(win32::ReadTimeStampCounter());
  return (after - before) * 1000 / int64_t(ms) / 1000 / 1000;
}
