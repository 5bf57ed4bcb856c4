// The record a window is created from, with the defaults of the application.
#pragma once

#include <string>

#include "platform/win32/window.h"

class CWindowSettings {
 public:
  CWindowSettings();
  virtual ~CWindowSettings() = default;

  // Registered with the window object's own procedure put in. The class name
  // points at storage that outlives the settings (a literal).
  WNDCLASSEXA m_WndClass;
  std::string m_Title;
  DWORD m_Style;
  DWORD m_ExStyle;
  int m_X;
  int m_Y;
  int m_Width;
  int m_Height;
  // Passed as the control id only for a system class.
  HMENU m_hMenu;
  uint8_t m_Centre;
  // Width and height are the client area.
  uint8_t m_ClientSize;
  // Gives the new window the keyboard focus.
  uint8_t m_PostCreateFocus;
  HWND m_hParent;
};
