// CPU information from a scripted CPUID, the feature override, and the real
// processor's answer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/cpu_info.h"
#include "platform/win32/cpu_intrinsics.h"

namespace {

// A scripted processor: leaf -> EAX, EBX, ECX, EDX.
std::map<uint32_t, std::array<uint32_t, 4>> g_Leaves;

void ScriptedCpuId(uint32_t leaf, uint32_t regs[4]) {
  auto it = g_Leaves.find(leaf);
  for (int i = 0; i < 4; ++i) regs[i] = it == g_Leaves.end() ? 0 : it->second[i];
}

uint32_t Word(const char* four) {
  uint32_t v;
  std::memcpy(&v, four, 4);
  return v;
}

void SetBrand(const char (&text)[48]) {
  for (uint32_t i = 0; i < 3; ++i) {
    std::array<uint32_t, 4> r;
    std::memcpy(r.data(), text + 16 * i, 16);
    g_Leaves[0x80000002u + i] = r;
  }
}

TEST(CpuInfo, NoCpuIdGivesNoFeaturesAndEmptyStrings) {
  g_Leaves = {{1, {0, 0, 0, 0xFFFFFFFF}}};
  CCpuInfo info(false, &ScriptedCpuId);
  EXPECT_EQ(info.GetFeatures(), 0u);
  EXPECT_EQ(info.GetVendor(), "");
  EXPECT_EQ(info.GetBrand(), "");
}

TEST(CpuInfo, FeatureBitsVendorAndBrand) {
  g_Leaves.clear();
  g_Leaves[0] = {1, Word("Genu"), Word("ntel"), Word("ineI")};
  g_Leaves[1] = {0, 0, 0, (1u << 23) | (1u << 26)};  // MMX, SSE2
  g_Leaves[0x80000000u] = {0x80000004u, 0, 0, 0};
  g_Leaves[0x80000001u] = {0, 0, 0, (1u << 31) | (1u << 30)};
  char brand[48] = "Test Processor @ 2.40GHz";
  SetBrand(brand);
  CCpuInfo info(true, &ScriptedCpuId);
  EXPECT_EQ(info.GetFeatures(), DWORD(CPU_FEATURE_MMX | CPU_FEATURE_SSE2 | CPU_FEATURE_3DNOW | CPU_FEATURE_3DNOW_EXT));
  EXPECT_EQ(info.GetVendor(), "GenuineIntel");
  EXPECT_EQ(info.GetBrand(), "Test Processor @ 2.40GHz");

  // Without extended leaves: no 3DNow! bits and no brand.
  g_Leaves[0x80000000u] = {0x80000000u, 0, 0, 0};
  g_Leaves[1] = {0, 0, 0, 1u << 25};
  CCpuInfo basic(true, &ScriptedCpuId);
  EXPECT_EQ(basic.GetFeatures(), DWORD(CPU_FEATURE_SSE));
  EXPECT_EQ(basic.GetBrand(), "");
}

// A brand that fills all 48 bytes has no terminator: it is read up to 48
// bytes, never past them.
TEST(CpuInfo, BrandWithoutZeroByteIsBoundedAt48) {
  g_Leaves.clear();
  g_Leaves[0x80000000u] = {0x80000004u, 0, 0, 0};
  char brand[48];
  for (int i = 0; i < 48; ++i) brand[i] = char('A' + i % 26);
  SetBrand(brand);
  CCpuInfo info(true, &ScriptedCpuId);
  EXPECT_EQ(info.GetBrand(), std::string(brand, 48));
}

TEST(CpuInfo, OverrideReplacesTheFeatureBitsUntilCleared) {
  const DWORD real = CCpuInfo::GetInstance()->GetFeatures();
  EXPECT_EQ(GetCpuFeatures(), real);
  for (DWORD f : {0u, 1u, 2u, 3u, 31u}) {
    SetCpuFeaturesOverride(f);
    EXPECT_EQ(GetCpuFeatures(), f);
  }
  ClearCpuFeaturesOverride();
  EXPECT_EQ(GetCpuFeatures(), real);
  EXPECT_EQ(CCpuInfo::GetInstance(), CCpuInfo::GetInstance());
}

TEST(CpuInfo, MeasuredClockRate) {
  EXPECT_EQ(MeasureCpuMHz(0), 0);
  // The time-stamp counter of any processor this runs on ticks faster than
  // 100 MHz and slower than 20 GHz.
  const int64_t mhz = MeasureCpuMHz(50);
  EXPECT_GT(mhz, 100);
  EXPECT_LT(mhz, 20000);
}

// Every caller that races for the object gets the same one.
TEST(CpuInfo, OneInstanceForConcurrentCallers) {
  std::vector<std::thread> threads;
  std::vector<CCpuInfo*> got(8);
  for (int i = 0; i < 8; ++i) threads.emplace_back([&got, i] { got[i] = CCpuInfo::GetInstance(); });
  for (auto& t : threads) t.join();
  for (CCpuInfo* p : got) EXPECT_EQ(p, CCpuInfo::GetInstance());
}

TEST(CpuIntrinsics, TimeStampCounterMovesForward) {
  const uint64_t a = win32::ReadTimeStampCounter();
  volatile unsigned spin = 0;
  for (unsigned i = 0; i < 100000; ++i) spin = spin + i;
  EXPECT_GT(win32::ReadTimeStampCounter(), a);
}

#if defined(__x86_64__)
TEST(CpuIntrinsics, CpuIdAnswersTheVendorLeaf) {
  ASSERT_TRUE(win32::HasCpuId());
  uint32_t r[4];
  win32::CpuId(0, r);
  EXPECT_GE(r[0], 1u);  // highest basic leaf
  char vendor[12];
  std::memcpy(vendor, &r[1], 4);
  std::memcpy(vendor + 4, &r[3], 4);
  std::memcpy(vendor + 8, &r[2], 4);
  EXPECT_EQ(std::string(vendor, 12), CCpuInfo::GetInstance()->GetVendor());
}

TEST(CpuInfo, ThisProcessorHasMmxSseAndSse2) {
  const CCpuInfo* info = CCpuInfo::GetInstance();
  EXPECT_EQ(info->GetFeatures() & 7u, 7u);
  EXPECT_EQ(info->GetVendor().size(), 12u);
  EXPECT_LE(info->GetBrand().size(), 48u);
}
#endif

}  // namespace
