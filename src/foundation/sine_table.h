// Fixed-point sine in 512 steps per turn (16.16: 65536 stands for 1.0).
#pragma once

#include <cstdint>

class CSineTable {
 public:
  CSineTable();
  virtual ~CSineTable() = default;
  int32_t Get(int32_t angle) const { return m_Table[angle & 511]; }

 private:
  int32_t m_Table[512];
};

// table[angle & 511]; angles wrap. The cosine is FixedSin(angle + 128).
int32_t FixedSin(int32_t angle);
