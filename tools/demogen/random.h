// A small fixed-seed generator (xorshift64*), the same sequence on every
// machine and library, so generated files are byte-identical across runs.
#pragma once

#include <cstdint>

class Random {
 public:
  explicit Random(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return uint32_t((m_state * 0x2545F4914F6CDD1Dull) >> 32);
  }
  // Uniform in [0, 1).
  float Unit() { return float(Next() >> 8) / 16777216.0f; }
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

 private:
  uint64_t m_state;
};
