// DirectDraw 7 per window: CDirectDraw (the DirectDraw object with a clipper
// bound to the window) and the process-wide CDirectDrawManager that keeps
// them by window handle. Used to switch display modes (the display changer
// finds the window's object through the finder the manager installs), to
// measure video memory and to make the surfaces of DirectDraw images.
//
// The manager's operations may be called from any thread (see
// window_objects_internal.h for its locks); CDirectDraw itself has no lock.
// The manager makes the surface registry before itself, so objects left at
// exit still release their surfaces; a deleted CDirectDraw leaves its
// surfaces without an owner (their Create then fails). DirectDraw comes from CoCreateInstance on a
// COM-initialised thread (CoInitializeThread), uninitialised again only after
// a successful initialisation.
#pragma once

#include <list>

#include "app/display_changer.h"
#include "foundation/critical_section.h"
#include "platform/ddraw/ddraw.h"

template <class T>
class CSingleton;

class CDirectDraw;

class CDirectDrawClipper {
 public:
  // A clipper bound to the object's window; null (logged) when creating or
  // binding fails.
  explicit CDirectDrawClipper(CDirectDraw* directDraw);
  virtual ~CDirectDrawClipper();
  IDirectDrawClipper* GetClipper() { return m_pClipper; }

 private:
  IDirectDrawClipper* m_pClipper;
};

class CDirectDraw {
 public:
  // Logs when _Initialize fails; the object then has no interface.
  explicit CDirectDraw(HWND window);
  virtual ~CDirectDraw();
  CDirectDraw(const CDirectDraw&) = delete;
  CDirectDraw& operator=(const CDirectDraw&) = delete;

  // COM, the object, Initialize (hardware, then emulation only), the normal
  // multithreaded cooperative level and the clipper. On failure the
  // interface is released and cleared again.
  bool _Initialize();
  bool SetCooperativeLevel(DWORD flags);
  bool SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate);
  bool RestoreDisplayMode();
  bool CreateClipper();
  // Leaves full screen, releases every surface made on this object and the
  // interface.
  void Release();

  HWND GetHWnd() { return m_hWnd; }
  IDirectDraw7* GetDirectDraw() { return m_pDirectDraw; }
  CDirectDrawClipper* GetClipper() { return m_pClipper; }
  bool IsFullScreen() { return m_FullScreen != 0; }
  // The display-mode face of this object for the display changer.
  IDirectDrawDisplay* GetDisplay() { return &m_Display; }

 private:
  class CDisplay : public IDirectDrawDisplay {
   public:
    explicit CDisplay(CDirectDraw* owner) : m_pOwner(owner) {}
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refresh, DWORD flags) override;
    HRESULT RestoreDisplayMode() override;

   private:
    CDirectDraw* m_pOwner;
  };

  HWND m_hWnd;
  IDirectDraw7* m_pDirectDraw;
  CDirectDrawClipper* m_pClipper;
  uint8_t m_FullScreen;
  // Set by a successful _Initialize: Release ends COM only then.
  uint8_t m_ComInitialized;
  CDisplay m_Display;
};

class CDirectDrawManager {
 public:
  static CDirectDrawManager* GetInstance();
  // Deletes (after a log line) what was not destroyed.
  virtual ~CDirectDrawManager();

  // False (logged) for a window already listed; false when the object has
  // no DirectDraw (it is deleted again).
  static bool Initialize(HWND window);
  static CDirectDraw* Find(HWND window);
  static void Destroy(HWND window);
  static size_t GetCount();

 private:
  friend class CSingleton<CDirectDrawManager>;
  CDirectDrawManager();

  std::list<CDirectDraw*> m_Objects;
  CCriticalSection m_Lock;
};
