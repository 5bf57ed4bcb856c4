// Showing, placing and sizing the layer's windows, their text, and the
// system metrics they are placed by.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/win32/last_error.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/user_state.h"
#include "platform/win32/window.h"

using namespace win32::user;

// Changes the window's state under the lock, then, with it released, sends WM_SHOWWINDOW, updates
// the SDL window, reports size or position and last changes activation. The result is the earlier
// visibility, not success: FALSE is normal for a window that was hidden, and an unknown window
// differs only by the last error.
BOOL ShowWindow(HWND hwnd, int command) {
  bool wasVisible, visible, activate = false, deactivate = false;
  bool sizeChanged = false;
  int sizeKind = SIZE_RESTORED;
  RECT before{}, after{};
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    auto w = Find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    wasVisible = (w->style & WS_VISIBLE) != 0;
    before = w->client;
    bool wasIconic = w->iconic;
    switch (command) {
      case SW_HIDE:
        w->style &= ~(DWORD)WS_VISIBLE;
        deactivate = true;
        break;
      case SW_SHOWMINIMIZED:
      case SW_MINIMIZE:
      case SW_SHOWMINNOACTIVE:
      case 11 /* SW_FORCEMINIMIZE */:
        w->style |= WS_VISIBLE;
        w->iconic = true;
        // Of the minimizing commands only SW_SHOWMINIMIZED activates the window; the others take
        // activation away from it.
        if (command == SW_SHOWMINIMIZED) activate = true; else deactivate = true;
        // Minimizing a window that is already minimized sends no second WM_SIZE.
        sizeChanged = !wasIconic;
        sizeKind = SIZE_MINIMIZED;
        break;
      case SW_SHOWMAXIMIZED: {
        w->style |= WS_VISIBLE;
        w->iconic = false;
        w->zoomed = true;
        int sw, sh;
        CurrentDisplaySize(&sw, &sh);
        w->rect = RECT{0, 0, sw, sh};
        // The client area is derived from the window rectangle, so this has to follow the
        // assignment above; the size sent with WM_SIZE is read from the result.
        ComputeClient(*w);
        activate = true;
        sizeChanged = true;
        sizeKind = SIZE_MAXIMIZED;
        break;
      }
      case SW_SHOWNORMAL:
      case SW_RESTORE:
        w->style |= WS_VISIBLE;
        // This must be read before the two flags are cleared, or leaving the minimized or
        // maximized state would go unreported.
        sizeChanged = w->iconic || w->zoomed;
        w->iconic = false;
        w->zoomed = false;
        activate = true;
        break;
      case SW_SHOWNOACTIVATE:
      case SW_SHOWNA:
        w->style |= WS_VISIBLE;
        break;
      // The minimized and maximized flags stay untouched here, so SW_SHOW on a minimized window
      // shows and activates it without restoring it.
      default:  // SW_SHOW and the rest
        w->style |= WS_VISIBLE;
        activate = true;
        break;
    }
    visible = (w->style & WS_VISIBLE) != 0;
    after = w->client;
    if (visible && !wasVisible) Invalidate(*w);
  }
  if (visible != wasVisible) SendMessageA(hwnd, WM_SHOWWINDOW, visible, 0);
  SyncSdlWindow(hwnd);
  // A change of state sends WM_SIZE directly, as it must carry the kind. The size is packed into
  // lParam: 640 by 480 gives 0x01E00280, with the height in the high word.
  if (sizeChanged) {
    SendMessageA(hwnd, WM_SIZE, sizeKind,
                 MAKELPARAM(after.right - after.left, after.bottom - after.top));
  } else {
    SendSizeAndMove(hwnd, before, after, false);
  }
  if (deactivate) Deactivate(hwnd);
  if (activate && visible) {
    // A window shown for the first time brings the program to the front.
    bool first = false;
    if (win32::SdlWindowFromHwnd(hwnd)) {
      std::lock_guard<std::recursive_mutex> l(Lock());
      // SetAppFocus creates the entry, so this is true only until the window's focus is first
      // recorded. Later calls go straight to Activate, which leaves the window inactive while
      // another program has the desktop's focus.
      first = AppFocus().count((uintptr_t)hwnd) == 0;
    }
    if (first) SetAppFocus(hwnd, true);
    Activate(hwnd);
  }
  return wasVisible ? TRUE : FALSE;
}

// WM_PAINT is sent at once rather than left to the message loop. The request flag is not cleared
// here but by BeginPaint or ValidateRect, and TRUE is returned even when there was nothing to
// paint.
BOOL UpdateWindow(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) return FALSE;
  bool paint;
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    paint = w->needsPaint && (w->style & WS_VISIBLE);
  }
  if (paint) SendMessageA(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

// Tests the window's own style alone. A minimized window counts as visible, since ShowWindow sets
// WS_VISIBLE when it minimizes.
BOOL IsWindowVisible(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  return w && (w->style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  return w && w->iconic ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  return w && w->zoomed ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  RECT before, after;
  bool zoomed;
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    auto w = Find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    before = w->client;
    // Moving keeps the old size, and it must come before sizing, which measures from the new
    // corner. With x = 100 and cx = 640 the right edge ends at 740; a negative size is taken as 0.
    if (!(flags & SWP_NOMOVE)) {
      LONG ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
      w->rect = RECT{x, y, x + ww, y + wh};
    }
    if (!(flags & SWP_NOSIZE)) {
      w->rect.right = w->rect.left + std::max(cx, 0);
      w->rect.bottom = w->rect.top + std::max(cy, 0);
    }
    // Only the topmost style is recorded; other insert-after values change nothing.
    if (!(flags & SWP_NOZORDER)) {
      if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~(DWORD)WS_EX_TOPMOST;
    }
    ComputeClient(*w);
    after = w->client;
    zoomed = w->zoomed;
    if (flags & SWP_FRAMECHANGED) Invalidate(*w);
  }
  // The new rectangle is already stored, so ShowWindow sees no difference of its own for this
  // move. It is reported by SendSizeAndMove below, from the two client areas saved under the lock.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  SyncSdlWindow(hwnd);
  SendSizeAndMove(hwnd, before, after, zoomed);
  return TRUE;
}

// SWP_NOZORDER makes the null insert-after value irrelevant, and the repaint argument is ignored.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Turns a wanted client rectangle into the window rectangle around it. The insets are distances,
// so each side moves outwards: with a left inset of 4, left = 0 becomes -4. Callers should take
// the width as right - left, not as right.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT in = FrameInsets(style, exStyle, menu != FALSE);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

int GetSystemMetrics(int index) {
  int w, h;
  CurrentDisplaySize(&w, &h);
  switch (index) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: return w;
    case SM_CYSCREEN: return h;
    // The height left below a caption of 19 pixels, the value given for SM_CYCAPTION: a display
    // 600 high gives 581.
    case SM_CYFULLSCREEN: return h - 19;
    case SM_CXVSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXFIXEDFRAME: case SM_CYFIXEDFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CYMENU: return 19;
    case SM_SWAPBUTTON: return 0;
  }
  // An unlisted index gives 0, which cannot be told apart from a real 0 such as that of
  // SM_SWAPBUTTON.
  return 0;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = w->rect;
  return TRUE;
}

// The stored client area is moved to the origin, so left and top are 0 and right and bottom are
// the width and height.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

// The text goes through the window procedure, so a procedure that handles WM_SETTEXT decides both
// what is stored and the result. GetWindowTextA reads the stored text directly instead.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) return FALSE;
  return SendMessageA(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Set first so that an unknown window leaves the caller an empty string.
  buffer[0] = 0;
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w) return 0;
  // One byte is kept for the terminator: with size 5, the text "Console" is cut to "Cons" and 4 is
  // returned.
  size_t n = std::min(w->text.size(), (size_t)size - 1);
  memcpy(buffer, w->text.data(), n);
  buffer[n] = 0;
  return (int)n;
}

// The terminator is not counted, so a buffer for GetWindowTextA needs one byte more than this.
int GetWindowTextLengthA(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  return w ? (int)w->text.size() : 0;
}

// Animation is immediate: the window is shown or hidden at once.
BOOL AnimateWindow(HWND hwnd, DWORD, DWORD flags) {
  if (!IsWindow(hwnd)) return FALSE;
  // The comma drops ShowWindow's result, which tells the earlier visibility and not whether the
  // call succeeded.
  if (flags & AW_HIDE) return ShowWindow(hwnd, SW_HIDE), TRUE;
  ShowWindow(hwnd, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
  return TRUE;
}
