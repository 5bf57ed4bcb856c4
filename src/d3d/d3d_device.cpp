// CD3DDevice: construction, creation with its fall-back chain, reset, loss
// and restore, destruction.
#include "d3d/d3d_device.h"

#include <cstring>

#include "app/app_base.h"
#include "d3d/d3d_device_caps.h"
#include "d3d/d3d_error.h"
#include "d3d/direct3d8.h"
#include "d3d/reset_notify_registry.h"
#include "foundation/logger.h"
#include "foundation/thread_registry.h"
#include "platform/win32/window.h"

CD3DDevice::CD3DDevice(CDirect3D8* owner)
    : m_pOwner(nullptr),
      m_pDevice(nullptr),
      m_BackBufferWidth(0),
      m_BackBufferHeight(0),
      m_ColorDepth(0),
      m_InScene(0),
      m_pSavedRenderTarget(nullptr),
      m_pSavedDepthSurface(nullptr),
      m_Lost(0) {
  CCriticalLock lock(&m_Lock);
  ClearStateCache();
  m_pOwner = owner;
  CreateDevice(0, 0, 0);
  ResetRenderState();
  ResourceManagerDiscardBytes(0);
  m_pSavedRenderTarget = GetRenderTargetSurface();
  m_pSavedDepthSurface = GetRenderZBufferSurface();
  m_SavedViewport = GetViewport();
  CD3DDeviceCaps* caps = GetDeviceCaps();
  m_TexturePool.SetCapacity(CD3DTexturePool::CapacityForVideoMemory(caps ? caps->GetTotalVideoMemory() : 0));
}

CD3DDevice::~CD3DDevice() {
  CCriticalLock lock(&m_Lock);
  NotifyDeviceDestroy(GetCurrentThreadHWnd());
  ReleaseSavedSurfaces();
  ResetRenderState();
  ResourceManagerDiscardBytes(0);
  ReleaseDevice();
  m_Lights.clear();
  m_TexturePool._ReleaseAllTexture();
}

void CD3DDevice::ReleaseSavedSurfaces() {
  if (m_pSavedRenderTarget) m_pSavedRenderTarget->Release();
  if (m_pSavedDepthSurface) m_pSavedDepthSurface->Release();
  m_pSavedRenderTarget = nullptr;
  m_pSavedDepthSurface = nullptr;
}

void CD3DDevice::ReleaseDevice() {
  CCriticalLock lock(&m_Lock);
  if (m_pDevice) m_pDevice->Release();
  m_pDevice = nullptr;
  m_BackBufferWidth = 0;
  m_BackBufferHeight = 0;
  m_ColorDepth = 0;
  m_InScene = 0;
}

void CD3DDevice::GetBackBufferSize(UINT* width, UINT* height) {
  CCriticalLock lock(&m_Lock);
  if (width) *width = m_BackBufferWidth;
  if (height) *height = m_BackBufferHeight;
}

bool CD3DDevice::BuildPresentParameters(UINT* width, UINT* height, int, D3DPRESENT_PARAMETERS* pp) {
  std::memset(pp, 0, sizeof *pp);
  if (*width == 0 && *height == 0) {
    RECT rc{};
    GetClientRect(m_pOwner->GetHWnd(), &rc);
    *width = (UINT)(rc.right - rc.left);
    *height = (UINT)(rc.bottom - rc.top);
  }
  D3DDISPLAYMODE mode{};
  if (!m_pOwner->GetAdapterDisplayMode(&mode, 0)) std::memset(&mode, 0, sizeof mode);
  // Always windowed: Direct3D sizes the back buffer to the client area.
  pp->BackBufferWidth = 0;
  pp->BackBufferHeight = 0;
  pp->BackBufferFormat = mode.Format;
  pp->BackBufferCount = 1;
  pp->MultiSampleType = D3DMULTISAMPLE_NONE;
  pp->SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp->hDeviceWindow = nullptr;
  pp->Windowed = TRUE;
  pp->EnableAutoDepthStencil = FALSE;
  pp->AutoDepthStencilFormat = D3DFMT_D16;
  pp->Flags = 0;
  pp->FullScreen_RefreshRateInHz = 0;
  pp->FullScreen_PresentationInterval = 0;
  return true;
}

bool CD3DDevice::CreateChain(UINT width, UINT height, int depth) {
  D3DPRESENT_PARAMETERS pp;
  BuildPresentParameters(&width, &height, depth, &pp);
  struct Attempt {
    D3DDEVTYPE type;
    DWORD behavior;
    const char* failure;
  };
  static const Attempt kAttempts[] = {
      {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
       "CD3DDevice::CreateDevice() D3D_HAL/HardwareVertex での作成に失敗"},
      {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
       "CD3DDevice::CreateDevice() D3D_HAL/SoftwareVertex での作成に失敗"},
      {D3DDEVTYPE_SW, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
       "CD3DDevice::CreateDevice() D3D_SW/SoftwareVertex での作成に失敗"},
      {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
       "CD3DDevice::CreateDevice() D3D_REF/SoftwareVertex での作成に失敗"},
  };
  for (const Attempt& a : kAttempts) {
    D3DPRESENT_PARAMETERS attempt = pp;
    m_pDevice = m_pOwner->CreateDevice(&attempt, 0, a.type, a.behavior);
    if (m_pDevice) break;
    LogPrintf("%s", a.failure);
  }
  if (!m_pDevice) {
    LogPrintf("CD3DDevice::CreateDevice() 以降Direct3Dを使用することができません");
    return false;
  }
  m_BackBufferWidth = width;
  m_BackBufferHeight = height;
  m_ColorDepth = depth;
  ResetRenderState();
  return true;
}

bool CD3DDevice::CreateDevice(UINT width, UINT height, int depth) {
  CCriticalLock lock(&m_Lock);
  ReleaseDevice();
  if (!m_pOwner) return false;
  return CreateChain(width, height, depth);
}

bool CD3DDevice::ResetDevice(UINT width, UINT height, int depth) {
  CCriticalLock lock(&m_Lock);
  IApp* app = GetThreadApp(nullptr);
  CWindowBase* window = app ? app->GetWindow() : nullptr;
  if (!window || !window->IsActive() || IsIconic(window->GetHWnd())) return false;
  if (IsDeviceStillLost()) return false;
  if (!m_pOwner) return false;
  if (!m_pDevice) return CreateChain(width, height, depth);
  D3DPRESENT_PARAMETERS pp;
  BuildPresentParameters(&width, &height, depth, &pp);
  HRESULT hr = m_pDevice->Reset(&pp);
  if (SUCCEEDED(hr)) {
    m_BackBufferWidth = width;
    m_BackBufferHeight = height;
    m_ColorDepth = depth;
    ResetRenderState();
    return true;
  }
  LogPrintf("CD3DDevice::ResetDevice() Reset()に失敗[APIReturnValue:%s]", D3DErrorToString(hr).c_str());
  m_pDevice->Release();
  m_pDevice = nullptr;
  m_InScene = 0;
  return CreateChain(width, height, depth);
}

bool CD3DDevice::IsDeviceLost() {
  CCriticalLock lock(&m_Lock);
  if (!m_pDevice || m_Lost) return true;
  return FAILED(m_pDevice->TestCooperativeLevel());
}

bool CD3DDevice::IsDeviceStillLost() {
  CCriticalLock lock(&m_Lock);
  return m_pDevice && m_pDevice->TestCooperativeLevel() == D3DERR_DEVICELOST;
}

bool CD3DDevice::Restore() {
  CCriticalLock lock(&m_Lock);
  HWND window = GetCurrentThreadHWnd();
  if (!m_Lost) NotifyDeviceLost(window);
  ReleaseSavedSurfaces();
  // The flag is cleared for the reset itself, so the defaults that the reset
  // sends reach the new device also after an earlier failed restore.
  m_Lost = 0;
  if (!ResetDevice(m_BackBufferWidth, m_BackBufferHeight, m_ColorDepth)) {
    m_Lost = 1;
    return false;
  }
  m_Lost = 0;
  m_pSavedRenderTarget = GetRenderTargetSurface();
  m_pSavedDepthSurface = GetRenderZBufferSurface();
  NotifyDeviceReset(window);
  return true;
}

CD3DDeviceCaps* CD3DDevice::GetDeviceCaps() { return m_pOwner ? m_pOwner->GetDeviceCaps() : nullptr; }
