// One CDirect3D8 per drawing window: the IDirect3D8 interface, the
// capabilities object and the wrapped device, kept by the process-wide
// CDirect3D8Manager under the window handle. Inside a CDirect3D8 the
// capabilities are built before the device and destroyed after it.
//
// Initialize and Destroy are serialised with each other from any thread, and
// make or delete the object outside the lock that Find takes, so what the
// device tells its resources meanwhile may Find it (see
// window_objects_internal.h); a pointer from Find stays valid until Destroy of
// that window, which only the window's own renderer calls. The manager makes
// the reset registry before itself, so objects left at exit are deleted while
// the registry still stands. Drawing code reaches the device of the calling
// thread's window with GetD3DDevice (null when that window has none).
#pragma once

#include <list>

#include "foundation/critical_section.h"
#include "platform/d3d8/d3d8.h"

class CD3DDevice;
class CD3DDeviceCaps;
template <class T>
class CSingleton;

class CDirect3D8 {
 public:
  // Direct3DCreate8, then the capabilities, then the device (both built also
  // when Direct3D could not be made; that failure is logged and shown).
  explicit CDirect3D8(HWND window);
  // The device first, then the capabilities, then the interface.
  virtual ~CDirect3D8();
  CDirect3D8(const CDirect3D8&) = delete;
  CDirect3D8& operator=(const CDirect3D8&) = delete;

  HWND GetHWnd() { return m_hWnd; }
  IDirect3D8* GetDirect3D() { return m_pDirect3D; }
  CD3DDevice* GetDevice() { return m_pDevice; }
  CD3DDeviceCaps* GetDeviceCaps() { return m_pCaps; }
  // A device with this window as focus window; null (logged unless there is
  // no interface) on failure.
  IDirect3DDevice8* CreateDevice(D3DPRESENT_PARAMETERS* presentParameters, UINT adapter, D3DDEVTYPE deviceType,
                                 DWORD behaviorFlags);
  // False (the mode untouched) without an interface; false (logged, the mode
  // zeroed) when Direct3D fails.
  bool GetAdapterDisplayMode(D3DDISPLAYMODE* mode, UINT adapter);

 private:
  HWND m_hWnd;
  IDirect3D8* m_pDirect3D;
  CD3DDevice* m_pDevice;
  CD3DDeviceCaps* m_pCaps;
};

class CDirect3D8Manager {
 public:
  static CDirect3D8Manager* GetInstance();
  // Deletes (after a log line) what was not destroyed.
  virtual ~CDirect3D8Manager();

  // False (logged) for a window already listed, false when Direct3D could
  // not be made (the object is deleted again).
  static bool Initialize(HWND window);
  // Null for an unlisted or null window.
  static CDirect3D8* Find(HWND window);
  // Nothing for an unlisted window.
  static void Destroy(HWND window);

 private:
  friend class CSingleton<CDirect3D8Manager>;
  CDirect3D8Manager();

  std::list<CDirect3D8*> m_Objects;
  CCriticalSection m_Lock;
};

// The video memory of DirectDraw's video-memory surfaces (DDSCAPS_VIDEOMEMORY).
// Uses the window's DirectDraw object, or makes one for the call; false with
// the outputs untouched when there is none, false with both 0 when the query
// fails.
bool GetAvailableVideoMemory(DWORD* total, DWORD* free);

// The device and capabilities of the calling thread's window, or null.
CD3DDevice* GetD3DDevice();
CD3DDeviceCaps* GetD3DDeviceCaps();
