// CD3DVertexBuffer: a Direct3D vertex buffer of the calling thread's window
// device that rebuilds itself (empty) after a device reset; owners refill it
// before each draw. Used by the thread that draws.
#pragma once

#include "d3d/d3d_resource.h"
#include "platform/d3d8/d3d8.h"

class IVertexBuffer {
 public:
  virtual void Release() = 0;
  virtual ~IVertexBuffer() = default;
};

class CD3DVertexBuffer : public IVertexBuffer, public CD3DObject, public IDeviceResource {
 public:
  // No buffer, restore-on-reset set.
  CD3DVertexBuffer();
  ~CD3DVertexBuffer() override;
  CD3DVertexBuffer(const CD3DVertexBuffer&) = delete;
  CD3DVertexBuffer& operator=(const CD3DVertexBuffer&) = delete;

  // Unlocks, unregisters, unbinds stream 0 when it is this buffer, releases;
  // the restore-on-reset flag stays.
  void Release() override;
  virtual void SetRestoreOnReset(bool restore) { m_RestoreOnReset = restore; }
  virtual bool IsRestoreOnReset() { return m_RestoreOnReset != 0; }

  // count * stride bytes; usage DYNAMIC when dynamic, else WRITEONLY when
  // writeOnly, else 0. Registers for resets when its flag is set. False when
  // the device refuses (it has logged).
  bool Create(UINT stride, DWORD fvf, UINT count, D3DPOOL pool, bool dynamic, bool writeOnly);
  // The whole buffer, with D3DLOCK_DISCARD when dynamic; false (logged with
  // the decimal result) on failure, when there is no buffer or when locked.
  bool Lock();
  void* GetData() { return m_pData; }
  void Unlock();

  IDirect3DVertexBuffer8* GetD3DVertexBuffer() { return m_pBuffer; }
  UINT GetStride() { return m_Stride; }
  UINT GetCount() { return m_Count; }
  DWORD GetFVF() { return m_FVF; }
  DWORD GetUsage() { return m_Usage; }
  D3DPOOL GetPool() { return m_Pool; }

  void OnDeviceLost() override;
  void OnDeviceReset() override;
  void OnDeviceDestroy() override;

 private:
  IDirect3DVertexBuffer8* m_pBuffer;
  UINT m_Stride;
  UINT m_Count;
  DWORD m_FVF;
  DWORD m_Usage;
  D3DPOOL m_Pool;
  uint8_t m_RestoreOnReset;
  void* m_pData;
  uint8_t m_Saved;
  UINT m_SavedStride, m_SavedCount;
  DWORD m_SavedFVF, m_SavedUsage;
  D3DPOOL m_SavedPool;
};

// The effects' one-quad draws: buffer made as a dynamic default-pool buffer
// of count vertices of that stride and format, the vertices copied in and
// unlocked; false (nothing to draw) when it cannot be made or locked.
bool FillVertexBuffer(CD3DVertexBuffer* buffer, const void* vertices, UINT stride, DWORD fvf, UINT count);
