// The stock black brush, window fills, invalidation and painting, and the
// paint context hooks.
#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/win32/last_error.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/user_state.h"
#include "platform/win32/window.h"

namespace win32::user {
namespace {

// The one stock object of the layer.
HBRUSH BlackBrush() {
  // Only the address matters: it is a unique, non-null handle value that lasts for the whole run,
  // and the integer is never read.
  static int black;
  return reinterpret_cast<HBRUSH>(&black);
}

std::mutex g_hooksMutex;
win32::PaintDcHooks g_hooks{nullptr, nullptr};

}  // namespace

// False means a wrong brush or an unknown window. A window without an SDL window, a missing
// surface or an empty area gives true with nothing drawn.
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
  // SDL reads this hint when it creates the window's surface, so it has to be set before the call
  // below.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  // The size checks also protect the scaling below, which divides by the client width and height.
  if (!surface || client.right <= 0 || client.bottom <= 0) return true;
  // A full-screen window's surface covers the display; client pixels scale
  // onto it as the presented picture does.
  auto sx = [&](LONG v) { return (int)((int64_t)v * surface->w / client.right); };
  // The product is widened to 64 bits before the division. With a client height of 600 on a
  // surface 1080 high, y = 300 becomes 300 * 1080 / 600 = 540.
  auto sy = [&](LONG v) { return (int)((int64_t)v * surface->h / client.bottom); };
  // Edges are scaled rather than sizes, so rectangles that touch in client pixels still touch on
  // the surface, and are then clipped to it.
  int left = std::max(0, sx(rect.left)), top = std::max(0, sy(rect.top));
  int right = std::min(surface->w, sx(rect.right)), bottom = std::min(surface->h, sy(rect.bottom));
  if (right <= left || bottom <= top) return true;
  SDL_Rect r{left, top, right - left, bottom - top};
  SDL_FillRect(surface, &r, SDL_MapRGB(surface->format, 0, 0, 0));
  // The fill only changes the surface in memory; this call puts it on the screen.
  SDL_UpdateWindowSurface(window);
  return true;
}

}  // namespace win32::user

namespace win32 {

HBRUSH StockBlackBrush() { return user::BlackBrush(); }

bool FillWindowRect(HWND hwnd, const RECT& rect, HBRUSH brush) { return user::FillClientRect(hwnd, rect, brush); }

void SetPaintDcHooks(const PaintDcHooks& hooks) {
  std::lock_guard<std::mutex> l(user::g_hooksMutex);
  user::g_hooks = hooks;
}

namespace user {

// The hooks are copied and called with the mutex released. It is not recursive, so a hook that
// called SetPaintDcHooks would otherwise deadlock.
HDC GetPaintDc(HWND hwnd) {
  PaintDcHooks h;
  {
    std::lock_guard<std::mutex> l(g_hooksMutex);
    h = g_hooks;
  }
  return h.getDc ? h.getDc(hwnd) : nullptr;
}

void ReleasePaintDc(HWND hwnd, HDC dc) {
  PaintDcHooks h;
  {
    std::lock_guard<std::mutex> l(g_hooksMutex);
    h = g_hooks;
  }
  if (h.releaseDc && dc) h.releaseDc(hwnd, dc);
}

}  // namespace user
}  // namespace win32

using namespace win32::user;

// The rectangle is ignored: the request covers the whole client area, which is also what
// BeginPaint reports in rcPaint.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w) return FALSE;
  Invalidate(*w, erase != FALSE);
  return TRUE;
}

// A pending erase is kept, so the next BeginPaint still sends WM_ERASEBKGND.
BOOL ValidateRect(HWND hwnd, const RECT*) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w) return FALSE;
  w->needsPaint = false;
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  bool erase;
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    auto w = Find(hwnd);
    if (!w || !paint) return nullptr;
    memset(paint, 0, sizeof *paint);
    paint->rcPaint = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    // Both flags are cleared before the erase message is sent. An invalidation made by a handler
    // during painting is thus kept for a later paint instead of being wiped here.
    w->needsPaint = false;
    erase = w->needsErase;
    w->needsErase = false;
  }
  // The context is fetched before erasing because WM_ERASEBKGND carries it in wParam. It is null
  // when no hook is installed.
  HDC dc = GetPaintDc(hwnd);
  paint->hdc = dc;
  // fErase: the background still needs erasing (nobody erased it).
  if (erase) paint->fErase = SendMessageA(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0) == 0;
  return dc;
}

// Only the context is given back here; the paint request was already settled in BeginPaint.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint && paint->hdc) ReleasePaintDc(hwnd, paint->hdc);
  return TRUE;
}
