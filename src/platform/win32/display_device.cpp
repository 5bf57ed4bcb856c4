#include "platform/win32/display_device.h"

#include <cstdio>
#include <cstring>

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
