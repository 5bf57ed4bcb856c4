#include "platform/win32/com.h"

namespace {
thread_local int t_comCount = 0;
}

HRESULT CoInitialize(LPVOID) { return t_comCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (t_comCount > 0) --t_comCount;
}

namespace win32 {
int ComInitCount() { return t_comCount; }
}  // namespace win32
