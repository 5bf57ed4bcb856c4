#include "foundation/random.h"

#include "platform/win32/clock.h"

namespace {
constexpr int kN = 624;
constexpr int kM = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
}  // namespace

CRandom::CRandom() { Seed(timeGetTime()); }

void CRandom::Seed(uint32_t seed) {
  for (int i = 0; i < kN; ++i) {
    m_State[i] = seed & 0xFFFF0000u;
    seed = 69069u * seed + 1u;
    m_State[i] |= seed >> 16;
    seed = 69069u * seed + 1u;
  }
  m_Index = kN;
}

void CRandom::Generate() {
  if (m_Index == kN + 1) Seed(4357);
  for (int k = 0; k < kN; ++k) {
    uint32_t y = (m_State[k] & kUpperMask) | (m_State[(k + 1) % kN] & kLowerMask);
    m_State[k] = m_State[(k + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
  }
  m_Index = 0;
}

uint32_t CRandom::Next() {
  if (m_Index >= kN) Generate();
  uint32_t y = m_State[m_Index++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

uint32_t CRandom::Random(uint32_t n) {
  if (n == 0) return 0;
  return Next() % n;
}
