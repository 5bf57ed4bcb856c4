// Surfaces whose pixels live in DirectDraw, so GDI can draw text into them:
// the interface ISurface, its DirectDraw implementation CDirectDrawSurface,
// and the registry that lets a CDirectDraw release every surface made on it
// before it goes (the objects stay, empty and registered, until destroyed).
//
// A surface is empty, created, locked or holding a device context; locking
// and holding a context exclude each other (logged). Operations answer false,
// 0 or null on an empty surface. No lock: a surface belongs to the thread
// that owns its image; the registry has its own lock.
#pragma once

#include <list>

#include "foundation/critical_section.h"
#include "platform/ddraw/ddraw.h"

class CDirectDraw;
template <class T>
class CSingleton;

class ISurface {
 public:
  virtual void Release() = 0;
  virtual void GetSize(DWORD* width, DWORD* height) = 0;
  virtual DWORD GetFormat() = 0;
  virtual bool CheckValue(DWORD value) = 0;
  virtual DWORD GetReserved() = 0;
  virtual HDC GetDC() = 0;
  virtual bool ReleaseDC() = 0;
  virtual bool Lock() = 0;
  virtual bool Unlock() = 0;
  virtual void* GetBits() = 0;
  virtual LONG GetPitch() = 0;
  virtual bool Blt(ISurface* source, RECT* destinationRect, RECT* sourceRect, bool keyed) = 0;
  virtual bool BltFast(ISurface* source, DWORD x, DWORD y, RECT* sourceRect, bool keyed) = 0;
  virtual bool IsValid() = 0;
  virtual bool IsLost() = 0;
  virtual bool Restore() = 0;
  virtual bool IsSystemMemory() = 0;
  virtual IDirectDrawSurface7* GetSurface() = 0;
  virtual ~ISurface() = default;
};

class CDirectDrawSurface : public ISurface {
 public:
  // Creates nothing; registers with the owner. The surface may outlive the
  // owner: from then on every Create fails.
  explicit CDirectDrawSurface(CDirectDraw* owner);
  ~CDirectDrawSurface() override;
  CDirectDrawSurface(const CDirectDrawSurface&) = delete;
  CDirectDrawSurface& operator=(const CDirectDrawSurface&) = delete;

  // Unlocks, gives the context back, releases the surface, clears the state.
  void Release() override;
  void GetSize(DWORD* width, DWORD* height) override;
  // 15: X1R5G5B5, 16: R5G6B5, 24: R8G8B8, 32: X8R8G8B8, else 0.
  DWORD GetFormat() override;
  bool CheckValue(DWORD) override { return false; }
  DWORD GetReserved() override { return m_Reserved; }
  // Null (logged) while locked.
  HDC GetDC() override;
  bool ReleaseDC() override;
  // False (logged) when locked already or while a context is held.
  bool Lock() override;
  bool Unlock() override;
  void* GetBits() override;
  LONG GetPitch() override;
  bool Blt(ISurface* source, RECT* destinationRect, RECT* sourceRect, bool keyed) override;
  bool BltFast(ISurface* source, DWORD x, DWORD y, RECT* sourceRect, bool keyed) override;
  bool IsValid() override { return m_pSurface != nullptr; }
  // False for a system-memory surface without asking DirectDraw.
  bool IsLost() override;
  bool Restore() override;
  bool IsSystemMemory() override { return m_SystemMemory != 0; }
  IDirectDrawSurface7* GetSurface() override { return m_pSurface; }

  // An off-screen plain surface; format is a D3DFORMAT (20-25) or 103 (the
  // display's). A video-memory request that fails is tried once in system
  // memory.
  virtual bool CreateOffscreen(DWORD width, DWORD height, DWORD format, bool systemMemory);
  virtual bool Create(DWORD width, DWORD height, DWORD format, bool systemMemory, DWORD descFlags, DWORD caps);

  DWORD GetBitDepth() const { return m_BitDepth; }

 private:
  IDirectDrawSurface7* m_pSurface;
  uint8_t m_SystemMemory;
  DWORD m_BitDepth;
  DWORD m_Width, m_Height;
  DWORD m_Reserved;
  DDSURFACEDESC2 m_LockDesc;
  uint8_t m_Locked;
  HDC m_hDC;
};

class CDirectDrawSurfaceRegistry {
 public:
  static CDirectDrawSurfaceRegistry* GetInstance();
  virtual ~CDirectDrawSurfaceRegistry() = default;

  static void Register(ISurface* surface, CDirectDraw* owner);
  // The first pair of surface; nothing when none.
  static void Unregister(ISurface* surface);
  // Release of every surface of owner, in order; the pairs stay.
  static void ReleaseAll(CDirectDraw* owner);
  // Forgets owner (it is being deleted): its surfaces keep their pairs with
  // no owner.
  static void Orphan(CDirectDraw* owner);
  // The owner of surface's first pair; null when it has none or is gone.
  static CDirectDraw* OwnerOf(ISurface* surface);

 private:
  friend class CSingleton<CDirectDrawSurfaceRegistry>;
  CDirectDrawSurfaceRegistry() = default;

  struct Entry {
    ISurface* surface;
    CDirectDraw* owner;
  };
  std::list<Entry> m_Entries;
  CCriticalSection m_Lock;
};
