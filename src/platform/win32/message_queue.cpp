#include "platform/win32/message_queue.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/win32/clock.h"
#include "platform/win32/code_page.h"
#include "platform/win32/input.h"
#include "platform/win32/last_error.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/user_state.h"
#include "platform/win32/x11_window.h"

namespace win32::user {
namespace {

bool g_videoOk = false;

void Complete(const std::shared_ptr<SentMessage>& sm, LRESULT result) {
  std::lock_guard<std::mutex> l(sm->sender->mutex);
  sm->result = result;
  sm->done = true;
  sm->sender->cv.notify_all();
}

// The windows of a thread that ends go with it, without messages (their
// procedures may belong to objects that are already gone).
void Retire(const std::shared_ptr<ThreadQueue>& q) {
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard<std::mutex> l(q->mutex);
    q->alive = false;
    pending.swap(q->sent);
  }
  for (auto& sm : pending) Complete(sm, 0);
  std::vector<SDL_Window*> sdl;
  std::vector<HWND> gone;
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    for (auto& w : AllWindows()) {
      if (w->queue != q) continue;
      w->destroying = true;
      if (w->sdl) {
        win32::UnregisterSdlWindow(w->hwnd);
        sdl.push_back(w->sdl);
        w->sdl = nullptr;
      }
      gone.push_back(w->hwnd);
    }
  }
  for (HWND h : gone) EraseWindow(h);
  for (SDL_Window* s : sdl) SDL_DestroyWindow(s);
}

struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (queue) Retire(queue);
    // SDL keeps per-thread data (its error text) that only its own threads
    // free by themselves.
    if (g_videoOk) SDL_TLSCleanup();
  }
};
thread_local QueueHolder t_queue;

void ProcessSent(const std::shared_ptr<ThreadQueue>& q) {
  for (;;) {
    std::shared_ptr<SentMessage> sm;
    {
      std::lock_guard<std::mutex> l(q->mutex);
      if (q->sent.empty()) return;
      sm = q->sent.front();
      q->sent.pop_front();
    }
    LRESULT r = Find(sm->hwnd) ? CallProc(sm->hwnd, sm->msg, sm->wParam, sm->lParam) : 0;
    Complete(sm, r);
  }
}

bool InFilter(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

bool HwndMatches(HWND want, HWND got) {
  if (want == nullptr) return true;
  if (want == (HWND)(intptr_t)-1) return got == nullptr;
  return want == got;
}

}  // namespace

std::shared_ptr<ThreadQueue> CurrentQueue() {
  if (!t_queue.queue) {
    t_queue.queue = std::make_shared<ThreadQueue>();
    t_queue.queue->thread = std::this_thread::get_id();
  }
  return t_queue.queue;
}

DWORD MessageTime() { return timeGetTime(); }

bool EnsureVideo() {
  // Every thread that calls into SDL gets its queue holder, whose end frees
  // SDL's per-thread data.
  CurrentQueue();
  static std::once_flag once;
  std::call_once(once, [] {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      fprintf(stderr, "user layer: SDL video unavailable (%s); windows have no SDL window\n",
              SDL_GetError());
      return;
    }
    SDL_StopTextInput();
    // SDL's own state goes at exit (after the main thread's windows).
    std::atexit(SDL_Quit);
    g_videoOk = true;
  });
  return g_videoOk;
}

HWND HwndFromSdlId(uint32_t id) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  for (auto& w : AllWindows())
    if (w->sdl && (w->sdlId == id || id == 0)) return w->hwnd;
  return nullptr;
}

bool ThreadOwnsSdlWindow() {
  auto q = CurrentQueue();
  std::lock_guard<std::recursive_mutex> l(Lock());
  for (auto& w : AllWindows())
    if (w->sdl && w->queue == q) return true;
  return false;
}

void SyncSdlWindow(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w || !w->sdl) return;
  if (w->queue != CurrentQueue()) {
    w->sdlDirty = true;
    w->queue->cv.notify_all();
    return;
  }
  w->sdlDirty = false;
  bool visible = (w->style & WS_VISIBLE) != 0;
  bool wantFs = DisplayChanged() && visible && !w->iconic;
  if (wantFs != w->sdlFullScreen) {
    SDL_SetWindowFullscreen(w->sdl, wantFs ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (wantFs) FitFullScreenWindow(w->sdl);
    w->sdlFullScreen = wantFs;
    // A full-screen switch loses the window's Direct3D device.
    win32::NotifyWindowEvent(hwnd, win32::WindowEvent::kDisplayModeChanged);
    w->sdlW = w->sdlH = w->sdlX = w->sdlY = -1;
  }
  if (!wantFs) {
    int cw = std::max(1, (int)(w->client.right - w->client.left));
    int ch = std::max(1, (int)(w->client.bottom - w->client.top));
    if (cw != w->sdlW || ch != w->sdlH) {
      SDL_SetWindowSize(w->sdl, cw, ch);
      w->sdlW = cw;
      w->sdlH = ch;
    }
    if (w->client.left != w->sdlX || w->client.top != w->sdlY) {
      SDL_SetWindowPosition(w->sdl, w->client.left, w->client.top);
      w->sdlX = w->client.left;
      w->sdlY = w->client.top;
    }
  }
  if (visible != w->sdlShown) {
    if (visible)
      SDL_ShowWindow(w->sdl);
    else
      SDL_HideWindow(w->sdl);
    w->sdlShown = visible;
  }
  if (visible && w->iconic != w->sdlMinimized) {
    if (w->iconic)
      SDL_MinimizeWindow(w->sdl);
    else
      SDL_RestoreWindow(w->sdl);
    w->sdlMinimized = w->iconic;
  }
  std::string title = win32::Cp932ToUtf8(w->text);
  if (title != w->sdlTitle) {
    SDL_SetWindowTitle(w->sdl, title.c_str());
    w->sdlTitle = title;
  }
}

namespace {

// Client coordinates of an SDL window position (the SDL window may be larger
// than the client area in full screen: positions are scaled).
POINT ToClient(HWND hwnd, int x, int y) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w || !w->sdl) return POINT{x, y};
  int sw = 0, sh = 0;
  SDL_GetWindowSize(w->sdl, &sw, &sh);
  int cw = w->client.right - w->client.left, ch = w->client.bottom - w->client.top;
  if (w->sdlFullScreen && sw > 0 && sh > 0 && (sw != cw || sh != ch))
    return POINT{(LONG)((int64_t)x * cw / sw), (LONG)((int64_t)y * ch / sh)};
  return POINT{x, y};
}

WPARAM MouseKeys() {
  WPARAM k = 0;
  if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) k |= MK_LBUTTON;
  if (GetAsyncKeyState(VK_RBUTTON) & 0x8000) k |= MK_RBUTTON;
  if (GetAsyncKeyState(VK_MBUTTON) & 0x8000) k |= MK_MBUTTON;
  if (GetAsyncKeyState(VK_SHIFT) & 0x8000) k |= MK_SHIFT;
  if (GetAsyncKeyState(VK_CONTROL) & 0x8000) k |= MK_CONTROL;
  return k;
}

HWND KeyTarget(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) return nullptr;
  std::lock_guard<std::recursive_mutex> l(Lock());
  return w->queue->focus ? w->queue->focus : hwnd;
}

void MouseAt(HWND hwnd, int x, int y) {
  POINT c = ToClient(hwnd, x, y);
  POINT s = c;
  ClientToScreen(hwnd, &s);
  SetCursorScreen(s.x, s.y);
}

}  // namespace

int VkFromScancode(int scancode);

void TranslateSdlEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: {
      HWND hwnd = HwndFromSdlId(e.window.windowID);
      if (!hwnd) return;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetAppFocus(hwnd, true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: SetAppFocus(hwnd, false); break;
        case SDL_WINDOWEVENT_MINIMIZED:
          if (!IsIconic(hwnd)) SendMessageA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
          break;
        case SDL_WINDOWEVENT_RESTORED:
          if (IsIconic(hwnd)) SendMessageA(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
          break;
        case SDL_WINDOWEVENT_EXPOSED: InvalidateRect(hwnd, nullptr, FALSE); break;
      }
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      HWND hwnd = HwndFromSdlId(e.key.windowID);
      int vk = VkFromScancode(e.key.keysym.scancode);
      if (!hwnd || !vk) return;
      bool down = e.type == SDL_KEYDOWN;
      bool wasDown = (GetAsyncKeyState(vk) & 0x8000) != 0;
      SetKeyState(vk, down);
      int generic = vk;
      if (vk == VK_LSHIFT || vk == VK_RSHIFT) generic = VK_SHIFT;
      if (vk == VK_LCONTROL || vk == VK_RCONTROL) generic = VK_CONTROL;
      if (vk == VK_LMENU || vk == VK_RMENU) generic = VK_MENU;
      bool alt = (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
      bool sys = alt || generic == VK_MENU || generic == 0x79 /* F10 */;
      UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
      LPARAM lp = 1 | ((LPARAM)(e.key.keysym.scancode & 0xFF) << 16);
      if (alt) lp |= (LPARAM)1 << 29;
      if (wasDown) lp |= (LPARAM)1 << 30;
      if (!down) lp |= (LPARAM)1 << 31;
      PostMessageA(KeyTarget(hwnd), msg, (WPARAM)generic, (LPARAM)(DWORD)lp);
      return;
    }
    case SDL_MOUSEMOTION: {
      HWND hwnd = HwndFromSdlId(e.motion.windowID);
      if (!hwnd) return;
      MouseAt(hwnd, e.motion.x, e.motion.y);
      POINT c = ToClient(hwnd, e.motion.x, e.motion.y);
      PostMessageA(hwnd, WM_MOUSEMOVE, MouseKeys(), MAKELPARAM(c.x, c.y));
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      HWND hwnd = HwndFromSdlId(e.button.windowID);
      if (!hwnd) return;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      int vk;
      UINT msg;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: vk = VK_LBUTTON; msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: vk = VK_RBUTTON; msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: vk = VK_MBUTTON; msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: return;
      }
      MouseAt(hwnd, e.button.x, e.button.y);
      SetKeyState(vk, down);
      POINT c = ToClient(hwnd, e.button.x, e.button.y);
      PostMessageA(hwnd, msg, MouseKeys(), MAKELPARAM(c.x, c.y));
      return;
    }
    case SDL_MOUSEWHEEL: {
      HWND hwnd = HwndFromSdlId(e.wheel.windowID);
      if (!hwnd) return;
      int y = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      POINT s;
      GetCursorPos(&s);
      PostMessageA(KeyTarget(hwnd), WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(), y * WHEEL_DELTA),
                   MAKELPARAM(s.x, s.y));
      return;
    }
  }
}

void PumpSdlEvents() {
  if (!g_videoOk) return;
  // Windows changed from other threads get their SDL state now.
  auto q = CurrentQueue();
  std::vector<HWND> dirty;
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    for (auto& w : AllWindows())
      if (w->sdl && w->queue == q && w->sdlDirty) dirty.push_back(w->hwnd);
  }
  for (HWND h : dirty) SyncSdlWindow(h);
  SDL_PumpEvents();
  SDL_Event events[32];
  for (;;) {
    int n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (n <= 0) break;
    for (int i = 0; i < n; ++i) TranslateSdlEvent(events[i]);
  }
}

}  // namespace win32::user

using namespace win32::user;

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT remove) {
  auto q = CurrentQueue();
  ProcessSent(q);
  if (ThreadOwnsSdlWindow()) PumpSdlEvents();
  ProcessSent(q);
  {
    std::lock_guard<std::mutex> l(q->mutex);
    for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
      if (!HwndMatches(hwnd, it->hwnd) || !InFilter(it->message, lo, hi)) continue;
      if (msg) *msg = *it;
      if (remove & PM_REMOVE) q->posted.erase(it);
      return TRUE;
    }
    if (q->quit && (hwnd == nullptr || hwnd == (HWND)(intptr_t)-1) && InFilter(WM_QUIT, lo, hi)) {
      if (msg) *msg = MSG{nullptr, WM_QUIT, (WPARAM)q->quitCode, 0, MessageTime(), {}};
      if (remove & PM_REMOVE) q->quit = false;
      return TRUE;
    }
  }
  if (InFilter(WM_PAINT, lo, hi)) {
    std::lock_guard<std::recursive_mutex> l(Lock());
    for (auto& w : AllWindows()) {
      if (w->queue != q || !w->needsPaint || !(w->style & WS_VISIBLE) || w->destroying) continue;
      if (!HwndMatches(hwnd, w->hwnd)) continue;
      if (msg) *msg = MSG{w->hwnd, WM_PAINT, 0, 0, MessageTime(), {}};
      return TRUE;
    }
  }
  return FALSE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto q = CurrentQueue();
  for (;;) {
    if (PeekMessageA(msg, hwnd, lo, hi, PM_REMOVE)) return msg->message != WM_QUIT;
    bool sdl = ThreadOwnsSdlWindow();
    std::unique_lock<std::mutex> l(q->mutex);
    if (q->sent.empty() && q->posted.empty() && !q->quit)
      q->cv.wait_for(l, std::chrono::milliseconds(sdl ? 5 : 50));
  }
}

BOOL WaitMessage() {
  auto q = CurrentQueue();
  for (;;) {
    ProcessSent(q);
    if (PeekMessageA(nullptr, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
    bool sdl = ThreadOwnsSdlWindow();
    std::unique_lock<std::mutex> l(q->mutex);
    if (q->sent.empty() && q->posted.empty() && !q->quit)
      q->cv.wait_for(l, std::chrono::milliseconds(sdl ? 5 : 50));
  }
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  auto w = Find(msg->hwnd);
  if (!w || w->queue != CurrentQueue()) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> q;
  if (!hwnd) {
    q = CurrentQueue();
  } else {
    auto w = Find(hwnd);
    if (!w || w->destroying) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    q = w->queue;
  }
  POINT pt;
  GetCursorPos(&pt);
  std::lock_guard<std::mutex> l(q->mutex);
  if (!q->alive) return FALSE;
  q->posted.push_back(MSG{hwnd, message, wParam, lParam, MessageTime(), pt});
  q->cv.notify_all();
  return TRUE;
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto me = CurrentQueue();
  if (w->queue == me) return CallProc(hwnd, message, wParam, lParam);
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = hwnd;
  sm->msg = message;
  sm->wParam = wParam;
  sm->lParam = lParam;
  sm->sender = me;
  {
    std::lock_guard<std::mutex> l(w->queue->mutex);
    if (!w->queue->alive) return 0;
    w->queue->sent.push_back(sm);
    w->queue->cv.notify_all();
  }
  // While waiting, messages sent to this thread are handled, so two threads
  // sending to each other do not block.
  std::unique_lock<std::mutex> l(me->mutex);
  while (!sm->done) {
    if (!me->sent.empty()) {
      l.unlock();
      ProcessSent(me);
      l.lock();
      continue;
    }
    me->cv.wait(l);
  }
  return sm->result;
}

void PostQuitMessage(int exitCode) {
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> l(q->mutex);
  q->quit = true;
  q->quitCode = exitCode;
  q->cv.notify_all();
}
