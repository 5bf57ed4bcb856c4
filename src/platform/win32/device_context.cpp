#include "platform/win32/device_context.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win32/display_mode.h"

namespace {

struct Context {
  bool screen;
  win32::MemoryDcPixels pixels;
};

std::mutex& ContextsMutex() {
  static std::mutex m;
  return m;
}
std::map<HDC, Context*>& Contexts() {
  static std::map<HDC, Context*> contexts;
  return contexts;
}

HDC Add(Context* c) {
  HDC dc = reinterpret_cast<HDC>(c);
  std::lock_guard<std::mutex> lock(ContextsMutex());
  Contexts()[dc] = c;
  return dc;
}

// Removes dc when it is of the kind asked; true when it was.
bool Remove(HDC dc, bool screen) {
  Context* c = nullptr;
  {
    std::lock_guard<std::mutex> lock(ContextsMutex());
    auto it = Contexts().find(dc);
    if (it == Contexts().end() || it->second->screen != screen) return false;
    c = it->second;
    Contexts().erase(it);
  }
  delete c;
  return true;
}

}  // namespace

HDC GetDC(HWND) { return Add(new Context{true, {}}); }

int ReleaseDC(HWND, HDC dc) { return Remove(dc, true) ? 1 : 0; }

int GetDeviceCaps(HDC dc, int index) {
  bool screen;
  int bits;
  {
    std::lock_guard<std::mutex> lock(ContextsMutex());
    auto it = Contexts().find(dc);
    if (it == Contexts().end()) return 0;
    screen = it->second->screen;
    bits = it->second->pixels.bitsPerPixel;
  }
  if (index != BITSPIXEL && index != VREFRESH) return 0;
  if (!screen) return index == BITSPIXEL ? bits : 0;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return 0;
  return index == BITSPIXEL ? (int)mode.dmBitsPerPel : (int)mode.dmDisplayFrequency;
}

BOOL EnumDisplayDevicesA(LPCSTR device, DWORD deviceIndex, DISPLAY_DEVICEA* dd, DWORD) {
  if (device || deviceIndex != 0 || !dd || dd->cb < sizeof(DISPLAY_DEVICEA)) return FALSE;
  DWORD cb = dd->cb;
  std::memset(dd, 0, sizeof *dd);
  dd->cb = cb;
  std::snprintf(dd->DeviceName, sizeof dd->DeviceName, "%s", "\\\\.\\DISPLAY1");
  std::snprintf(dd->DeviceString, sizeof dd->DeviceString, "%s", "Software Display Adapter");
  dd->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;
  std::snprintf(dd->DeviceID, sizeof dd->DeviceID, "%s", "SOFTWARE\\DISPLAY");
  return TRUE;
}

namespace win32 {

HDC CreateMemoryDc(const MemoryDcPixels& pixels) { return Add(new Context{false, pixels}); }

bool GetMemoryDcPixels(HDC dc, MemoryDcPixels* pixels) {
  std::lock_guard<std::mutex> lock(ContextsMutex());
  auto it = Contexts().find(dc);
  if (it == Contexts().end() || it->second->screen) return false;
  if (pixels) *pixels = it->second->pixels;
  return true;
}

void DeleteMemoryDc(HDC dc) { Remove(dc, false); }

}  // namespace win32
