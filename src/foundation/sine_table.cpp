#include "foundation/sine_table.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

const CSineTable& Table() {
  static const CSineTable table;
  return table;
}

// Filled during start-up, before the program entry runs.
const CSineTable& g_startupFill = Table();
}  // namespace

CSineTable::CSineTable() {
  for (int i = 0; i < 512; ++i) {
    m_Table[i] = static_cast<int32_t>(std::sin(i * 2.0 * kPi / 512.0) * 65536.0);
  }
}

int32_t FixedSin(int32_t angle) { return Table().Get(angle); }
