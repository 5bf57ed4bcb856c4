// Per-thread last-error value, as GetLastError/SetLastError keep it.
#pragma once

#include "platform/win32/win_types.h"

DWORD GetLastError();
void SetLastError(DWORD error);
