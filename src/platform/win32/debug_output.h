// The debugger output: written to stderr, converted from Shift-JIS to UTF-8.
#pragma once

#include "platform/win32/win_types.h"

void OutputDebugStringA(LPCSTR text);
