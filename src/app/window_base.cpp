#include "app/window_base.h"

#include <cstring>
#include <strings.h>

#include "app/app_base.h"
#include "foundation/os_info.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/clock.h"
#include "platform/win32/display_mode.h"
#include "platform/win32/message_queue.h"

// ---- IME guard -----------------------------------------------------------------

CImeDetachGuard::CImeDetachGuard(HWND hwnd) : m_hWnd(hwnd), m_hOldContext(ImmAssociateContext(hwnd, nullptr)) {}

CImeDetachGuard::~CImeDetachGuard() { ImmAssociateContext(m_hWnd, m_hOldContext); }

// ---- CWindowBase -----------------------------------------------------------------

CWindowBase::CWindowBase()
    : m_hWnd(nullptr),
      m_hMenu(nullptr),
      m_pImeGuard(nullptr),
      m_PrevWndProc(nullptr),
      m_pChangeDisplay(nullptr),
      m_DisplayDepth(0) {
  CreateDisplayChanger(0);
}

CWindowBase::~CWindowBase() {
  Destroy();
  DestroyDisplayChanger();
}

bool CWindowBase::IsSystemClass(const char* name) {
  static const char* const kSystem[] = {"BUTTON", "COMBOBOX", "EDIT",     "LISTBOX",
                                        "MDICLIENT", "SCROLLBAR", "STATIC"};
  if (!name) return false;
  for (const char* s : kSystem)
    if (strcmp(name, s) == 0) return true;
  return false;
}

LRESULT CWindowBase::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CWindowBase*>(GetWindowLongA(hwnd, GWL_USERDATA));
  if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
  return self->HandleMessage(hwnd, msg, wParam, lParam);
}

void CWindowBase::WindowSizeForClient(int* width, int* height) {
  RECT r{0, 0, m_Settings.m_Width, m_Settings.m_Height};
  if (m_Settings.m_ClientSize)
    AdjustWindowRectEx(&r, m_Settings.m_Style, m_Settings.m_WndClass.lpszMenuName != nullptr,
                       m_Settings.m_ExStyle);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

bool CWindowBase::Create(const CWindowSettings& settings) {
  CCriticalLock lock(&m_Lock);
  Destroy();
  CWindowSettings s = settings;
  s.m_WndClass.lpfnWndProc = &CWindowBase::WndProc;
  RECT r{0, 0, s.m_Width, s.m_Height};
  if (s.m_ClientSize)
    AdjustWindowRectEx(&r, s.m_Style, s.m_WndClass.lpszMenuName != nullptr, s.m_ExStyle);
  int width = r.right - r.left, height = r.bottom - r.top;
  if (s.m_Centre) {
    s.m_X = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    s.m_Y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  const char* className = s.m_WndClass.lpszClassName;
  bool system = IsSystemClass(className);
  if (!system) {
    WNDCLASSEXA known{};
    known.cbSize = sizeof known;
    if (!GetClassInfoExA(s.m_WndClass.hInstance, className, &known)) {
      WNDCLASSEXA wc = s.m_WndClass;
      wc.lpszMenuName = nullptr;
      if (!RegisterClassExA(&wc)) {
        Destroy();
        return false;
      }
    }
  }
  m_hWnd = CreateWindowExA(s.m_ExStyle, className, s.m_Title.c_str(), s.m_Style & ~(DWORD)WS_VISIBLE,
                           s.m_X, s.m_Y, width, height, s.m_hParent, system ? s.m_hMenu : nullptr,
                           s.m_WndClass.hInstance, nullptr);
  if (!m_hWnd) {
    Destroy();
    return false;
  }
  m_Settings = s;
  if (!system && s.m_WndClass.lpszMenuName) {
    m_hMenu = LoadMenuA(s.m_WndClass.hInstance, s.m_WndClass.lpszMenuName);
    if (m_hMenu)
      SetMenu(m_hWnd, m_hMenu);
    else
      m_Settings.m_WndClass.lpszMenuName = nullptr;
  }
  SetWindowLongA(m_hWnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (s.m_PostCreateFocus) ::SetFocus(m_hWnd);
  m_pImeGuard = new CImeDetachGuard(m_hWnd);
  if (system) {
    m_PrevWndProc = reinterpret_cast<WNDPROC>(GetWindowLongA(m_hWnd, GWL_WNDPROC));
    SetWindowLongA(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindowBase::WndProc));
  }
  if (s.m_Style & WS_VISIBLE) {
    ShowWindow(m_hWnd, SW_SHOW);
    UpdateWindow(m_hWnd);
    BringWindowToTop(m_hWnd);
  }
  return true;
}

void CWindowBase::Destroy() {
  CCriticalLock lock(&m_Lock);
  if (m_hWnd) SetDisplayMode(0);
  delete m_pImeGuard;
  m_pImeGuard = nullptr;
  if (m_hWnd) {
    SetMenu(m_hWnd, nullptr);
    HWND h = m_hWnd;
    DestroyWindow(h);
  }
  if (m_hMenu) DestroyMenu(m_hMenu);
  m_hWnd = nullptr;
  m_hMenu = nullptr;
  m_PrevWndProc = nullptr;
  m_Settings = CWindowSettings();
}

void CWindowBase::AnimateShow(DWORD ms) {
  if (GetOSVersionCode() > 7)
    AnimateWindow(m_hWnd, ms, AW_BLEND | AW_ACTIVATE);
  else
    Show();
}

void CWindowBase::Show() {
  if (m_hWnd) ShowWindow(m_hWnd, SW_SHOW);
}

void CWindowBase::AnimateHide(DWORD ms) {
  if (GetOSVersionCode() > 7)
    AnimateWindow(m_hWnd, ms, AW_BLEND | AW_HIDE);
  else
    Hide();
}

void CWindowBase::Hide() {
  if (m_hWnd) ShowWindow(m_hWnd, SW_HIDE);
}

bool CWindowBase::SetStyle(DWORD style) {
  if (!m_hWnd) return false;
  SetWindowLongA(m_hWnd, GWL_STYLE, (LONG_PTR)style);
  return SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                      SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE) != FALSE;
}

bool CWindowBase::SetExStyle(DWORD style) {
  if (!m_hWnd) return false;
  SetWindowLongA(m_hWnd, GWL_EXSTYLE, (LONG_PTR)style);
  return SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                      SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE) != FALSE;
}

bool CWindowBase::SetPosition(int x, int y) {
  return m_hWnd && SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE);
}

bool CWindowBase::SetWindowSize(int width, int height) {
  return m_hWnd && SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE);
}

bool CWindowBase::SetClientSize(int width, int height) {
  if (!m_hWnd) return false;
  RECT r{0, 0, width, height};
  bool menu = m_Settings.m_WndClass.lpszMenuName != nullptr && !m_Settings.m_hMenu;
  AdjustWindowRectEx(&r, (DWORD)GetWindowLongA(m_hWnd, GWL_STYLE), menu,
                     (DWORD)GetWindowLongA(m_hWnd, GWL_EXSTYLE));
  return SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE) != FALSE;
}

bool CWindowBase::SetTitle(const char* text) { return m_hWnd && SetWindowTextA(m_hWnd, text); }

std::string CWindowBase::GetTitle() {
  if (!m_hWnd) return std::string();
  char buf[261];
  GetWindowTextA(m_hWnd, buf, 260);
  return buf;
}

bool CWindowBase::ApplyStyle() { return SetStyle(m_Settings.m_Style); }
bool CWindowBase::ApplyExStyle() { return SetExStyle(m_Settings.m_ExStyle); }

bool CWindowBase::ApplyPosition() {
  if (!m_hWnd) return false;
  if (m_Settings.m_Centre) {
    RECT r;
    GetWindowRect(m_hWnd, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    return SetPosition((GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2);
  }
  return SetPosition(m_Settings.m_X, m_Settings.m_Y);
}

bool CWindowBase::ApplyClientSize() { return SetClientSize(m_Settings.m_Width, m_Settings.m_Height); }

bool CWindowBase::GetClientSize(int* width, int* height) {
  RECT r{};
  if (!m_hWnd || !GetClientRect(m_hWnd, &r)) return false;
  if (width) *width = r.right;
  if (height) *height = r.bottom;
  return true;
}

bool CWindowBase::IsActive() { return m_hWnd && GetActiveWindow() == m_hWnd && !IsIconic(m_hWnd); }
bool CWindowBase::IsMinimized() { return m_hWnd && IsIconic(m_hWnd); }
bool CWindowBase::HasMenu() { return m_Settings.m_WndClass.lpszMenuName != nullptr; }
bool CWindowBase::SetFocus() { return m_hWnd && ::SetFocus(m_hWnd) != nullptr; }

LRESULT CWindowBase::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (int32_t r = OnMessage(hwnd, msg, wParam, lParam)) return r;
  return m_Listeners.Dispatch(hwnd, msg, wParam, lParam, m_PrevWndProc, true);
}

bool CWindowBase::SetDisplayMode(int depth) {
  if (!m_pChangeDisplay || !m_hWnd) return false;
  if (depth != 0) {
    SetMenu(m_hWnd, nullptr);
    SetWindowLongA(m_hWnd, GWL_STYLE, WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX);
    SetWindowLongA(m_hWnd, GWL_EXSTYLE, 0);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, m_Settings.m_Width, m_Settings.m_Height, SWP_FRAMECHANGED);
    if (!m_pChangeDisplay->ChangeDisplay(m_Settings.m_Width, m_Settings.m_Height, depth)) {
      SetDisplayMode(0);
      return false;
    }
  } else {
    if (!IsFullScreen()) return true;
    if (!m_pChangeDisplay->Reset()) return false;
    int w, h;
    WindowSizeForClient(&w, &h);
    int x = m_Settings.m_X, y = m_Settings.m_Y;
    if (m_Settings.m_Centre) {
      x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
      y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    }
    SetMenu(m_hWnd, m_hMenu);
    SetWindowLongA(m_hWnd, GWL_STYLE, (LONG_PTR)m_Settings.m_Style);
    SetWindowLongA(m_hWnd, GWL_EXSTYLE, (LONG_PTR)m_Settings.m_ExStyle);
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, x, y, w, h, SWP_FRAMECHANGED);
  }
  m_DisplayDepth = depth;
  return true;
}

bool CWindowBase::CanFullScreen(int depth) {
  return m_pChangeDisplay && m_pChangeDisplay->TestDisplayMode(640, 480, depth) &&
         m_pChangeDisplay->TestDisplayMode(800, 600, depth);
}

bool CWindowBase::IsFullScreen() { return m_pChangeDisplay && m_pChangeDisplay->IsChanged(); }

void CWindowBase::CreateDisplayChanger(int kind) {
  DestroyDisplayChanger();
  if (kind == 1)
    m_pChangeDisplay = new CChangeDisplayDDraw;
  else
    m_pChangeDisplay = new CChangeDisplayWin32API;
}

void CWindowBase::DestroyDisplayChanger() {
  delete m_pChangeDisplay;
  m_pChangeDisplay = nullptr;
}

// ---- CFullScreenWindow --------------------------------------------------------------

CFullScreenWindow::CFullScreenWindow()
    : m_MinimizedFromFullScreen(0),
      m_ReturnDepth(0),
      m_EraseOnce(0),
      m_hMenuPopup(nullptr),
      m_MenuPopupWidth(0),
      m_MenuPopupHeight(0),
      m_Active(0),
      m_PopupActive(0),
      m_MenuPopupDisabled(0) {}

CFullScreenWindow::~CFullScreenWindow() { Destroy(); }

bool CFullScreenWindow::Create(const CWindowSettings& settings) {
  m_EraseOnce = 1;
  if (!CWindowBase::Create(settings)) return false;
  m_Active = 1;
  return true;
}

void CFullScreenWindow::Destroy() {
  CCriticalLock lock(&m_Lock);
  if (m_hMenuPopup) {
    HWND p = m_hMenuPopup;
    m_hMenuPopup = nullptr;
    DestroyWindow(p);
  }
  CWindowBase::Destroy();
}

bool CFullScreenWindow::IsActive() {
  if (m_Active) return true;
  return IsFullScreen() && m_hMenuPopup && m_PopupActive;
}

int CFullScreenWindow::DesktopDepth() {
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &dm);
  return (int)dm.dmBitsPerPel;
}

void CFullScreenWindow::EnterRemembered() {
  m_MinimizedFromFullScreen = 0;
  ShowWindow(m_hWnd, SW_SHOWMAXIMIZED);
  SetDisplayMode(m_ReturnDepth);
}

int32_t CFullScreenWindow::FullScreenRules(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ACTIVATE:
      m_Active = LOWORD(wParam) != 0;
      return 0;
    case WM_ERASEBKGND:
      if (m_EraseOnce) {
        m_EraseOnce = 0;
        return 0;
      }
      return 1;
    case WM_ACTIVATEAPP:
      if (IsFullScreen() && !wParam && m_pChangeDisplay && m_pChangeDisplay->GetKind() == 1) SetDisplayMode(0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_KEYMENU:
          return IsFullScreen() && !m_hMenuPopup ? 1 : 0;
        case SC_MINIMIZE:
          if (!IsFullScreen()) return 0;
          m_MinimizedFromFullScreen = 1;
          m_ReturnDepth = m_DisplayDepth;
          ShowWindow(m_hWnd, SW_MINIMIZE);
          SetDisplayMode(0);
          ShowWindow(m_hWnd, SW_MINIMIZE);
          return 1;
        case SC_MAXIMIZE:
          if (IsFullScreen()) return 0;
          if (m_MinimizedFromFullScreen) {
            EnterRemembered();
          } else {
            if (IsIconic(m_hWnd)) ShowWindow(m_hWnd, SW_SHOWMAXIMIZED);
            SetDisplayMode(DesktopDepth());
          }
          return 1;
        case SC_RESTORE:
          if (IsFullScreen() && !IsIconic(m_hWnd)) {
            SetDisplayMode(0);
            return 1;
          }
          if (!IsFullScreen() && m_MinimizedFromFullScreen) {
            EnterRemembered();
            return 1;
          }
          return 0;
      }
      return 0;
    case WM_MOUSEMOVE:
      if (IsFullScreen()) {
        int y = GET_Y_LPARAM(lParam);
        if (m_hMenuPopup && y >= m_MenuPopupHeight)
          HideMenuPopup();
        else if (!m_hMenuPopup && !m_MenuPopupDisabled && y == 0)
          ShowMenuPopup();
      }
      return 0;
  }
  return 0;
}

LRESULT CFullScreenWindow::PopupMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (m_MenuPopupDisabled) return 1;
  switch (msg) {
    case WM_ACTIVATE:
      m_PopupActive = LOWORD(wParam) != 0;
      return 0;
    case WM_CLOSE:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
      SendMessageA(m_hWnd, msg, wParam, lParam);
      return 1;
    case WM_ERASEBKGND:
      return 1;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CFullScreenWindow::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd != m_hWnd && hwnd == m_hMenuPopup) return PopupMessage(hwnd, msg, wParam, lParam);
  if (int32_t r = FullScreenRules(msg, wParam, lParam)) return r;
  if (int32_t r = OnMessage(hwnd, msg, wParam, lParam)) return r;
  bool callDefault = !(msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MAXIMIZE);
  return m_Listeners.Dispatch(hwnd, msg, wParam, lParam, m_PrevWndProc, callDefault);
}

void CFullScreenWindow::ShowMenuPopup() {
  if (m_hMenuPopup || !m_hWnd) return;
  DWORD style = ((DWORD)m_Settings.m_Style & ~(DWORD)WS_VISIBLE) | WS_MAXIMIZE;
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, style, m_hMenu != nullptr, WS_EX_TOPMOST);
  int w = 0;
  GetClientSize(&w, nullptr);
  m_MenuPopupWidth = w;
  m_MenuPopupHeight = frame.bottom - frame.top;
  HWND p = CreateWindowExA(WS_EX_TOPMOST, m_Settings.m_WndClass.lpszClassName, m_Settings.m_Title.c_str(),
                           style, 0, 0, m_MenuPopupWidth, m_MenuPopupHeight, m_hWnd, nullptr,
                           m_Settings.m_WndClass.hInstance, nullptr);
  if (!p) return;
  DeleteMenu(GetSystemMenu(p, FALSE), SC_MOVE, MF_BYCOMMAND);
  if (m_hMenu) SetMenu(p, m_hMenu);
  m_hMenuPopup = p;
  SetWindowLongA(p, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (GetOSVersionCode() >= 8)
    AnimateWindow(p, 200, AW_BLEND | AW_ACTIVATE);
  else
    ShowWindow(p, SW_SHOW);
  BringWindowToTop(p);
}

void CFullScreenWindow::HideMenuPopup() {
  if (!m_hMenuPopup) return;
  HWND p = m_hMenuPopup;
  if (GetOSVersionCode() > 7) {
    AnimateWindow(p, 200, AW_BLEND | AW_HIDE);
    Sleep(200);
  }
  m_hMenuPopup = nullptr;
  m_PopupActive = 0;
  DestroyWindow(p);
  SetActiveWindow(m_hWnd);
  BringWindowToTop(m_hWnd);
}

bool CFullScreenWindow::SetDisplayMode(int depth) {
  if (!m_pChangeDisplay || !m_hWnd) return false;
  if (depth != 0) {
    SetMenu(m_hWnd, nullptr);
    SetWindowLongA(m_hWnd, GWL_STYLE, WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX);
    SetWindowLongA(m_hWnd, GWL_EXSTYLE, 0);
    SetWindowPos(m_hWnd, HWND_TOP, 0, 0, m_Settings.m_Width, m_Settings.m_Height, SWP_FRAMECHANGED);
    if (!m_pChangeDisplay->ChangeDisplay(m_Settings.m_Width, m_Settings.m_Height, depth)) {
      SetDisplayMode(0);
      return false;
    }
    PaintBlack();
    BringWindowToTop(m_hWnd);
  } else {
    if (!IsFullScreen()) return true;
    bool wasMinimized = IsIconic(m_hWnd) != FALSE;
    ShowWindow(m_hWnd, SW_HIDE);
    HideMenuPopup();
    if (!m_pChangeDisplay->Reset()) return false;
    ShowWindow(m_hWnd, SW_HIDE);
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
    int w, h;
    WindowSizeForClient(&w, &h);
    int x = m_Settings.m_X, y = m_Settings.m_Y;
    if (m_Settings.m_Centre) {
      x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
      y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    }
    SetMenu(m_hWnd, m_hMenu);
    SetWindowLongA(m_hWnd, GWL_STYLE, (LONG_PTR)m_Settings.m_Style);
    SetWindowLongA(m_hWnd, GWL_EXSTYLE, (LONG_PTR)m_Settings.m_ExStyle);
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, x, y, w, h, SWP_FRAMECHANGED);
    if (wasMinimized) ShowWindow(m_hWnd, SW_SHOWMINNOACTIVE);
    PaintBlack();
  }
  m_DisplayDepth = depth;
  InvalidateRect(m_hWnd, nullptr, FALSE);
  OnDisplayModeChanged(GetDisplayDepth());
  return true;
}

// The whole picture black until the next frame is presented.
void CFullScreenWindow::PaintBlack() {
  HDC dc = GetDC(m_hWnd);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  PatBlt(dc, 0, 0, 800, 600, PATCOPY);
  if (old) SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
}

// ---- CAppWindow ---------------------------------------------------------------------

void CAppWindow::OnDisplayModeChanged(int depth) {
  if (m_pApp) m_pApp->OnDisplayModeChanged(depth);
}
