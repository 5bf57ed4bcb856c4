/*
 * Wraps one surface pointer and the rectangle of its current lock. Each way of filling the object
 * releases the old surface first, so a failed creation leaves it empty rather than unchanged.
 * Bitmaps are written through the image face once the surface exists, while copies between
 * surfaces go through the device and need no lock here.
 */
#include "image/d3d_surface.h"

#include "d3d/d3d_device.h"
#include "d3d/d3d_error.h"
#include "d3d/direct3d8.h"
#include "foundation/logger.h"
#include "image/d3d_texture.h"
#include "image/image_file.h"
#include "pixel/copy/bitmap_rows.h"
#include "pixel/copy/upload_alpha_mask.h"
#include "pixel/copy/upload_bitmap.h"

CD3DSurface::~CD3DSurface() { CD3DSurface::Release(); }

void CD3DSurface::Release() {
  // Must come before the pointer is dropped: Unlock does nothing on an empty surface.
  Unlock();
  if (m_pSurface) m_pSurface->Release();
  m_pSurface = nullptr;
  m_LockedRect = {};
}

D3DSURFACE_DESC CD3DSurface::GetDesc() {
  D3DSURFACE_DESC desc{};
  if (!IsValid()) return desc;
  const HRESULT hr = m_pSurface->GetDesc(&desc);
  if (FAILED(hr)) {
    LogPrintf("CD3DSurface::GetDesc() GetDesc()に失敗[APIReturnValue:%s]", D3DErrorToString(hr).c_str());
    desc = {};
  }
  return desc;
}

SIZE CD3DSurface::GetSize() {
  const D3DSURFACE_DESC desc = GetDesc();
  return SIZE{LONG(desc.Width), LONG(desc.Height)};
}

int CD3DSurface::GetFormat() { return int(GetDesc().Format); }

bool CD3DSurface::Lock() {
  if (!IsValid() || IsLocked()) return false;
  m_LockedRect = {};
  const HRESULT hr = m_pSurface->LockRect(&m_LockedRect, nullptr, 0);
  if (FAILED(hr)) {
    // The bits pointer doubles as the lock state, so it has to be null after a refusal or IsLocked
    // would answer true.
    m_LockedRect = {};
    LogPrintf("CD3DSurface::Lock() LockRect()に失敗[APIReturnValue:%s]", D3DErrorToString(hr).c_str());
    return false;
  }
  return true;
}

void CD3DSurface::Unlock() {
  if (!IsValid() || !IsLocked()) return;
  const HRESULT hr = m_pSurface->UnlockRect();
  if (FAILED(hr))
    LogPrintf("CD3DSurface::Unlock() UnlockRect()に失敗[APIReturnValue:%s]", D3DErrorToString(hr).c_str());
  // Cleared even when UnlockRect fails, so the object counts as unlocked and Lock may be tried
  // again.
  m_LockedRect = {};
}

bool CD3DSurface::Create(int width, int height, D3DFORMAT format) {
  Release();
  CD3DDevice* device = GetD3DDevice();
  if (!device) return false;
  // Resolved before the creation, so a back buffer in X8R8G8B8 also gets the second try below.
  if (format == D3DFORMAT(kDefaultImageFormat)) format = device->GetBackBufferFormat();
  m_pSurface = device->CreateSurface(UINT(width), UINT(height), format);
  if (!m_pSurface && (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8))
    m_pSurface = device->CreateSurface(UINT(width), UINT(height), D3DFMT_A4R4G4B4);
  return m_pSurface != nullptr;
}

bool CD3DSurface::CreateStencil(int width, int height, D3DFORMAT format) {
  Release();
  CD3DDevice* device = GetD3DDevice();
  if (!device) return false;
  m_pSurface = device->CreateStencilSurface(UINT(width), UINT(height), format);
  return m_pSurface != nullptr;
}

bool CD3DSurface::Attach(IDirect3DSurface8* surface) {
  Release();
  if (!surface) return false;
  m_pSurface = surface;
  return true;
}

namespace {

bool CopySurfaceRect(IDirect3DSurface8* dst, IDirect3DSurface8* src, int dstX, int dstY, int srcX, int srcY, int width,
                     int height) {
  CD3DDevice* device = GetD3DDevice();
  if (!device) return false;
  const POINT point{dstX, dstY};
  // Right and bottom are exclusive: srcX 10 with width 32 gives left 10 and right 42.
  const RECT rect{srcX, srcY, srcX + width, srcY + height};
  return device->CopyRects(dst, src, &point, &rect);
}

}  // namespace

bool CD3DSurface::CopyRects(CD3DSurface* src, int dstX, int dstY, int srcX, int srcY, int width, int height) {
  if (!src || !IsValid() || !src->IsValid() || !m_pSurface || !src->m_pSurface) return false;
  return CopySurfaceRect(m_pSurface, src->m_pSurface, dstX, dstY, srcX, srcY, width, height);
}

bool CD3DSurface::CopyFromTexture(CTexture* src, int dstX, int dstY, int srcX, int srcY, int width, int height) {
  if (!src || !IsValid() || !src->IsValid()) return false;
  // The result is not tested, as the pointer checks below decide whether there is a level to copy
  // from.
  src->AcquireSurface();
  CD3DSurface* level = src->GetAcquiredSurface();
  bool result = false;
  if (m_pSurface && level && level->m_pSurface)
    result = CopySurfaceRect(m_pSurface, level->m_pSurface, dstX, dstY, srcX, srcY, width, height);
  src->ReleaseSurface();
  return result;
}

bool CD3DSurface::CreateFromBitmap(IImageFile* file, D3DFORMAT format, bool keyed) {
  if (!file) return false;
  const SIZE size = file->GetSize();
  if (!Create(size.cx, size.cy, format)) return false;
  // The size is the file's own, so the rows and the surface cover the same area.
  UploadBitmapToImage(this, BitmapRowsOf(*file), keyed);
  return true;
}

bool CD3DSurface::CreateAlphaFromBitmap(IImageFile* file, D3DFORMAT format) {
  if (!file) return false;
  const SIZE size = file->GetSize();
  if (!Create(size.cx, size.cy, format)) return false;
  UploadAlphaMaskToImage(this, BitmapRowsOf(*file));
  return true;
}
