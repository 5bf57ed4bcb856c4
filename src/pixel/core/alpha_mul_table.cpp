#include "pixel/core/alpha_mul_table.h"

BYTE g_AlphaMulTable[65536];

namespace {

void FillAlphaMulTable() {
  for (uint32_t w = 0; w < 256; ++w)
    for (uint32_t v = 0; v < 256; ++v) g_AlphaMulTable[w << 8 | v] = BYTE(w * v / 255);
}

// The table is also filled during static initialisation, so code that runs
// before the application environment (tests, tools) finds it ready.
const bool g_TableFilledAtLoad = (FillAlphaMulTable(), true);

}  // namespace

void BuildPixelTables() { FillAlphaMulTable(); }
