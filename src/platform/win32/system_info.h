// Operating-system version and memory figures.
#pragma once

#include "platform/win32/win_types.h"

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

#define GR_GDIOBJECTS 0
#define GR_USEROBJECTS 1

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;

struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};
typedef MEMORYSTATUS* LPMEMORYSTATUS;

// Reports one fixed NT version (5.1, build 2600, "Service Pack 3"). The record's
// size field must name OSVERSIONINFOA or OSVERSIONINFOEXA.
BOOL GetVersionExA(LPOSVERSIONINFOA versionInfo);
// The packed form: major in the low byte, minor in the next, build in the high word
// (top bit clear: an NT system).
DWORD GetVersion();
// Physical, swap and address-space figures of this machine and process.
void GlobalMemoryStatus(LPMEMORYSTATUS buffer);
// No GDI or user object counts are kept here: 0.
DWORD GetGuiResources(HANDLE process, DWORD flags);
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
