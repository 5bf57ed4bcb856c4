#include "foundation/os_info.h"

#include <time.h>

#include <cstring>

#include "platform/win32/system_info.h"

bool GetLocalDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second) {
  time_t now = time(nullptr);
  struct tm t;
  if (!localtime_r(&now, &t)) return false;
  year = t.tm_year + 1900;
  month = t.tm_mon + 1;
  day = t.tm_mday;
  hour = t.tm_hour;
  minute = t.tm_min;
  second = t.tm_sec;
  return true;
}

bool IsWindowsNT() { return (GetVersion() & 0x80000000u) == 0; }

int GetOSVersion(int* servicePack) {
  if (servicePack) *servicePack = 0;
  OSVERSIONINFOEXA ex;
  std::memset(&ex, 0, sizeof ex);
  ex.dwOSVersionInfoSize = sizeof ex;
  OSVERSIONINFOA* info = reinterpret_cast<OSVERSIONINFOA*>(&ex);
  if (GetVersionExA(info)) {
    if (servicePack) *servicePack = ex.wServicePackMajor;
  } else {
    ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(info)) return 0;
  }
  DWORD major = ex.dwMajorVersion;
  DWORD minor = ex.dwMinorVersion;
  char sp = ex.szCSDVersion[1];
  switch (ex.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
      return 1;
    case VER_PLATFORM_WIN32_WINDOWS:
      if (major < 4) return 1;
      if (major > 4) return 12;
      if (minor == 0) return (sp == 'B' || sp == 'C') ? 3 : 2;
      if (minor == 10) return sp == 'A' ? 5 : 4;
      if (minor == 90) return 6;
      return 1;
    case VER_PLATFORM_WIN32_NT:
      if (major <= 4) return 7;
      if (major == 5) return minor == 0 ? 8 : minor == 1 ? 9 : minor == 2 ? 10 : 12;
      if (major == 6) return 11;
      return 12;
    default:
      return 0;
  }
}

int GetOSVersionCode() { return GetOSVersion(nullptr); }
