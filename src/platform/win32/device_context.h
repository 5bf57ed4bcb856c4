// Device contexts: the screen's (GetDC of a window or of null) and memory
// contexts over pixels that another layer owns (a DirectDraw surface hands one
// out from its GetDC). The GDI layer draws text into a memory context by
// reading its pixel description (GetMemoryDcPixels). GetDeviceCaps answers the
// colour depth and refresh rate: for the screen those of the current display
// mode (EnumDisplaySettingsA), so every layer reports the same depth.
// Thread-safe; a context is valid until it is released or deleted.
#pragma once

#include "platform/win32/win_types.h"

#define BITSPIXEL 12
#define VREFRESH 116

// A context of the screen for window (null: the whole screen).
HDC GetDC(HWND window);
// 1 when dc was a screen context from GetDC, else 0.
int ReleaseDC(HWND window, HDC dc);
// BITSPIXEL or VREFRESH of the context (0 for any other index or an unknown
// context; a memory context's refresh rate is 0).
int GetDeviceCaps(HDC dc, int index);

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

namespace win32 {

// The pixels behind a memory context; bits stay owned by its creator.
struct MemoryDcPixels {
  BYTE* bits;
  LONG width;
  LONG height;
  LONG pitch;
  int bitsPerPixel;
  DWORD redMask;
  DWORD greenMask;
  DWORD blueMask;
};
HDC CreateMemoryDc(const MemoryDcPixels& pixels);
// False for a context that is not a live memory context.
bool GetMemoryDcPixels(HDC dc, MemoryDcPixels* pixels);
void DeleteMemoryDc(HDC dc);

}  // namespace win32
