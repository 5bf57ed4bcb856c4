#include "app/window_settings.h"

#include "app/app_environment.h"
#include "platform/gdi/gdi.h"

CWindowSettings::CWindowSettings()
    : m_WndClass{},
      m_Title("Application"),
      m_Style(0x90CA0000),
      m_ExStyle(0),
      m_X(0),
      m_Y(0),
      m_Width(800),
      m_Height(600),
      m_hMenu(nullptr),
      m_Centre(1),
      m_ClientSize(1),
      m_PostCreateFocus(0),
      m_hParent(nullptr) {
  m_WndClass.cbSize = 48;
  m_WndClass.style = 0;
  m_WndClass.lpfnWndProc = nullptr;
  m_WndClass.hInstance = GetAppInstance();
  m_WndClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
  m_WndClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  m_WndClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  m_WndClass.lpszMenuName = nullptr;
  m_WndClass.lpszClassName = "Application";
  m_WndClass.hIconSm = nullptr;
}
