// Activation, the keyboard focus and the program's desktop focus of the
// layer's windows.
#include <mutex>
#include <unordered_map>

#include "platform/win32/input.h"
#include "platform/win32/last_error.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/user_state.h"
#include "platform/win32/window.h"

namespace win32::user {
// Maps each window handle to whether that window holds the desktop's focus. A missing entry has
// its own meaning: Activate lets such a window through, and ShowWindow takes it as one being shown
// for the first time. The map is allocated once and never freed, so it stays usable while other
// statics are destroyed at exit. Hold Lock() for as long as the reference is used.
std::unordered_map<uintptr_t, bool>& AppFocus() {
  static auto* m = new std::unordered_map<uintptr_t, bool>;
  return *m;
}

namespace {

// The new focus is stored before either message goes out, so a WM_KILLFOCUS handler that calls
// GetFocus on this thread already sees the new window. The messages are sent after the lock is
// released, which keeps window procedures from running under it.
void MoveFocus(const std::shared_ptr<ThreadQueue>& q, HWND to) {
  HWND prev;
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    prev = q->focus;
    if (prev == to) return;
    q->focus = to;
  }
  if (prev && Find(prev)) SendMessageA(prev, WM_KILLFOCUS, (WPARAM)to, 0);
  if (to) SendMessageA(to, WM_SETFOCUS, (WPARAM)prev, 0);
}
}  // namespace

// Makes the window its thread's active one, then tells the old window, the new window and finally
// the focus pair, in that order. The queue is kept in a shared pointer because the window may be
// destroyed by a handler before MoveFocus runs.
void Activate(HWND hwnd) {
  std::shared_ptr<ThreadQueue> q;
  HWND prev;
  bool iconic = false;
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    auto w = Find(hwnd);
    if (!w || w->destroying) return;
    // The game's window is not activated while another program has the
    // desktop's focus; it is when the focus comes back.
    if (w->sdl) {
      auto it = AppFocus().find((uintptr_t)hwnd);
      // Only an entry that says false blocks activation; a window with no entry passes.
      if (it != AppFocus().end() && !it->second) return;
    }
    q = w->queue;
    prev = q->active;
    iconic = w->iconic;
    // This also ends recursion: a WM_ACTIVATE handler that activates the same window again returns
    // here, as the active window was already stored.
    if (prev == hwnd) return;
    q->active = hwnd;
  }
  if (prev && Find(prev)) SendMessageA(prev, WM_ACTIVATE, WA_INACTIVE, (LPARAM)hwnd);
  // The high word tells whether the window is minimized: an active, minimized window gets
  // 0x00010001, a normal one 0x00000001.
  SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, iconic ? 1 : 0), (LPARAM)prev);
  MoveFocus(q, hwnd);
}

// No other window is chosen in its place; the thread is left with neither an active window nor a
// focus.
void Deactivate(HWND hwnd) {
  std::shared_ptr<ThreadQueue> q;
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    auto w = Find(hwnd);
    if (!w) return;
    q = w->queue;
    if (q->active != hwnd) {
      if (q->focus == hwnd) q->focus = nullptr;
      return;
    }
    q->active = nullptr;
  }
  SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  MoveFocus(q, nullptr);
}

void SetAppFocus(HWND hwnd, bool gained) {
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    auto w = Find(hwnd);
    if (!w) return;
    // The lookup creates a false entry for an unknown window. A first report of lost focus
    // therefore sends nothing, yet from then on Activate refuses the window until focus is gained.
    bool& has = AppFocus()[(uintptr_t)hwnd];
    if (has == gained) return;
    has = gained;
  }
  // The window's Direct3D device follows the focus (lost while full screen).
  win32::NotifyWindowEvent(hwnd, gained ? win32::WindowEvent::kFocusGained : win32::WindowEvent::kFocusLost);
  if (gained) {
    SendMessageA(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    // This must follow the store of the flag above, or Activate would still see the focus as lost
    // and return.
    Activate(hwnd);
  } else {
    ClearKeyStates();
    std::shared_ptr<ThreadQueue> q;
    bool wasActive = false;
    {
      std::lock_guard<std::recursive_mutex> l(Lock());
      // The window is looked up again because the lock was released for the notification, and the
      // window may have gone since.
      auto w = Find(hwnd);
      if (!w) return;
      q = w->queue;
      wasActive = q->active == hwnd;
      if (wasActive) q->active = nullptr;
    }
    if (wasActive) SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessageA(hwnd, WM_ACTIVATEAPP, FALSE, 0);
    MoveFocus(q, nullptr);
  }
}

}  // namespace win32::user

using namespace win32::user;

HWND GetActiveWindow() {
  auto q = CurrentQueue();
  std::lock_guard<std::recursive_mutex> l(Lock());
  return q->active;
}

// Null is returned for an unknown window or one of another thread, but also when nothing was
// active before, so it does not by itself mean failure.
HWND SetActiveWindow(HWND hwnd) {
  auto q = CurrentQueue();
  HWND prev;
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    prev = q->active;
    auto w = Find(hwnd);
    if (!w || w->queue != q) return nullptr;
  }
  Activate(hwnd);
  return prev;
}

// Unlike GetActiveWindow this is not per thread, and it gives null while no window of the layer is
// marked as holding the desktop's focus.
HWND GetForegroundWindow() {
  std::lock_guard<std::recursive_mutex> l(Lock());
  for (auto& [k, has] : AppFocus())
    if (has) return (HWND)k;
  return nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  if (win32::SdlWindowFromHwnd(hwnd)) SetAppFocus(hwnd, true);
  // SetAppFocus returns early when the window already has the desktop's focus, so this call is
  // what activates it then. After a real gain it finds the window active and does nothing.
  Activate(hwnd);
  return TRUE;
}

// No stacking order is changed; the effect is activation alone. Hidden, minimized and other
// threads' windows are left as they are and still give TRUE.
BOOL BringWindowToTop(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) return FALSE;
  bool visible;
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    visible = (w->style & WS_VISIBLE) && !w->iconic;
  }
  if (visible && w->queue == CurrentQueue()) Activate(hwnd);
  return TRUE;
}

HWND SetFocus(HWND hwnd) {
  auto q = CurrentQueue();
  HWND prev;
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    prev = q->focus;
    if (hwnd) {
      auto w = Find(hwnd);
      if (!w || w->queue != q) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
    }
  }
  if (!hwnd) {
    std::lock_guard<std::recursive_mutex> l(Lock());
    q->focus = nullptr;
  } else if (q->active != hwnd) {
    Activate(hwnd);
  }
  // Reached with the focus elsewhere when the window was already active, so that Activate was
  // skipped, or when Activate refused it for lack of desktop focus. The focus is then set
  // directly.
  if (hwnd && GetFocus() != hwnd) {
    {
      std::lock_guard<std::recursive_mutex> l(Lock());
      q->focus = hwnd;
    }
    if (prev) SendMessageA(prev, WM_KILLFOCUS, (WPARAM)hwnd, 0);
    SendMessageA(hwnd, WM_SETFOCUS, (WPARAM)prev, 0);
  }
  return prev;
}

HWND GetFocus() {
  auto q = CurrentQueue();
  std::lock_guard<std::recursive_mutex> l(Lock());
  return q->focus;
}
