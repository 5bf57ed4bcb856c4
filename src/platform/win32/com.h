// COM initialisation, counted per thread: the first CoInitialize of a thread
// answers S_OK, later ones S_FALSE; each CoUninitialize ends one.
#pragma once

#include "platform/win32/win_types.h"

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

namespace win32 {
// How often the calling thread is initialised (for tests).
int ComInitCount();
}  // namespace win32
