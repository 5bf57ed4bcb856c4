// CD3DDevice: frame, viewport and render-target wrappers, draws, copies,
// resource creation and the texture pool's front.
#include "d3d/d3d_device.h"
#include "d3d/d3d_error.h"

namespace {

// Logs a failed call of a wrapper; true on success.
bool Check(HRESULT hr, const char* function, const char* call) {
  if (SUCCEEDED(hr)) return true;
  LogD3DFailure(function, call, hr);
  return false;
}

}  // namespace

bool CD3DDevice::ClearTarget(D3DCOLOR colour) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  return Check(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 0.0f, 0), "CD3DDevice::ClearTarget()", "Clear()");
}

bool CD3DDevice::ClearZBuffer(float) { return false; }

bool CD3DDevice::BeginScene() {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  if (!Check(m_pDevice->BeginScene(), "CD3DDevice::BeginScene()", "BeginScene()")) return false;
  m_InScene = 1;
  return true;
}

bool CD3DDevice::EndScene() {
  CCriticalLock lock(&m_Lock);
  m_InScene = 0;
  if (!IsDeviceReady()) return false;
  return Check(m_pDevice->EndScene(), "CD3DDevice::EndScene()", "EndScene()");
}

bool CD3DDevice::Present() {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  return Check(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), "CD3DDevice::Present()", "Present()");
}

bool CD3DDevice::Present(const RECT* rect) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  return Check(m_pDevice->Present(rect, rect, nullptr, nullptr), "CD3DDevice::Present()", "Present()");
}

bool CD3DDevice::IsInScene() {
  CCriticalLock lock(&m_Lock);
  return IsDeviceReady() && m_InScene != 0;
}

bool CD3DDevice::SetViewport(const CViewport* viewport) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  return Check(m_pDevice->SetViewport(viewport ? &viewport->m_Viewport : nullptr), "CD3DDevice::SetViewport()",
               "SetViewport()");
}

CViewport CD3DDevice::GetViewport() {
  CCriticalLock lock(&m_Lock);
  CViewport v;
  if (!IsDeviceReady()) return v;
  D3DVIEWPORT8 vp;
  if (Check(m_pDevice->GetViewport(&vp), "CD3DDevice::GetViewport()", "GetViewport()")) v.m_Viewport = vp;
  return v;
}

bool CD3DDevice::RestoreViewport() {
  CCriticalLock lock(&m_Lock);
  return SetViewport(&m_SavedViewport);
}

bool CD3DDevice::SetRenderTarget(IDirect3DSurface8* surface) {
  CCriticalLock lock(&m_Lock);
  if (!surface || !IsDeviceReady()) return false;
  return Check(m_pDevice->SetRenderTarget(surface, nullptr), "CD3DDevice::SetRenderTarget()", "SetRenderTarget()");
}

bool CD3DDevice::SetRenderTarget(ID3DSurface* surface) {
  return SetRenderTarget(surface ? surface->GetD3DSurface() : (IDirect3DSurface8*)nullptr);
}

bool CD3DDevice::SetRenderTargetAndZBuffer(IDirect3DSurface8* colour, IDirect3DSurface8*) {
  return SetRenderTarget(colour);
}

bool CD3DDevice::SetRenderTargetAndZBuffer(ID3DSurface* colour, ID3DSurface*) { return SetRenderTarget(colour); }

bool CD3DDevice::DefaultRenderTargetAndZBuffer() {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  return Check(m_pDevice->SetRenderTarget(m_pSavedRenderTarget, nullptr), "CD3DDevice::DefaultRenderTargetAndZBuffer()",
               "SetRenderTarget()");
}

bool CD3DDevice::SetRenderTargetTexture(ID3DTexture* texture) {
  CCriticalLock lock(&m_Lock);
  if (!texture || !IsDeviceReady()) return false;
  texture->AcquireSurface();
  bool result = SetRenderTarget(texture->GetHeldSurface());
  texture->ReleaseSurface();
  return result;
}

IDirect3DSurface8* CD3DDevice::GetBackBuffer() {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return nullptr;
  IDirect3DSurface8* surface = nullptr;
  if (!Check(m_pDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), "CD3DDevice::GetBackBuffer()",
             "GetBackBuffer()"))
    return nullptr;
  return surface;
}

IDirect3DSurface8* CD3DDevice::GetRenderTargetSurface() {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return nullptr;
  IDirect3DSurface8* surface = nullptr;
  if (!Check(m_pDevice->GetRenderTarget(&surface), "CD3DDevice::GetRenderTargetSurface()", "GetRenderTarget()"))
    return nullptr;
  return surface;
}

D3DFORMAT CD3DDevice::GetBackBufferFormat() {
  CCriticalLock lock(&m_Lock);
  IDirect3DSurface8* back = GetBackBuffer();
  if (!back) return D3DFMT_UNKNOWN;
  D3DSURFACE_DESC desc{};
  D3DFORMAT format = SUCCEEDED(back->GetDesc(&desc)) ? desc.Format : D3DFMT_UNKNOWN;
  back->Release();
  return format;
}

bool CD3DDevice::CopyRects(IDirect3DSurface8* destination, IDirect3DSurface8* source, const POINT* destPoint,
                           const RECT* sourceRect) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  return Check(m_pDevice->CopyRects(source, sourceRect, 1, destination, destPoint), "CD3DDevice::CopyRects()",
               "CopyRects()");
}

bool CD3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT count, UINT start) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady() || !m_pStream0) return false;
  return Check(m_pDevice->DrawPrimitive(type, start, count), "CD3DDevice::DrawPrimitive()", "DrawPrimitive()");
}

bool CD3DDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  return Check(m_pDevice->DrawPrimitiveUP(type, count, vertices, stride), "CD3DDevice::DrawPrimitiveUP()",
               "DrawPrimitiveUP()");
}

bool CD3DDevice::ResourceManagerDiscardBytes(DWORD bytes) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  return Check(m_pDevice->ResourceManagerDiscardBytes(bytes), "CD3DDevice::ResourceManagerDiscardBytes()",
               "ResourceManagerDiscardBytes()");
}

IDirect3DSurface8* CD3DDevice::CreateSurface(UINT width, UINT height, D3DFORMAT format) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return nullptr;
  IDirect3DSurface8* surface = nullptr;
  if (!Check(m_pDevice->CreateImageSurface(width, height, format, &surface), "CD3DDevice::CreateSurface()",
             "CreateImageSurface()"))
    return nullptr;
  return surface;
}

IDirect3DTexture8* CD3DDevice::CreateTexture(UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool,
                                             bool renderTarget, bool depthStencil) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return nullptr;
  DWORD usage = (renderTarget ? D3DUSAGE_RENDERTARGET : 0) | (depthStencil ? D3DUSAGE_DEPTHSTENCIL : 0);
  IDirect3DTexture8* texture = nullptr;
  if (!Check(m_pDevice->CreateTexture(width, height, levels, usage, format, pool, &texture),
             "CD3DDevice::CreateTexture()", "CreateTexture()"))
    return nullptr;
  return texture;
}

IDirect3DVertexBuffer8* CD3DDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return nullptr;
  IDirect3DVertexBuffer8* buffer = nullptr;
  if (!Check(m_pDevice->CreateVertexBuffer(length, usage, fvf, pool, &buffer), "CD3DDevice::CreateVertexBuffer()",
             "CreateVertexBuffer()"))
    return nullptr;
  return buffer;
}

DWORD CD3DDevice::CreateVertexShader(const DWORD* declaration, const DWORD* function) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return 0;
  DWORD software = 1;
  if (FAILED(m_pDevice->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &software))) software = 1;
  DWORD handle = 0;
  if (!Check(m_pDevice->CreateVertexShader(declaration, function, &handle,
                                           software ? D3DUSAGE_SOFTWAREPROCESSING : 0),
             "CD3DDevice::CreateVertexShader()", "CreateVertexShader()"))
    return 0;
  return handle;
}

bool CD3DDevice::DeleteVertexShader(DWORD handle) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  return Check(m_pDevice->DeleteVertexShader(handle), "CD3DDevice::DeleteVertexShader()", "DeleteVertexShader()");
}

DWORD CD3DDevice::CreatePixelShader(const DWORD* function) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return 0;
  DWORD handle = 0;
  if (!Check(m_pDevice->CreatePixelShader(function, &handle), "CD3DDevice::CreatePixelShader()", "CreatePixelShader()"))
    return 0;
  return handle;
}

bool CD3DDevice::DeletePixelShader(DWORD handle) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  return Check(m_pDevice->DeletePixelShader(handle), "CD3DDevice::DeletePixelShader()", "DeletePixelShader()");
}

ID3DTexture* CD3DDevice::CreatePoolTexture(UINT width, UINT height, D3DFORMAT format, bool keep) {
  CCriticalLock lock(&m_Lock);
  return m_TexturePool.CreateTexture(width, height, format, D3DPOOL_DEFAULT, true, keep);
}

void CD3DDevice::ReleasePoolTexture(ID3DTexture* texture) {
  CCriticalLock lock(&m_Lock);
  m_TexturePool.ReleaseTexture(texture);
}
