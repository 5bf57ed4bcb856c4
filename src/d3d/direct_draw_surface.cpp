/*
 * Wraps one DirectDraw surface with its size, colour depth, lock and device context, and keeps a
 * registry of which CDirectDraw each wrapper belongs to. CreateOffscreen picks the memory and
 * calls Create, which asks the registry for the owner, makes the surface and reads back the format
 * it really got. Pixels are then reached through Lock or GetDC, one at a time, or copied with the
 * Blt calls. Release returns the wrapper to its empty state, after which it can be created again.
 */
#include "d3d/direct_draw_surface.h"

#include <cstring>

#include "d3d/direct_draw.h"
#include "foundation/logger.h"
#include "foundation/singleton.h"
#include "platform/d3d8/d3d8_types.h"
#include "platform/gdi/gdi.h"

CDirectDrawSurface::CDirectDrawSurface(CDirectDraw* owner)
    : m_pSurface(nullptr), m_SystemMemory(0), m_BitDepth(0), m_Width(0), m_Height(0),
      m_Reserved(0), m_Locked(0), m_hDC(nullptr) {
  std::memset(&m_LockDesc, 0, sizeof m_LockDesc);
  // The owner is kept only in the registry, not in the surface, so Create depends on this pair.
  CDirectDrawSurfaceRegistry::Register(this, owner);
}

CDirectDrawSurface::~CDirectDrawSurface() {
  // Taken off the list first, so that ReleaseAll can no longer reach an object that is being
  // destroyed. Unregister waits for the registry lock and thus for a ReleaseAll already running.
  CDirectDrawSurfaceRegistry::Unregister(this);
  Release();
}

void CDirectDrawSurface::Release() {
  // The lock and the context are given back while m_pSurface still exists, since both calls need
  // it. Each does nothing when there is nothing to give back.
  Unlock();
  ReleaseDC();
  if (m_pSurface) m_pSurface->Release();
  m_pSurface = nullptr;
  m_BitDepth = 0;
  m_Width = m_Height = 0;
  m_Reserved = 0;
  m_hDC = nullptr;
  m_Locked = 0;
  m_SystemMemory = 0;
  std::memset(&m_LockDesc, 0, sizeof m_LockDesc);
}

void CDirectDrawSurface::GetSize(DWORD* width, DWORD* height) {
  if (width) *width = m_Width;
  if (height) *height = m_Height;
}

// Works from the depth found in Create, not from the format asked for. A surface created with
// format 21 gets depth 32 and so reports D3DFMT_X8R8G8B8, which is 22.
DWORD CDirectDrawSurface::GetFormat() {
  switch (m_BitDepth) {
    case 15: return D3DFMT_X1R5G5B5;
    case 16: return D3DFMT_R5G6B5;
    case 24: return D3DFMT_R8G8B8;
    case 32: return D3DFMT_X8R8G8B8;
    default: return 0;
  }
}

HDC CDirectDrawSurface::GetDC() {
  if (!IsValid()) return nullptr;
  // Repeated calls share one context and are not counted: the first ReleaseDC ends it for everyone
  // who holds it.
  if (m_hDC) return m_hDC;
  if (m_Locked) {
    LogPrintf("CDirectDrawSurface::GetDC() Lock中にデバイスコンテキストを取得できません");
    return nullptr;
  }
  HDC dc = nullptr;
  if (FAILED(m_pSurface->GetDC(&dc))) return nullptr;
  m_hDC = dc;
  return dc;
}

bool CDirectDrawSurface::ReleaseDC() {
  if (!m_hDC) return false;
  bool ok = m_pSurface && SUCCEEDED(m_pSurface->ReleaseDC(m_hDC));
  // Forgotten even when DirectDraw reports a failure, so that a later Lock or GetDC is not blocked
  // by a dead handle.
  m_hDC = nullptr;
  return ok;
}

bool CDirectDrawSurface::Lock() {
  if (!IsValid()) return false;
  if (m_Locked) {
    LogPrintf("CDirectDrawSurface::Lock() Lock中に再度lockしようとしました");
    return false;
  }
  if (m_hDC) {
    LogPrintf("CDirectDrawSurface::Lock() デバイスコンテキスト取得中にLockはできません");
    return false;
  }
  std::memset(&m_LockDesc, 0, sizeof m_LockDesc);
  // DirectDraw checks this size and rejects the structure without it.
  m_LockDesc.dwSize = sizeof m_LockDesc;
  // The null rectangle locks the whole surface, and DDLOCK_WAIT retries while the surface is busy
  // instead of failing at once.
  if (FAILED(m_pSurface->Lock(nullptr, &m_LockDesc, DDLOCK_WAIT, nullptr))) {
    std::memset(&m_LockDesc, 0, sizeof m_LockDesc);
    return false;
  }
  m_Locked = 1;
  return true;
}

bool CDirectDrawSurface::Unlock() {
  if (!IsValid() || !m_Locked) return false;
  bool ok = SUCCEEDED(m_pSurface->Unlock(nullptr));
  // The state is cleared even if Unlock fails, so GetBits and GetPitch stop handing out the old
  // address and pitch.
  m_Locked = 0;
  std::memset(&m_LockDesc, 0, sizeof m_LockDesc);
  return ok;
}

void* CDirectDrawSurface::GetBits() { return m_Locked ? m_LockDesc.lpSurface : nullptr; }

// The pitch is the distance in bytes from one row to the next and can be larger than width times
// pixel size, so rows must be stepped with it.
LONG CDirectDrawSurface::GetPitch() { return m_Locked ? m_LockDesc.lPitch : 0; }

bool CDirectDrawSurface::Blt(ISurface* source, RECT* destinationRect, RECT* sourceRect, bool keyed) {
  if (!IsValid() || !source || !source->IsValid()) return false;
  // Null rectangles mean the whole surface, and rectangles of different sizes stretch. With keyed
  // set, pixels that match the source's colour key are skipped.
  return SUCCEEDED(m_pSurface->Blt(destinationRect, source->GetSurface(), sourceRect,
                                   DDBLT_WAIT | (keyed ? DDBLT_KEYSRC : 0), nullptr));
}

bool CDirectDrawSurface::BltFast(ISurface* source, DWORD x, DWORD y, RECT* sourceRect, bool keyed) {
  if (!IsValid() || !source || !source->IsValid()) return false;
  // Unlike Blt this cannot stretch: the source rectangle lands with its top left corner at x, y in
  // its own size.
  return SUCCEEDED(m_pSurface->BltFast(x, y, source->GetSurface(), sourceRect,
                                       DDBLTFAST_WAIT | (keyed ? DDBLTFAST_SRCCOLORKEY : 0)));
}

bool CDirectDrawSurface::IsLost() {
  if (!IsValid() || m_SystemMemory) return false;
  return m_pSurface->IsLost() != DD_OK;
}

// Restoring brings back the memory, not the pixels, so the contents must be drawn again
// afterwards.
bool CDirectDrawSurface::Restore() { return IsValid() && SUCCEEDED(m_pSurface->Restore()); }

bool CDirectDrawSurface::CreateOffscreen(DWORD width, DWORD height, DWORD format, bool systemMemory) {
  Release();
  // Without DDSD_PIXELFORMAT, DirectDraw chooses the display's own format, which is what 103 asks
  // for.
  DWORD flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | (format != 103 ? DDSD_PIXELFORMAT : 0);
  DWORD caps = DDSCAPS_OFFSCREENPLAIN | (systemMemory ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY);
  if (Create(width, height, format, systemMemory, flags, caps)) return true;
  // The second attempt passes true for systemMemory, so m_SystemMemory records where the surface
  // ended up and not what was requested.
  if (!systemMemory && Create(width, height, format, true, flags, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY))
    return true;
  Release();
  return false;
}

bool CDirectDrawSurface::Create(DWORD width, DWORD height, DWORD format, bool systemMemory, DWORD descFlags,
                                DWORD caps) {
  Release();
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = descFlags;
  desc.dwHeight = height;
  desc.dwWidth = width;
  desc.ddsCaps.dwCaps = caps;
  if (format != 103) {
    DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    pf.dwSize = sizeof pf;
    pf.dwFlags = DDPF_RGB;
    // Only colour masks are described, so 21 and 22 give the same surface, as do 24 and 25. For 23
    // the masks hold 5, 6 and 5 bits; for 24 they hold 5 each, 15 used bits of 16, which is why
    // that layout is stored as depth 15.
    switch (format) {
      case 20: pf.dwRGBBitCount = 24; pf.dwRBitMask = 0xFF0000; pf.dwGBitMask = 0xFF00; pf.dwBBitMask = 0xFF; break;
      case 21:
      case 22: pf.dwRGBBitCount = 32; pf.dwRBitMask = 0xFF0000; pf.dwGBitMask = 0xFF00; pf.dwBBitMask = 0xFF; break;
      case 23: pf.dwRGBBitCount = 16; pf.dwRBitMask = 0xF800; pf.dwGBitMask = 0x7E0; pf.dwBBitMask = 0x1F; break;
      case 24:
      case 25: pf.dwRGBBitCount = 16; pf.dwRBitMask = 0x7C00; pf.dwGBitMask = 0x3E0; pf.dwBBitMask = 0x1F; break;
      default: return false;
    }
  }
  // Looked up on each call, so a surface that has outlived its CDirectDraw gets null and fails
  // here instead of using a deleted owner.
  CDirectDraw* owner = CDirectDrawSurfaceRegistry::OwnerOf(this);
  IDirectDraw7* dd = owner ? owner->GetDirectDraw() : nullptr;
  if (!dd || FAILED(dd->CreateSurface(&desc, &m_pSurface, nullptr))) {
    m_pSurface = nullptr;
    Release();
    return false;
  }
  m_Width = width;
  m_Height = height;
  m_SystemMemory = systemMemory ? 1 : 0;
  // Asks what was really made. For format 103 the request does not say what the depth is.
  DDSURFACEDESC2 got;
  std::memset(&got, 0, sizeof got);
  got.dwSize = sizeof got;
  if (FAILED(m_pSurface->GetSurfaceDesc(&got))) {
    LogPrintf("CDirectDrawSurface::Create() GetSurfaceDescに失敗しました");
    // The surface exists and is kept; its depth is derived from the request, or from the screen
    // for 103.
    switch (format) {
      case 103: {
        HDC screen = ::GetDC(nullptr);
        m_BitDepth = (DWORD)GetDeviceCaps(screen, BITSPIXEL);
        ::ReleaseDC(nullptr, screen);
        break;
      }
      case 20: m_BitDepth = 24; break;
      case 21: case 22: m_BitDepth = 32; break;
      case 23: m_BitDepth = 16; break;
      case 24: case 25: m_BitDepth = 15; break;
      default: m_BitDepth = 0; break;
    }
    return true;
  }
  const DDPIXELFORMAT& pf = got.ddpfPixelFormat;
  DWORD bits = pf.dwRGBBitCount;
  if (bits == 16) {
    if (pf.dwRBitMask == 0x7C00 && pf.dwGBitMask == 0x3E0 && pf.dwBBitMask == 0x1F) {
      m_BitDepth = 15;
    } else {
      // An unknown mask layout is logged but still treated as 5-6-5.
      if (!(pf.dwRBitMask == 0xF800 && pf.dwGBitMask == 0x7E0 && pf.dwBBitMask == 0x1F))
        LogPrintf("CDirectDrawSurface::Create() 16bpp不明フォーマット[RGB:%x,%x,%x]", pf.dwRBitMask, pf.dwGBitMask,
                  pf.dwBBitMask);
      m_BitDepth = 16;
    }
    return true;
  }
  if (bits == 24 || bits == 32) {
    if (!(pf.dwRBitMask == 0xFF0000 && pf.dwGBitMask == 0xFF00 && pf.dwBBitMask == 0xFF))
      LogPrintf("CDirectDrawSurface::Create() %dbpp不明フォーマット[RGB:0x%X,0x%X,0x%X]", (int)bits, pf.dwRBitMask,
                pf.dwGBitMask, pf.dwBBitMask);
    m_BitDepth = bits;
    return true;
  }
  LogPrintf("CDirectDrawSurface::Create() %dbpp不明フォーマット[RGB:0x%X,0x%X,0x%X]", (int)bits, pf.dwRBitMask,
            pf.dwGBitMask, pf.dwBBitMask);
  // Any other depth, such as 8, is refused, and the surface already made is given back.
  Release();
  return false;
}

// ---------------------------------------------------------------------------
CDirectDrawSurfaceRegistry* CDirectDrawSurfaceRegistry::GetInstance() {
  return CSingleton<CDirectDrawSurfaceRegistry>::GetInstance();
}

void CDirectDrawSurfaceRegistry::Register(ISurface* surface, CDirectDraw* owner) {
  CDirectDrawSurfaceRegistry* r = GetInstance();
  CCriticalLock lock(&r->m_Lock);
  r->m_Entries.push_back(Entry{surface, owner});
}

void CDirectDrawSurfaceRegistry::Unregister(ISurface* surface) {
  CDirectDrawSurfaceRegistry* r = GetInstance();
  CCriticalLock lock(&r->m_Lock);
  for (auto it = r->m_Entries.begin(); it != r->m_Entries.end(); ++it)
    if (it->surface == surface) {
      r->m_Entries.erase(it);
      return;
    }
}

void CDirectDrawSurfaceRegistry::Orphan(CDirectDraw* owner) {
  CDirectDrawSurfaceRegistry* r = GetInstance();
  CCriticalLock lock(&r->m_Lock);
  // The pairs themselves stay, so Unregister still finds them when the surfaces are destroyed.
  for (Entry& e : r->m_Entries)
    if (e.owner == owner) e.owner = nullptr;
}

CDirectDraw* CDirectDrawSurfaceRegistry::OwnerOf(ISurface* surface) {
  CDirectDrawSurfaceRegistry* r = GetInstance();
  CCriticalLock lock(&r->m_Lock);
  for (const Entry& e : r->m_Entries)
    if (e.surface == surface) return e.owner;
  return nullptr;
}

void CDirectDrawSurfaceRegistry::ReleaseAll(CDirectDraw* owner) {
  CDirectDrawSurfaceRegistry* r = GetInstance();
  CCriticalLock lock(&r->m_Lock);
  // The lock is held and the list is being walked, so a surface's Release must not add or remove
  // pairs. CDirectDrawSurface::Release does not touch the registry.
  for (const Entry& e : r->m_Entries)
    if (e.owner == owner) e.surface->Release();
}
