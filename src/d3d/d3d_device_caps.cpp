#include "d3d/d3d_device_caps.h"

#include <algorithm>
#include <cstring>

#include "d3d/d3d_error.h"
#include "d3d/direct3d8.h"
#include "foundation/logger.h"

CD3DDeviceCaps::CD3DDeviceCaps(CDirect3D8* owner, UINT adapter, D3DDEVTYPE deviceType)
    : m_Adapter(adapter), m_DeviceType(deviceType), m_pOwner(owner), m_TotalVideoMemory(0), m_FreeVideoMemory(0),
      m_TextureBytes(0) {
  std::memset(&m_Caps, 0, sizeof m_Caps);
  if (!owner) return;
  GetAvailableVideoMemory(&m_TotalVideoMemory, &m_FreeVideoMemory);
  // Without a Direct3D interface there is nothing to ask (its creation
  // failure is reported by the owner).
  IDirect3D8* d3d = owner->GetDirect3D();
  if (!d3d) return;
  HRESULT hr = d3d->GetDeviceCaps(adapter, deviceType, &m_Caps);
  if (FAILED(hr)) {
    LogPrintf("CD3DDeviceCaps::CD3DDeviceCaps() GetDeviceCaps()に失敗[APIReturnValue:%s]", D3DErrorToString(hr).c_str());
    std::memset(&m_Caps, 0, sizeof m_Caps);
    return;
  }
  WriteSystemInfo();
}

DWORD CD3DDeviceCaps::GetMaxTextureWidth() const { return std::min<DWORD>(m_Caps.MaxTextureWidth, 1024); }
DWORD CD3DDeviceCaps::GetMaxTextureHeight() const { return std::min<DWORD>(m_Caps.MaxTextureHeight, 1024); }

void CD3DDeviceCaps::GetMaxTextureSize(DWORD* width, DWORD* height) const {
  *width = GetMaxTextureWidth();
  *height = GetMaxTextureHeight();
}

bool CD3DDeviceCaps::IsPixelShaderVersion(int major, int minor) const {
  int haveMajor = (int)((m_Caps.PixelShaderVersion >> 8) & 0xFF), haveMinor = (int)(m_Caps.PixelShaderVersion & 0xFF);
  return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

void CD3DDeviceCaps::AddTextureBytes(UINT width, UINT height) {
  CCriticalLock lock(&m_Lock);
  m_TextureBytes += (int32_t)(width * height * 4);
}

void CD3DDeviceCaps::SubTextureBytes(UINT width, UINT height) {
  CCriticalLock lock(&m_Lock);
  m_TextureBytes -= (int32_t)(width * height * 4);
}

int32_t CD3DDeviceCaps::GetTextureBytes() {
  CCriticalLock lock(&m_Lock);
  return m_TextureBytes;
}

bool CD3DDeviceCaps::IsTextureFormat(D3DFORMAT format, bool renderTarget, bool depthStencil) {
  if (!m_pOwner || !m_pOwner->GetDirect3D()) return false;
  D3DDISPLAYMODE mode;
  std::memset(&mode, 0, sizeof mode);
  HRESULT hr = m_pOwner->GetDirect3D()->GetAdapterDisplayMode(m_Adapter, &mode);
  if (FAILED(hr)) {
    LogPrintf("CD3DDeviceCaps::IsTextureFormat() GetAdapterDisplayMode()に失敗[APIReturnValue:%s]",
              D3DErrorToString(hr).c_str());
    return false;
  }
  return IsTextureFormat(format, renderTarget, depthStencil, mode.Format);
}

bool CD3DDeviceCaps::IsTextureFormat(D3DFORMAT format, bool renderTarget, bool depthStencil, D3DFORMAT adapterFormat) {
  if (!m_pOwner || !m_pOwner->GetDirect3D()) return false;
  DWORD usage = renderTarget ? D3DUSAGE_RENDERTARGET : (depthStencil ? D3DUSAGE_DEPTHSTENCIL : 0);
  HRESULT hr = m_pOwner->GetDirect3D()->CheckDeviceFormat(m_Adapter, m_DeviceType, adapterFormat, usage,
                                                          D3DRTYPE_TEXTURE, format);
  if (FAILED(hr)) {
    LogPrintf("CD3DDeviceCaps::IsTextureFormat() CheckDeviceFormat()に失敗[APIReturnValue:%s]",
              D3DErrorToString(hr).c_str());
    return false;
  }
  return true;
}
