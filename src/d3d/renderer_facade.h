// The main loop's and the scenes' way to begin and end a frame on the Direct3D
// device of the game window: clear, begin scene, end scene, present, and the
// lost-device test and reset. Building it creates the window's Direct3D object
// (for the window of the calling thread); destroying it destroys that object,
// so the device lives as long as the renderer. Window thread only.
//
// Without a window, a Direct3D object or a device every operation answers
// false and does nothing; a failed BeginScene or Present on a lost device tries
// one reset at once. Nothing is logged here: the device layer logs its own
// failures.
#pragma once

#include "platform/win32/win_types.h"

class CDirect3D8;
class CD3DDevice;

class CRendererFacade {
 public:
  CRendererFacade();
  virtual ~CRendererFacade();
  CRendererFacade(const CRendererFacade&) = delete;
  CRendererFacade& operator=(const CRendererFacade&) = delete;

  // Clears the target to argb and the depth buffer to 1.0; true when both
  // succeed (the windowed device has no depth buffer, so this answers false
  // even when the target was cleared).
  virtual bool Clear(DWORD argb);
  virtual bool BeginScene();
  virtual bool EndScene();
  // Presents the rectangle (as source and destination).
  virtual bool PresentRect(LONG left, LONG top, LONG right, LONG bottom);
  virtual bool Present();
  // False without a device (as every operation).
  virtual bool IsDeviceLost();
  // Resets the device and has every device resource rebuilt.
  virtual bool Reset();
  // True once after each successful Reset, whoever called it (BeginScene and
  // the presents reset by themselves), so the loop restores its scenes after
  // every reset.
  bool TakeReset();

  // Null without a device.
  CD3DDevice* GetDevice();

 private:
  HWND m_hWnd;
  CDirect3D8* m_pDirect3D;
  bool m_ResetDone;
};
