// Switching the screen into a full-screen display mode and back.
#pragma once

#include "platform/win32/win_types.h"

class IChangeDisplay {
 public:
  // Depth 0 means Reset.
  virtual bool ChangeDisplay(int width, int height, int depth) = 0;
  virtual bool TestDisplayMode(int width, int height, int depth) = 0;
  virtual bool Reset() = 0;
  virtual bool IsChanged() = 0;
  // 1 for the Win32 changer, 2 for the DirectDraw one.
  virtual int GetKind() = 0;
  virtual ~IChangeDisplay() = default;
};

class CChangeDisplayWin32API : public IChangeDisplay {
 public:
  CChangeDisplayWin32API() : m_Changed(false) {}
  ~CChangeDisplayWin32API() override;
  bool ChangeDisplay(int width, int height, int depth) override;
  bool TestDisplayMode(int width, int height, int depth) override;
  bool Reset() override;
  bool IsChanged() override { return m_Changed; }
  int GetKind() override { return 1; }

 private:
  bool m_Changed;
};

// The display-mode part of the DirectDraw object of a window, provided by the
// DirectDraw layer.
class IDirectDrawDisplay {
 public:
  virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refresh,
                                 DWORD flags) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  virtual ~IDirectDrawDisplay() = default;
};
// Finds the DirectDraw object of a window (null when it has none). Until the
// DirectDraw layer installs a finder, no window has one.
typedef IDirectDrawDisplay* (*DirectDrawDisplayFinder)(HWND hwnd);
void SetDirectDrawDisplayFinder(DirectDrawDisplayFinder finder);

class CChangeDisplayDDraw : public IChangeDisplay {
 public:
  CChangeDisplayDDraw();
  ~CChangeDisplayDDraw() override;
  bool ChangeDisplay(int width, int height, int depth) override;
  bool TestDisplayMode(int width, int height, int depth) override;
  bool Reset() override;
  bool IsChanged() override;
  int GetKind() override { return 2; }

 private:
  IDirectDrawDisplay* Current();

  HWND m_hWnd;
  IDirectDrawDisplay* m_pDirectDraw;
  bool m_Changed;
  CChangeDisplayWin32API m_Win32;
};
