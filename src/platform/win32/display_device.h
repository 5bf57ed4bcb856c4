// The display adapter as the display-device enumeration reports it: one
// primary device attached to the desktop. Device contexts (GetDC,
// GetDeviceCaps) are the GDI layer's (platform/gdi/gdi.h). Thread-safe.
#pragma once

#include "platform/win32/win_types.h"

struct DISPLAY_DEVICEA {
  DWORD cb;
  CHAR DeviceName[32];
  CHAR DeviceString[128];
  DWORD StateFlags;
  CHAR DeviceID[128];
  CHAR DeviceKey[128];
};
static_assert(sizeof(DISPLAY_DEVICEA) == 424, "DISPLAY_DEVICEA keeps its 424-byte size");

#define DISPLAY_DEVICE_ATTACHED_TO_DESKTOP 0x00000001
#define DISPLAY_DEVICE_PRIMARY_DEVICE 0x00000004

// The one display adapter (device null, index 0); FALSE for any other index,
// a named device or a record whose cb is smaller than the record.
BOOL EnumDisplayDevicesA(LPCSTR device, DWORD deviceIndex, DISPLAY_DEVICEA* displayDevice, DWORD flags);
