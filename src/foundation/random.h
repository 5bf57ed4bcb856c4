// The Mersenne twister MT19937 with the 1998 reference seeding. Effects make
// one per use; the default constructor seeds it from timeGetTime.
#pragma once

#include <cstdint>

class CRandom {
 public:
  CRandom();
  explicit CRandom(uint32_t seed) { Seed(seed); }
  virtual ~CRandom() = default;

  void Seed(uint32_t seed);
  uint32_t Next();
  // Next() modulo n; 0 (without advancing) when n is 0.
  uint32_t Random(uint32_t n);

 private:
  void Generate();

  uint32_t m_State[624];
  int32_t m_Index = 625;  // 625: never seeded
};
