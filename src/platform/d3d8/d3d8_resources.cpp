// Textures, surfaces and vertex buffers of the software device.
#include <algorithm>

#include "platform/d3d8/d3d8_device.h"
#include "platform/d3d8/d3d8_internal.h"
#include "platform/raster/pixel_format.h"

namespace d3d8 {
namespace {
const IID kIID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}

// ---------------------------------------------------------------------------
Resource::Resource(std::shared_ptr<DeviceShared> shared, D3DPOOL pool, uint64_t bytes)
    : m_shared(std::move(shared)), m_pool(pool), m_bytes(bytes) {
  if (m_pool == D3DPOOL_DEFAULT) {
    SharedLock lock(m_shared->mutex);
    m_shared->defaultPool.insert(this);
    m_shared->defaultPoolBytes += m_bytes;
  }
}

Resource::~Resource() {
  if (m_pool == D3DPOOL_DEFAULT) {
    SharedLock lock(m_shared->mutex);
    m_shared->defaultPool.erase(this);
    m_shared->defaultPoolBytes -= m_bytes;
  }
}

ULONG Resource::AddRefImpl() { return ++m_ref; }

ULONG Resource::ReleaseImpl() {
  std::shared_ptr<DeviceShared> keep = m_shared;
  SharedLock lock(keep->mutex);
  ULONG r = --m_ref;
  if (r == 0) Destroy();
  return r;
}

void Resource::AddInternalRef() {
  ++m_ref;
  ++m_internal;
}

void Resource::ReleaseInternalRef() {
  --m_internal;
  ReleaseImpl();
}

void SurfaceResource::Destroy() { delete m_owner; }

// ---------------------------------------------------------------------------
Surface::Surface(std::shared_ptr<DeviceShared> shared, UINT width, UINT height, D3DFORMAT format, DWORD usage,
                 D3DPOOL pool, Texture* container, bool lockable)
    : m_shared(shared),
      m_width(width),
      m_height(height),
      m_format(format),
      m_usage(usage),
      m_pool(pool),
      m_container(container),
      m_lockable(lockable) {
  int bpp = raster::BytesPerPixel(format);
  m_pitch = (int)((width * (UINT)bpp + 3u) & ~3u);
  m_bits.assign((size_t)m_pitch * height, 0);
  if (!container)
    m_standalone = std::make_unique<SurfaceResource>(std::move(shared), pool, (uint64_t)m_bits.size(), this);
}

Surface::~Surface() = default;

HRESULT Surface::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IDirect3DSurface8 || riid == kIID_IUnknown) {
    AddRef();
    *object = static_cast<IDirect3DSurface8*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Surface::AddRef() { return m_container ? m_container->AddRef() : m_standalone->AddRefImpl(); }
ULONG Surface::Release() { return m_container ? m_container->Release() : m_standalone->ReleaseImpl(); }

HRESULT Surface::GetDevice(IDirect3DDevice8** device) {
  SharedLock lock(m_shared->mutex);
  if (!device) return D3DERR_INVALIDCALL;
  *device = m_shared->device;
  if (!*device) return D3DERR_INVALIDCALL;
  (*device)->AddRef();
  return D3D_OK;
}

HRESULT Surface::GetContainer(REFIID riid, void** container) {
  SharedLock lock(m_shared->mutex);
  if (!container) return D3DERR_INVALIDCALL;
  if (m_container) return m_container->QueryInterface(riid, container);
  if (m_shared->device) return m_shared->device->QueryInterface(riid, container);
  *container = nullptr;
  return E_NOINTERFACE;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  Call call("Surface::GetDesc", {});
  if (call.Injected()) return call.InjectedResult();
  if (!desc) return call.Return(D3DERR_INVALIDCALL);
  desc->Format = m_format;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = m_usage;
  desc->Pool = m_pool;
  desc->Size = (UINT)m_bits.size();
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->Width = m_width;
  desc->Height = m_height;
  return call.Return(D3D_OK);
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
  Call call("Surface::LockRect", {flags});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!lockedRect || !m_lockable || m_locked) return call.Return(D3DERR_INVALIDCALL);
  if (m_shared->device) m_shared->device->FlushQueue();
  int x = 0, y = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > (LONG)m_width || rect->bottom > (LONG)m_height ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return call.Return(D3DERR_INVALIDCALL);
    x = rect->left;
    y = rect->top;
  }
  lockedRect->Pitch = m_pitch;
  lockedRect->pBits = m_bits.data() + (size_t)y * m_pitch + (size_t)x * raster::BytesPerPixel(m_format);
  m_locked = true;
  // Read-only locks too: nothing stops a write through the pointer (and no
  // summary is built while the lock lasts).
  MarkWritten();
  return call.Return(D3D_OK);
}

HRESULT Surface::UnlockRect() {
  Call call("Surface::UnlockRect", {});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!m_locked) return call.Return(D3DERR_INVALIDCALL);
  m_locked = false;
  return call.Return(D3D_OK);
}

const raster::AlphaRuns* Surface::AlphaRunsForDraw() {
  if (m_locked || m_format != D3DFMT_A8R8G8B8) return nullptr;
  if (!m_runsReady) {
    if (++m_drawsSinceWrite < 3) return nullptr;
    if (m_shared->device) m_shared->device->FinishDrawing();  // a queue left drawing may write these pixels
    m_runs.Build({m_bits.data(), m_pitch, (int)m_width, (int)m_height, (uint32_t)m_format});
    m_runsReady = true;
  }
  return &m_runs;
}

// ---------------------------------------------------------------------------
Texture::Texture(std::shared_ptr<DeviceShared> shared, UINT width, UINT height, UINT levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool, uint64_t bytes)
    : Resource(shared, pool, bytes) {
  for (UINT i = 0; i < levels; ++i) {
    UINT w = std::max(1u, width >> i), h = std::max(1u, height >> i);
    m_levels.push_back(std::make_unique<Surface>(shared, w, h, format, usage, pool, this, pool != D3DPOOL_DEFAULT));
  }
}

Texture::~Texture() = default;

HRESULT Texture::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IDirect3DTexture8 || riid == IID_IDirect3DBaseTexture8 || riid == IID_IDirect3DResource8 ||
      riid == kIID_IUnknown) {
    AddRef();
    *object = static_cast<IDirect3DTexture8*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT Texture::GetDevice(IDirect3DDevice8** device) {
  SharedLock lock(m_shared->mutex);
  if (!device || !m_shared->device) return D3DERR_INVALIDCALL;
  *device = m_shared->device;
  (*device)->AddRef();
  return D3D_OK;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  Call call("Texture::GetLevelDesc", {level});
  if (call.Injected()) return call.InjectedResult();
  if (level >= m_levels.size() || !desc) return call.Return(D3DERR_INVALIDCALL);
  m_levels[level]->GetDesc(desc);
  return call.Return(D3D_OK);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  Call call("Texture::GetSurfaceLevel", {level});
  if (surface) *surface = nullptr;
  if (call.Injected()) return call.InjectedResult();
  if (level >= m_levels.size() || !surface) return call.Return(D3DERR_INVALIDCALL);
  AddRef();
  *surface = m_levels[level].get();
  return call.Return(D3D_OK);
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
  Call call("Texture::LockRect", {level, flags});
  if (call.Injected()) return call.InjectedResult();
  if (level >= m_levels.size()) return call.Return(D3DERR_INVALIDCALL);
  return call.Return(m_levels[level]->LockRect(lockedRect, rect, flags));
}

HRESULT Texture::UnlockRect(UINT level) {
  Call call("Texture::UnlockRect", {level});
  if (call.Injected()) return call.InjectedResult();
  if (level >= m_levels.size()) return call.Return(D3DERR_INVALIDCALL);
  return call.Return(m_levels[level]->UnlockRect());
}

// ---------------------------------------------------------------------------
VertexBuffer::VertexBuffer(std::shared_ptr<DeviceShared> shared, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : Resource(std::move(shared), pool, length), m_data(length, 0), m_usage(usage), m_fvf(fvf) {}

HRESULT VertexBuffer::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IDirect3DVertexBuffer8 || riid == IID_IDirect3DResource8 || riid == kIID_IUnknown) {
    AddRef();
    *object = static_cast<IDirect3DVertexBuffer8*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT VertexBuffer::GetDevice(IDirect3DDevice8** device) {
  SharedLock lock(m_shared->mutex);
  if (!device || !m_shared->device) return D3DERR_INVALIDCALL;
  *device = m_shared->device;
  (*device)->AddRef();
  return D3D_OK;
}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  Call call("VertexBuffer::Lock", {offset, size, flags});
  if (data) *data = nullptr;
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!data || offset > m_data.size() || (size && offset + size > m_data.size())) return call.Return(D3DERR_INVALIDCALL);
  ++m_locks;
  m_lastLockFlags = flags;
  *data = m_data.data() + offset;
  return call.Return(D3D_OK);
}

HRESULT VertexBuffer::Unlock() {
  Call call("VertexBuffer::Unlock", {});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (m_locks == 0) return call.Return(D3DERR_INVALIDCALL);
  --m_locks;
  return call.Return(D3D_OK);
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = D3DFMT_VERTEXDATA;
  desc->Type = D3DRTYPE_VERTEXBUFFER;
  desc->Usage = m_usage;
  desc->Pool = m_pool;
  desc->Size = (UINT)m_data.size();
  desc->FVF = m_fvf;
  return D3D_OK;
}

}  // namespace d3d8
