// The 8-bit multiply table: every product of two levels in the software
// blends is (a x b) / 255 truncated, read from this table.
#pragma once

#include <cstdint>

#include "platform/win32/win_types.h"

// 65,536 entries indexed by weight x 256 + value; entry = weight x value / 255.
extern BYTE g_AlphaMulTable[65536];

// Fills g_AlphaMulTable. Called once during start-up, before the first blit;
// the table is only read afterwards.
void BuildPixelTables();

// (a x b) / 255 truncated; only the low 8 bits of each argument count.
inline BYTE AlphaMul(uint32_t a, uint32_t b) { return g_AlphaMulTable[(b & 0xFF) << 8 | (a & 0xFF)]; }

// The table entry at index (weight x 256 + value, formed by the caller).
inline BYTE AlphaMulLookup(uint32_t index) { return g_AlphaMulTable[index & 0xFFFF]; }
