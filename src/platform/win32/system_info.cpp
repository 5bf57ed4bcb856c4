#include "platform/win32/system_info.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/win32/last_error.h"

namespace {

constexpr DWORD kMajor = 5;
constexpr DWORD kMinor = 1;
constexpr DWORD kBuild = 2600;
constexpr char kServicePack[] = "Service Pack 3";

// A "Name: value kB" figure from a /proc status file, in bytes; 0 when absent.
uint64_t ProcFigure(const char* file, const char* name) {
  std::ifstream in(file);
  std::string line;
  size_t len = std::strlen(name);
  while (std::getline(in, line)) {
    if (line.compare(0, len, name) == 0 && line.size() > len && line[len] == ':') {
      return std::stoull(line.substr(len + 1)) * 1024;
    }
  }
  return 0;
}

}  // namespace

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = kMajor;
  info->dwMinorVersion = kMinor;
  info->dwBuildNumber = kBuild;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  std::memcpy(info->szCSDVersion, kServicePack, sizeof kServicePack);
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
    auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
    ex->wServicePackMajor = 3;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0x0100;  // single user
    ex->wProductType = 1;     // workstation
    ex->wReserved = 0;
  }
  return TRUE;
}

DWORD GetVersion() { return (kBuild << 16) | (kMinor << 8) | kMajor; }

void GlobalMemoryStatus(LPMEMORYSTATUS buffer) {
  if (!buffer) return;
  std::memset(buffer, 0, sizeof *buffer);
  buffer->dwLength = sizeof *buffer;
  uint64_t total = ProcFigure("/proc/meminfo", "MemTotal");
  uint64_t avail = ProcFigure("/proc/meminfo", "MemAvailable");
  uint64_t swapTotal = ProcFigure("/proc/meminfo", "SwapTotal");
  uint64_t swapFree = ProcFigure("/proc/meminfo", "SwapFree");
  if (total == 0) {
    struct sysinfo si;
    if (sysinfo(&si) == 0) {
      total = static_cast<uint64_t>(si.totalram) * si.mem_unit;
      avail = static_cast<uint64_t>(si.freeram) * si.mem_unit;
      swapTotal = static_cast<uint64_t>(si.totalswap) * si.mem_unit;
      swapFree = static_cast<uint64_t>(si.freeswap) * si.mem_unit;
    }
  }
  buffer->dwTotalPhys = total;
  buffer->dwAvailPhys = avail;
  buffer->dwMemoryLoad = total ? static_cast<DWORD>((total - avail) * 100 / total) : 0;
  // The page file figures count physical memory plus swap, as Windows does.
  buffer->dwTotalPageFile = total + swapTotal;
  buffer->dwAvailPageFile = avail + swapFree;
  // User address space of a 64-bit process, less what this process has mapped.
  uint64_t space = uint64_t(1) << 47;
  uint64_t used = ProcFigure("/proc/self/status", "VmSize");
  buffer->dwTotalVirtual = space;
  buffer->dwAvailVirtual = used < space ? space - used : 0;
}

DWORD GetGuiResources(HANDLE /*process*/, DWORD /*flags*/) { return 0; }

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
