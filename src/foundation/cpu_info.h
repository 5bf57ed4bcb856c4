// Processor features, vendor and brand, read once with CPUID.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/win_types.h"

// Feature bits of GetCpuFeatures().
enum : DWORD {
  CPU_FEATURE_MMX = 1,
  CPU_FEATURE_SSE = 2,
  CPU_FEATURE_SSE2 = 4,
  CPU_FEATURE_3DNOW = 8,
  CPU_FEATURE_3DNOW_EXT = 16,
};

class CCpuInfo {
 public:
  // The CPUID instruction as the constructor sees it: leaf -> EAX, EBX, ECX, EDX.
  typedef void (*CpuIdFunc)(uint32_t leaf, uint32_t regs[4]);

  // Reads this processor.
  CCpuInfo();
  // Reads through `cpuId`; hasCpuId false stands for a processor without CPUID.
  CCpuInfo(bool hasCpuId, CpuIdFunc cpuId);
  virtual ~CCpuInfo();

  // The process-wide object, built on first use under the singleton lock.
  static CCpuInfo* GetInstance();

  DWORD GetFeatures() const { return m_Features; }
  // The 12-character vendor identification.
  const std::string& GetVendor() const { return m_Vendor; }
  // The brand text, empty when the processor has none.
  const std::string& GetBrand() const { return m_Brand; }

 private:
  void Read(bool hasCpuId, CpuIdFunc cpuId);

  DWORD m_Features = 0;
  std::string m_Vendor;
  std::string m_Brand;
};

// The feature bits of the process (1 MMX, 2 SSE, 4 SSE2, 8 3DNow!, 16
// extended 3DNow!), or the override a test has set.
DWORD GetCpuFeatures();

// The processor clock in MHz, measured with the time-stamp counter over a
// Sleep(ms) on the process clock; 0 for ms 0.
int64_t MeasureCpuMHz(DWORD ms);

// Makes GetCpuFeatures() answer `features` until cleared, so tests can run
// the paths chosen for other processors. Independent of the CCpuInfo object.
void SetCpuFeaturesOverride(DWORD features);
void ClearCpuFeaturesOverride();
