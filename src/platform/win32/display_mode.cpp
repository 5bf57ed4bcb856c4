#include "platform/win32/display_mode.h"

#include <SDL.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/win32/user_state.h"
#include "platform/win32/user_test.h"

namespace win32::user {
namespace {

struct Mode {
  int width, height, depth, frequency;
};

struct DisplayState {
  std::mutex mutex;
  bool desktopKnown = false;
  Mode desktop{1024, 768, 32, 60};
  bool changed = false;
  Mode current{1024, 768, 32, 60};
  bool failChanges = false;
};

DisplayState& D() {
  static DisplayState* d = new DisplayState;
  return *d;
}

Mode Desktop() {
  auto& d = D();
  {
    std::lock_guard<std::mutex> l(d.mutex);
    if (d.desktopKnown) return d.desktop;
  }
  Mode m{1024, 768, 32, 60};
  if (EnsureVideo()) {
    SDL_DisplayMode dm;
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0 && dm.w > 0 && dm.h > 0) {
      m.width = dm.w;
      m.height = dm.h;
      if (dm.refresh_rate > 0) m.frequency = dm.refresh_rate;
    }
  }
  std::lock_guard<std::mutex> l(d.mutex);
  d.desktop = m;
  d.desktopKnown = true;
  if (!d.changed) d.current = m;
  return m;
}

// The modes offered: common sizes no larger than the desktop, at 16 and 32
// bits, and the desktop's own size.
std::vector<Mode> Modes() {
  Mode desk = Desktop();
  static const int sizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720},
                                 {1280, 960},  {1280, 1024}, {1600, 900},  {1920, 1080}};
  std::vector<Mode> r;
  for (int depth : {16, 32}) {
    bool haveDesk = false;
    for (auto& s : sizes) {
      if (s[0] > desk.width || s[1] > desk.height) continue;
      r.push_back(Mode{s[0], s[1], depth, desk.frequency});
      if (s[0] == desk.width && s[1] == desk.height) haveDesk = true;
    }
    if (!haveDesk) r.push_back(Mode{desk.width, desk.height, depth, desk.frequency});
  }
  return r;
}

void Fill(DEVMODEA* dm, const Mode& m) {
  WORD size = dm->dmSize;
  memset(dm, 0, sizeof *dm);
  memcpy(dm->dmDeviceName, "DISPLAY", 8);
  dm->dmSize = size ? size : (WORD)sizeof(DEVMODEA);
  dm->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  dm->dmBitsPerPel = (DWORD)m.depth;
  dm->dmPelsWidth = (DWORD)m.width;
  dm->dmPelsHeight = (DWORD)m.height;
  dm->dmDisplayFrequency = (DWORD)m.frequency;
}

void SyncAllSdlWindows() {
  for (auto& w : AllWindows())
    if (w->sdl) SyncSdlWindow(w->hwnd);
}

}  // namespace

void CurrentDisplaySize(int* width, int* height) {
  Desktop();
  auto& d = D();
  std::lock_guard<std::mutex> l(d.mutex);
  *width = d.current.width;
  *height = d.current.height;
}

bool DisplayChanged() {
  auto& d = D();
  std::lock_guard<std::mutex> l(d.mutex);
  return d.changed;
}

}  // namespace win32::user

using namespace win32::user;

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
  Mode desk = Desktop();
  auto& d = D();
  if (!mode) {
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    {
      std::lock_guard<std::mutex> l(d.mutex);
      d.changed = false;
      d.current = desk;
    }
    SyncAllSdlWindows();
    return DISP_CHANGE_SUCCESSFUL;
  }
  Mode want = desk;
  if (mode->dmFields & DM_PELSWIDTH) want.width = (int)mode->dmPelsWidth;
  if (mode->dmFields & DM_PELSHEIGHT) want.height = (int)mode->dmPelsHeight;
  if (mode->dmFields & DM_BITSPERPEL) want.depth = (int)mode->dmBitsPerPel;
  bool freq = (mode->dmFields & DM_DISPLAYFREQUENCY) && mode->dmDisplayFrequency > 1;
  bool found = false;
  for (const Mode& m : Modes())
    if (m.width == want.width && m.height == want.height && m.depth == want.depth &&
        (!freq || (int)mode->dmDisplayFrequency == m.frequency))
      found = true;
  if (!found) return DISP_CHANGE_BADMODE;
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  {
    std::lock_guard<std::mutex> l(d.mutex);
    if (d.failChanges) return DISP_CHANGE_FAILED;
    // A full-screen change covers the screen even at the desktop's own size.
    d.changed = true;
    d.current = want;
    d.current.frequency = desk.frequency;
  }
  SyncAllSdlWindows();
  return DISP_CHANGE_SUCCESSFUL;
}

BOOL EnumDisplaySettingsA(LPCSTR, DWORD modeNumber, DEVMODEA* mode) {
  if (!mode) return FALSE;
  Mode desk = Desktop();
  if (modeNumber == ENUM_REGISTRY_SETTINGS) {
    Fill(mode, desk);
    return TRUE;
  }
  if (modeNumber == ENUM_CURRENT_SETTINGS) {
    auto& d = D();
    Mode cur;
    {
      std::lock_guard<std::mutex> l(d.mutex);
      cur = d.current;
    }
    Fill(mode, cur);
    return TRUE;
  }
  auto modes = Modes();
  if (modeNumber >= modes.size()) return FALSE;
  Fill(mode, modes[modeNumber]);
  return TRUE;
}

void win32::test::SetDisplayChangeFails(bool fails) {
  auto& d = D();
  std::lock_guard<std::mutex> l(d.mutex);
  d.failChanges = fails;
}
