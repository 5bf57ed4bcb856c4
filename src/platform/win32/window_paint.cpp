// Window device contexts, the stock black brush and pattern fills.
#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/win32/last_error.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/user_state.h"
#include "platform/win32/window.h"

namespace win32::user {
namespace {

// The one stock object of the layer.
HBRUSH BlackBrush() {
  static int black;
  return reinterpret_cast<HBRUSH>(&black);
}

struct DeviceContext {
  HWND hwnd;
  HGDIOBJ brush;
};

struct DcTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, DeviceContext> dcs;
  uintptr_t next = 0x50000;
};

DcTable& Dcs() {
  static DcTable* t = new DcTable;
  return *t;
}

}  // namespace

bool FillClientRect(HWND hwnd, const RECT& rect, HBRUSH brush) {
  if (brush != BlackBrush()) return false;
  RECT client{};
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    auto w = Find(hwnd);
    if (!w) return false;
    client = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  }
  SDL_Window* window = win32::SdlWindowFromHwnd(hwnd);
  if (!window) return true;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || client.right <= 0 || client.bottom <= 0) return true;
  // A full-screen window's surface covers the display; client pixels scale
  // onto it as the presented picture does.
  auto sx = [&](LONG v) { return (int)((int64_t)v * surface->w / client.right); };
  auto sy = [&](LONG v) { return (int)((int64_t)v * surface->h / client.bottom); };
  int left = std::max(0, sx(rect.left)), top = std::max(0, sy(rect.top));
  int right = std::min(surface->w, sx(rect.right)), bottom = std::min(surface->h, sy(rect.bottom));
  if (right <= left || bottom <= top) return true;
  SDL_Rect r{left, top, right - left, bottom - top};
  SDL_FillRect(surface, &r, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
  return true;
}

}  // namespace win32::user

using namespace win32::user;

HGDIOBJ GetStockObject(int index) { return index == BLACK_BRUSH ? (HGDIOBJ)BlackBrush() : nullptr; }

HDC GetDC(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto& t = Dcs();
  std::lock_guard<std::mutex> l(t.mutex);
  uintptr_t h = t.next;
  t.next += 4;
  t.dcs[h] = DeviceContext{hwnd, nullptr};
  return reinterpret_cast<HDC>(h);
}

int ReleaseDC(HWND, HDC dc) {
  auto& t = Dcs();
  std::lock_guard<std::mutex> l(t.mutex);
  return t.dcs.erase(reinterpret_cast<uintptr_t>(dc)) ? 1 : 0;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  auto& t = Dcs();
  std::lock_guard<std::mutex> l(t.mutex);
  auto it = t.dcs.find(reinterpret_cast<uintptr_t>(dc));
  if (it == t.dcs.end() || !object) return nullptr;
  HGDIOBJ old = it->second.brush;
  it->second.brush = object;
  return old;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  DeviceContext c;
  {
    auto& t = Dcs();
    std::lock_guard<std::mutex> l(t.mutex);
    auto it = t.dcs.find(reinterpret_cast<uintptr_t>(dc));
    if (it == t.dcs.end()) return FALSE;
    c = it->second;
  }
  if (rop != PATCOPY || !c.brush) return FALSE;
  return FillClientRect(c.hwnd, RECT{x, y, x + width, y + height}, reinterpret_cast<HBRUSH>(c.brush)) ? TRUE
                                                                                                      : FALSE;
}
