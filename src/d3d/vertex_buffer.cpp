/*
 * Wraps one Direct3D vertex buffer and recreates it after a device reset. Create registers the
 * object for device notices, OnDeviceLost frees the buffer but keeps its parameters, and
 * OnDeviceReset passes them to Create again. The vertices are not kept, so the owner has to fill
 * the buffer anew. Writing goes through Lock, GetData and Unlock, and m_pData is non-null only
 * between Lock and Unlock.
 */
#include "d3d/vertex_buffer.h"

#include <cstring>

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "d3d/reset_notify_registry.h"
#include "foundation/logger.h"

CD3DVertexBuffer::CD3DVertexBuffer()
    : m_pBuffer(nullptr), m_Stride(0), m_Count(0), m_FVF(0), m_Usage(0), m_Pool(D3DPOOL_DEFAULT),
      m_RestoreOnReset(1), m_pData(nullptr), m_Saved(0), m_SavedStride(0), m_SavedCount(0), m_SavedFVF(0),
      m_SavedUsage(0), m_SavedPool(D3DPOOL_DEFAULT) {}

CD3DVertexBuffer::~CD3DVertexBuffer() { Release(); }

bool CD3DVertexBuffer::Create(UINT stride, DWORD fvf, UINT count, D3DPOOL pool, bool dynamic, bool writeOnly) {
  Release();
  // Dynamic takes precedence over write-only, so at most one of the two flags is stored and
  // OnDeviceReset can turn the usage back into the same arguments.
  DWORD usage = dynamic ? D3DUSAGE_DYNAMIC : (writeOnly ? D3DUSAGE_WRITEONLY : 0);
  CD3DDevice* device = GetD3DDevice();
  m_pBuffer = device ? device->CreateVertexBuffer(count * stride, usage, fvf, pool) : nullptr;
  if (!m_pBuffer) return false;
  m_Stride = stride;
  m_Count = count;
  m_FVF = fvf;
  m_Usage = usage;
  m_Pool = pool;
  if (IsRestoreOnReset()) RegisterDeviceResource(this);
  return true;
}

bool CD3DVertexBuffer::Lock() {
  if (!m_pBuffer || m_pData) return false;
  BYTE* data = nullptr;
  // Offset and size 0 lock the whole buffer. Discard is valid only for dynamic buffers and drops
  // the old contents, so the caller must write all vertices it will draw.
  HRESULT hr = m_pBuffer->Lock(0, 0, &data, (m_Usage & D3DUSAGE_DYNAMIC) ? D3DLOCK_DISCARD : 0);
  if (FAILED(hr)) {
    LogPrintf("CD3DVertexBuffer::Lock() Lock()に失敗[APIReturnValue：%d]", (int)hr);
    return false;
  }
  m_pData = data;
  return true;
}

void CD3DVertexBuffer::Unlock() {
  if (!m_pBuffer || !m_pData) return;
  HRESULT hr = m_pBuffer->Unlock();
  if (FAILED(hr)) LogPrintf("CD3DVertexBuffer::Unlock() Unlock()に失敗[APIReturnValue：%d]", (int)hr);
  m_pData = nullptr;
}

void CD3DVertexBuffer::Release() {
  // The lock is given back while m_pBuffer is still valid, and the device lets go of this object
  // before the buffer is released.
  Unlock();
  UnregisterDeviceResource(this);
  CD3DDevice* device = GetD3DDevice();
  if (device && device->GetVertexBuffer() == this) device->SetVertexBuffer(nullptr);
  if (m_pBuffer) m_pBuffer->Release();
  m_pBuffer = nullptr;
  m_Stride = m_Count = 0;
  m_FVF = m_Usage = 0;
  m_Pool = D3DPOOL_DEFAULT;
  m_pData = nullptr;
  m_Saved = 0;
  m_SavedStride = m_SavedCount = 0;
  m_SavedFVF = m_SavedUsage = 0;
  m_SavedPool = D3DPOOL_DEFAULT;
}

void CD3DVertexBuffer::OnDeviceLost() {
  if (!m_pBuffer) return;
  // The parameters are copied out first because Release zeroes both the current and the saved set;
  // for the same reason the saved ones are stored after it.
  UINT stride = m_Stride, count = m_Count;
  DWORD fvf = m_FVF, usage = m_Usage;
  D3DPOOL pool = m_Pool;
  Release();
  m_SavedStride = stride;
  m_SavedCount = count;
  m_SavedFVF = fvf;
  m_SavedUsage = usage;
  m_SavedPool = pool;
  m_Saved = 1;
}

void CD3DVertexBuffer::OnDeviceReset() {
  if (m_Saved != 1) return;
  // Create calls Release, which clears the saved fields, but the arguments are passed by value and
  // are already copied by then.
  Create(m_SavedStride, m_SavedFVF, m_SavedCount, m_SavedPool, (m_SavedUsage & D3DUSAGE_DYNAMIC) != 0,
         (m_SavedUsage & D3DUSAGE_WRITEONLY) != 0);
}

void CD3DVertexBuffer::OnDeviceDestroy() { Release(); }

// Makes a new dynamic buffer on each call, replacing the one held before, and copies stride *
// count bytes into it: 4 vertices of 28 bytes take 112. The vertices array must hold at least that
// much.
bool FillVertexBuffer(CD3DVertexBuffer* buffer, const void* vertices, UINT stride, DWORD fvf, UINT count) {
  if (!buffer->Create(stride, fvf, count, D3DPOOL_DEFAULT, true, false) || !buffer->Lock()) return false;
  if (!buffer->GetData()) {
    buffer->Unlock();
    return false;
  }
  std::memcpy(buffer->GetData(), vertices, size_t(stride) * count);
  buffer->Unlock();
  return true;
}
