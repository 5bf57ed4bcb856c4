#include "app/display_changer.h"

#include "foundation/logger.h"
#include "foundation/os_info.h"
#include "foundation/thread_registry.h"
#include "platform/win32/clock.h"
#include "platform/win32/display_mode.h"

namespace {

DirectDrawDisplayFinder g_finder = nullptr;

DEVMODEA ModeOf(int width, int height, int depth, DWORD fields) {
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = fields;
  dm.dmPelsWidth = (DWORD)width;
  dm.dmPelsHeight = (DWORD)height;
  dm.dmBitsPerPel = (DWORD)depth;
  return dm;
}

// The desktop's refresh rate (what the screen device context reports).
DWORD DesktopRefresh() {
  DEVMODEA cur{};
  cur.dmSize = sizeof cur;
  return EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &cur) ? cur.dmDisplayFrequency : 0;
}

const DWORD kSizeAndDepth = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;

}  // namespace

void SetDirectDrawDisplayFinder(DirectDrawDisplayFinder finder) { g_finder = finder; }

// ---- Win32 -----------------------------------------------------------------

CChangeDisplayWin32API::~CChangeDisplayWin32API() {
  if (m_Changed && ChangeDisplaySettingsA(nullptr, 0) != DISP_CHANGE_SUCCESSFUL)
    LogPrintf("CChangeDisplayWin32API::_Finalize() 後処理に失敗した");
}

bool CChangeDisplayWin32API::ChangeDisplay(int width, int height, int depth) {
  if (depth == 0) return Reset();
  Sleep(100);
  m_Changed = true;
  if (IsWindowsNT()) {
    DEVMODEA dm = ModeOf(width, height, depth, kSizeAndDepth | DM_DISPLAYFREQUENCY);
    dm.dmDisplayFrequency = DesktopRefresh();
    if (ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) {
      Sleep(200);
      return true;
    }
  }
  DEVMODEA dm = ModeOf(width, height, depth, kSizeAndDepth);
  if (ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) {
    Sleep(200);
    return true;
  }
  return false;
}

bool CChangeDisplayWin32API::TestDisplayMode(int width, int height, int depth) {
  if (depth == 0) return true;
  if (depth == 15) depth = 16;
  DEVMODEA dm = ModeOf(width, height, depth, kSizeAndDepth);
  return ChangeDisplaySettingsA(&dm, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
}

bool CChangeDisplayWin32API::Reset() {
  if (!m_Changed) return true;
  if (ChangeDisplaySettingsA(nullptr, 0) != DISP_CHANGE_SUCCESSFUL) return false;
  m_Changed = false;
  return true;
}

// ---- DirectDraw --------------------------------------------------------------

CChangeDisplayDDraw::CChangeDisplayDDraw() : m_hWnd(GetCurrentThreadHWnd()), m_pDirectDraw(nullptr), m_Changed(false) {
  if (!m_hWnd) {
    LogPrintf("CChangeDisplayDDraw::CChangeDisplayDDraw() CAppManager::GetHWnd()に失敗.以後Win32APIを使用します");
    return;
  }
  m_pDirectDraw = g_finder ? g_finder(m_hWnd) : nullptr;
  if (!m_pDirectDraw)
    LogPrintf("CChangeDisplayDDraw::CChangeDisplayDDraw() DirectDrawインターフェースを取得できません.以後Win32APIを使用します");
}

CChangeDisplayDDraw::~CChangeDisplayDDraw() {
  if (m_Changed && m_pDirectDraw) Reset();
}

IDirectDrawDisplay* CChangeDisplayDDraw::Current() { return g_finder ? g_finder(m_hWnd) : nullptr; }

bool CChangeDisplayDDraw::ChangeDisplay(int width, int height, int depth) {
  if (!m_pDirectDraw) return m_Win32.ChangeDisplay(width, height, depth);
  IDirectDrawDisplay* dd = Current();
  if (!dd) return false;
  if (depth == 0) return Reset();
  Sleep(100);
  m_Changed = true;
  if (FAILED(dd->SetCooperativeLevel(m_hWnd, 0x411))) {
    LogPrintf("CChangeDisplayDDraw::ChangeDisplay() SetCooperativeLevelに失敗");
    return false;
  }
  if (FAILED(dd->SetDisplayMode((DWORD)width, (DWORD)height, (DWORD)depth, 0, 0))) {
    LogPrintf("CChangeDisplayDDraw::ChangeDisplay() SetDisplayModeに失敗");
    return false;
  }
  Sleep(200);
  return true;
}

bool CChangeDisplayDDraw::TestDisplayMode(int width, int height, int depth) {
  return m_Win32.TestDisplayMode(width, height, depth);
}

bool CChangeDisplayDDraw::Reset() {
  if (!m_pDirectDraw) return m_Win32.Reset();
  if (!m_Changed) return true;
  IDirectDrawDisplay* dd = Current();
  if (!dd) return false;
  Sleep(100);
  m_Changed = false;
  if (FAILED(dd->RestoreDisplayMode())) {
    LogPrintf("CChangeDisplayDDraw::Reset() RestoreDisplayModeに失敗");
    return false;
  }
  if (FAILED(dd->SetCooperativeLevel(m_hWnd, 0x408))) {
    LogPrintf("CChangeDisplayDDraw::Reset() SetCooperativeLevelに失敗");
    return false;
  }
  Sleep(200);
  return true;
}

bool CChangeDisplayDDraw::IsChanged() { return m_pDirectDraw ? m_Changed : m_Win32.IsChanged(); }
