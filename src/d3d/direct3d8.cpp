/*
 * Ties one Direct3D 8 object, with its capabilities and device, to each drawing window. The
 * manager's static calls all work on one list under one lock: Initialize adds an object for a
 * window, Find looks it up and Destroy removes it. The free functions at the end start from the
 * calling thread's window and go through Find, so Initialize must have run for that window first.
 * The video memory query takes another path, through the DirectDraw manager.
 */
#include "d3d/direct3d8.h"

#include <cstring>

#include "d3d/d3d_device.h"
#include "d3d/d3d_device_caps.h"
#include "d3d/d3d_error.h"
#include "d3d/direct_draw.h"
#include "d3d/reset_notify_registry.h"
#include "d3d/window_objects_internal.h"
#include "foundation/logger.h"
#include "foundation/singleton.h"
#include "foundation/thread_registry.h"
#include "platform/ddraw/ddraw.h"
#include "platform/win32/message_box.h"

CDirect3D8::CDirect3D8(HWND window) : m_hWnd(window), m_pDirect3D(nullptr), m_pDevice(nullptr), m_pCaps(nullptr) {
  m_pDirect3D = Direct3DCreate8(D3D_SDK_VERSION);
  // Both objects receive this pointer while the constructor is still running, so the interface is
  // fetched before them and the capabilities are already in place when the device is built.
  m_pCaps = new CD3DDeviceCaps(this, 0, D3DDEVTYPE_HAL);
  m_pDevice = new CD3DDevice(this);
  if (!m_pDirect3D) {
    LogPrintf("CDirect3D8::CDirect3D8() Direct3D作成に失敗しました");
    MessageBoxA(nullptr, "CDirect3D8::CDirect3D8() Direct3D作成に失敗しました\nDirectX8に対応したデバイスドライバが必要です。",
                "error", MB_ICONERROR);
  }
}

CDirect3D8::~CDirect3D8() {
  delete m_pDevice;
  m_pDevice = nullptr;
  delete m_pCaps;
  m_pCaps = nullptr;
  // The interface goes last, because the two objects above were given this object and can reach
  // the interface through it until they are gone.
  if (m_pDirect3D) m_pDirect3D->Release();
  m_pDirect3D = nullptr;
}

IDirect3DDevice8* CDirect3D8::CreateDevice(D3DPRESENT_PARAMETERS* presentParameters, UINT adapter,
                                           D3DDEVTYPE deviceType, DWORD behaviorFlags) {
  if (!m_pDirect3D) return nullptr;
  IDirect3DDevice8* device = nullptr;
  HRESULT hr = m_pDirect3D->CreateDevice(adapter, deviceType, m_hWnd, behaviorFlags, presentParameters, &device);
  if (FAILED(hr)) {
    LogPrintf("CDirect3D8::CreateDevice() CreateDevice()に失敗[APIReturnValue:%s]", D3DErrorToString(hr).c_str());
    return nullptr;
  }
  // The interface carries one reference, which passes to the caller.
  return device;
}

bool CDirect3D8::GetAdapterDisplayMode(D3DDISPLAYMODE* mode, UINT adapter) {
  if (!m_pDirect3D) return false;
  std::memset(mode, 0, sizeof *mode);
  HRESULT hr = m_pDirect3D->GetAdapterDisplayMode(adapter, mode);
  if (FAILED(hr)) {
    LogPrintf("CDirect3D8::GetAdapterDisplayMode() GetAdapterDisplayMode()に失敗[APIReturnValue:%s]",
              D3DErrorToString(hr).c_str());
    // Cleared a second time, since a failed call may have written part of the mode.
    std::memset(mode, 0, sizeof *mode);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
CDirect3D8Manager* CDirect3D8Manager::GetInstance() { return CSingleton<CDirect3D8Manager>::GetInstance(); }

CDirect3D8Manager::CDirect3D8Manager() {
  // Made first, so it dies after this manager, whose destructor deletes the
  // devices left at exit and so tells their resources.
  CResetNotifyRegistry::GetInstance();
}

CDirect3D8Manager::~CDirect3D8Manager() {
  DeleteWindowObjects(m_Objects, "CDirect3D8Manager::~CDirect3D8Manager() Direct3Dが解放されずにいるものがあります");
}

bool CDirect3D8Manager::Initialize(HWND window) {
  CDirect3D8Manager* m = GetInstance();
  // The constructor cannot return a failure, so the lambda tells the helper whether the new object
  // is usable: one without an interface is not kept.
  return AddWindowObject(m->m_Objects, m->m_Lock, window,
                         "CDirect3DManager::Initialize() hWndにDirect3Dが複数作成されようとしました",
                         [](CDirect3D8* o) { return o->GetDirect3D() != nullptr; });
}

CDirect3D8* CDirect3D8Manager::Find(HWND window) {
  // Answered before the manager or its lock is touched.
  if (!window) return nullptr;
  CDirect3D8Manager* m = GetInstance();
  return FindWindowObject(m->m_Objects, m->m_Lock, window);
}

void CDirect3D8Manager::Destroy(HWND window) {
  CDirect3D8Manager* m = GetInstance();
  RemoveWindowObject(m->m_Objects, m->m_Lock, window);
}

// ---------------------------------------------------------------------------
bool GetAvailableVideoMemory(DWORD* total, DWORD* free) {
  HWND window = GetCurrentThreadHWnd();
  CDirectDraw* dd = CDirectDrawManager::Find(window);
  // Remembers whether this call added the object. One that was there before stays listed; one made
  // here is destroyed again on both ways out.
  bool made = false;
  if (!dd) {
    made = CDirectDrawManager::Initialize(window);
    dd = CDirectDrawManager::Find(window);
  }
  if (!dd || !dd->GetDirectDraw()) {
    if (made) CDirectDrawManager::Destroy(window);
    return false;
  }
  DDSCAPS2 caps;
  // DDSCAPS2 has more capability words than the one set below, and they must be zero so as not to
  // narrow the query.
  std::memset(&caps, 0, sizeof caps);
  caps.dwCaps = DDSCAPS_VIDEOMEMORY;
  bool ok = SUCCEEDED(dd->GetDirectDraw()->GetAvailableVidMem(&caps, total, free));
  if (!ok) {
    *total = 0;
    *free = 0;
  }
  if (made) CDirectDrawManager::Destroy(window);
  return ok;
}

CD3DDevice* GetD3DDevice() {
  CDirect3D8* o = CDirect3D8Manager::Find(GetCurrentThreadHWnd());
  return o ? o->GetDevice() : nullptr;
}

CD3DDeviceCaps* GetD3DDeviceCaps() {
  CDirect3D8* o = CDirect3D8Manager::Find(GetCurrentThreadHWnd());
  return o ? o->GetDeviceCaps() : nullptr;
}
