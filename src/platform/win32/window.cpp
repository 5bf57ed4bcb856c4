#include "platform/win32/window.h"

#include <SDL.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/win32/last_error.h"
#include "platform/win32/listbox.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/user_state.h"

namespace win32::user {
namespace {

struct ClassEntry {
  WNDCLASSEXA wc{};
  std::string name;
  std::string menuName;
  bool system = false;
};

struct State {
  std::recursive_mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<Window>> windows;
  std::map<std::string, ClassEntry> classes;  // keyed by upper-case name
  uintptr_t nextHandle = 0x20000;
  uintptr_t nextMenu = 0x30000;
  BOOL fontSmoothing = TRUE;
};

State& S() {
  // Never destroyed: windows may be looked up by static destructors at exit.
  static State* s = [] {
    auto* st = new State;
    ClassEntry lb;
    lb.name = "LISTBOX";
    lb.system = true;
    lb.wc.cbSize = sizeof(WNDCLASSEXA);
    lb.wc.lpfnWndProc = &win32::ListBoxProc;
    st->classes["LISTBOX"] = lb;
    return st;
  }();
  return *s;
}

std::string Upper(const char* s) {
  std::string r = s ? s : "";
  for (char& c : r) c = (char)std::toupper((unsigned char)c);
  return r;
}

bool IsAtom(LPCSTR name) { return (uintptr_t)name < 0x10000; }

void ComputeClient(Window& w) {
  RECT in = FrameInsets(w.style, w.exStyle, w.menu != nullptr && !(w.style & WS_CHILD));
  w.client.left = w.rect.left + in.left;
  w.client.top = w.rect.top + in.top;
  w.client.right = std::max(w.client.left, w.rect.right - in.right);
  w.client.bottom = std::max(w.client.top, w.rect.bottom - in.bottom);
  if (w.style & WS_VSCROLL) w.client.right = std::max(w.client.left, w.client.right - 16);
}

void SendSizeAndMove(HWND hwnd, const RECT& before, const RECT& after, bool zoomed) {
  int bw = before.right - before.left, bh = before.bottom - before.top;
  int aw = after.right - after.left, ah = after.bottom - after.top;
  if (before.left != after.left || before.top != after.top)
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(after.left, after.top));
  if (bw != aw || bh != ah)
    SendMessageA(hwnd, WM_SIZE, zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(aw, ah));
}

void Invalidate(Window& w, bool erase = true) {
  w.needsPaint = true;
  if (erase) w.needsErase = true;
  if (w.queue) w.queue->cv.notify_all();
}

}  // namespace

std::recursive_mutex& Lock() { return S().lock; }

std::shared_ptr<Window> Find(HWND hwnd) {
  auto& s = S();
  std::lock_guard<std::recursive_mutex> l(s.lock);
  auto it = s.windows.find((uintptr_t)hwnd);
  if (it == s.windows.end()) return nullptr;
  return it->second;
}

std::vector<std::shared_ptr<Window>> AllWindows() {
  auto& s = S();
  std::lock_guard<std::recursive_mutex> l(s.lock);
  std::vector<std::shared_ptr<Window>> r;
  for (auto& [k, w] : s.windows) r.push_back(w);
  std::sort(r.begin(), r.end(), [](auto& a, auto& b) { return a->hwnd < b->hwnd; });
  return r;
}

void EraseWindow(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().windows.erase((uintptr_t)hwnd);
}

LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    auto w = Find(hwnd);
    if (!w) return 0;
    proc = w->proc;
  }
  if (!proc) return DefWindowProcA(hwnd, msg, wParam, lParam);
  return proc(hwnd, msg, wParam, lParam);
}

RECT FrameInsets(DWORD style, DWORD exStyle, bool menu) {
  int b = 0;
  if (style & WS_THICKFRAME)
    b = 4;
  else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME))
    b = 3;
  else if (style & WS_BORDER)
    b = 1;
  if (exStyle & WS_EX_CLIENTEDGE) b += 2;
  int top = b;
  if ((style & WS_CAPTION) == WS_CAPTION) top += 19;
  if (menu) top += 19;
  return RECT{b, top, b, b};
}

std::string ToUtf8(const std::string& cp932) {
  bool ascii = std::all_of(cp932.begin(), cp932.end(), [](char c) { return (unsigned char)c < 0x80; });
  if (ascii) return cp932;
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == (iconv_t)-1) return cp932;
  std::string out;
  std::vector<char> in(cp932.begin(), cp932.end());
  char* ip = in.data();
  size_t il = in.size();
  char buf[512];
  while (il > 0) {
    char* op = buf;
    size_t ol = sizeof buf;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    out.append(buf, op - buf);
    if (r == (size_t)-1 && errno != E2BIG) {
      out.push_back('?');
      ++ip;
      --il;
    }
  }
  iconv_close(cd);
  return out;
}

// ---- activation -------------------------------------------------------------

namespace {
// Whether the program has the desktop's focus, per SDL-backed window; no
// entry until the window is first shown.
std::unordered_map<uintptr_t, bool>& AppFocus() {
  static auto* m = new std::unordered_map<uintptr_t, bool>;
  return *m;
}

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
      if (it != AppFocus().end() && !it->second) return;
    }
    q = w->queue;
    prev = q->active;
    iconic = w->iconic;
    if (prev == hwnd) return;
    q->active = hwnd;
  }
  if (prev && Find(prev)) SendMessageA(prev, WM_ACTIVATE, WA_INACTIVE, (LPARAM)hwnd);
  SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, iconic ? 1 : 0), (LPARAM)prev);
  MoveFocus(q, hwnd);
}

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
    bool& has = AppFocus()[(uintptr_t)hwnd];
    if (has == gained) return;
    has = gained;
  }
  // The window's Direct3D device follows the focus (lost while full screen).
  win32::NotifyWindowEvent(hwnd, gained ? win32::WindowEvent::kFocusGained : win32::WindowEvent::kFocusLost);
  if (gained) {
    SendMessageA(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    Activate(hwnd);
  } else {
    ClearKeyStates();
    std::shared_ptr<ThreadQueue> q;
    bool wasActive = false;
    {
      std::lock_guard<std::recursive_mutex> l(Lock());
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

size_t win32::WindowCount() {
  std::lock_guard<std::recursive_mutex> l(Lock());
  return S().windows.size();
}

// ---- classes ------------------------------------------------------------------

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || !wc->lpszClassName || IsAtom(wc->lpszClassName) || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& s = S();
  std::lock_guard<std::recursive_mutex> l(s.lock);
  std::string key = Upper(wc->lpszClassName);
  if (s.classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  ClassEntry e;
  e.wc = *wc;
  e.name = wc->lpszClassName;
  if (wc->lpszMenuName && !IsAtom(wc->lpszMenuName)) e.menuName = wc->lpszMenuName;
  e.wc.lpszClassName = nullptr;
  e.wc.lpszMenuName = nullptr;
  s.classes[key] = e;
  return (ATOM)(0xC000 + s.classes.size());
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, WNDCLASSEXA* out) {
  if (!className || IsAtom(className)) return FALSE;
  auto& s = S();
  std::lock_guard<std::recursive_mutex> l(s.lock);
  auto it = s.classes.find(Upper(className));
  if (it == s.classes.end()) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (out) {
    UINT size = out->cbSize;
    *out = it->second.wc;
    out->cbSize = size;
    out->lpszClassName = className;
    out->lpszMenuName = it->second.menuName.empty() ? nullptr : it->second.menuName.c_str();
  }
  return TRUE;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  if (!className || IsAtom(className)) return FALSE;
  auto& s = S();
  std::lock_guard<std::recursive_mutex> l(s.lock);
  auto it = s.classes.find(Upper(className));
  if (it == s.classes.end() || it->second.system) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  for (auto& [k, w] : s.windows)
    if (Upper(w->className.c_str()) == it->first) return FALSE;
  s.classes.erase(it);
  return TRUE;
}

// ---- creation -----------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  auto& s = S();
  auto w = std::make_shared<Window>();
  {
    std::lock_guard<std::recursive_mutex> l(s.lock);
    auto it = className && !IsAtom(className) ? s.classes.find(Upper(className)) : s.classes.end();
    if (it == s.classes.end()) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    if (parent && !Find(parent)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
    w->hwnd = (HWND)s.nextHandle;
    s.nextHandle += 4;
    w->className = it->second.name;
    w->systemClass = it->second.system;
    w->proc = it->second.wc.lpfnWndProc;
    w->brush = it->second.wc.hbrBackground;
    w->style = style & ~(DWORD)WS_VISIBLE;
    w->exStyle = exStyle;
    w->instance = instance;
    w->parent = parent;
    if (style & WS_CHILD)
      w->id = (UINT_PTR)menu;
    else
      w->menu = menu;
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    ComputeClient(*w);
    w->text = windowName ? windowName : "";
    w->queue = CurrentQueue();
    if (w->systemClass && w->className == "LISTBOX") w->listBox = std::make_unique<ListBoxData>();
    s.windows[(uintptr_t)w->hwnd] = w;
  }
  // The game's window is the first top-level window of a registered class.
  bool wantSdl = !w->systemClass && !parent && !(style & WS_CHILD);
  if (wantSdl) {
    for (auto& o : AllWindows())
      if (o->sdl) wantSdl = false;
  }
  if (wantSdl && EnsureVideo()) {
    int cw = std::max(1, (int)(w->client.right - w->client.left));
    int ch = std::max(1, (int)(w->client.bottom - w->client.top));
    SDL_Window* sw = SDL_CreateWindow(ToUtf8(w->text).c_str(), w->client.left, w->client.top, cw,
                                      ch, SDL_WINDOW_HIDDEN);
    if (sw) {
      std::lock_guard<std::recursive_mutex> l(s.lock);
      w->sdl = sw;
      w->sdlId = SDL_GetWindowID(sw);
    }
    if (sw) win32::RegisterSdlWindow(w->hwnd, sw);
  }
  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = (LONG)style;
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  HWND hwnd = w->hwnd;
  if (!CallProc(hwnd, WM_NCCREATE, 0, (LPARAM)&cs) || CallProc(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  RECT none{};
  SendSizeAndMove(hwnd, none, w->client, false);
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

BOOL DestroyWindow(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->queue != CurrentQueue()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    if (w->destroying) return TRUE;
    w->destroying = true;
  }
  // Owned windows go first.
  for (auto& o : AllWindows())
    if (o->parent == hwnd) DestroyWindow(o->hwnd);
  if (w->style & WS_VISIBLE) {
    std::lock_guard<std::recursive_mutex> l(Lock());
    w->style &= ~(DWORD)WS_VISIBLE;
  }
  Deactivate(hwnd);
  CallProc(hwnd, WM_DESTROY, 0, 0);
  CallProc(hwnd, WM_NCDESTROY, 0, 0);
  SDL_Window* sdl = nullptr;
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    S().windows.erase((uintptr_t)hwnd);
    AppFocus().erase((uintptr_t)hwnd);
    sdl = w->sdl;
    w->sdl = nullptr;
    if (w->queue->active == hwnd) w->queue->active = nullptr;
    if (w->queue->focus == hwnd) w->queue->focus = nullptr;
  }
  {
    // Drop what still waits for the window; senders get 0.
    std::lock_guard<std::mutex> ql(w->queue->mutex);
    auto& p = w->queue->posted;
    p.erase(std::remove_if(p.begin(), p.end(), [&](const MSG& m) { return m.hwnd == hwnd; }), p.end());
  }
  if (sdl) {
    win32::UnregisterSdlWindow(hwnd);
    SDL_DestroyWindow(sdl);
  }
  return TRUE;
}

// ---- window data --------------------------------------------------------------

LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = 0;
  switch (index) {
    case GWL_USERDATA: old = w->userData; w->userData = value; break;
    case GWL_WNDPROC: old = (LONG_PTR)w->proc; w->proc = (WNDPROC)value; break;
    case GWL_STYLE: old = (LONG_PTR)w->style; w->style = (DWORD)value; break;
    case GWL_EXSTYLE: old = (LONG_PTR)w->exStyle; w->exStyle = (DWORD)value; break;
    case GWL_ID: old = (LONG_PTR)w->id; w->id = (UINT_PTR)value; break;
    case GWL_HINSTANCE: old = (LONG_PTR)w->instance; w->instance = (HINSTANCE)value; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
  SetLastError(0);
  return old;
}

LONG_PTR GetWindowLongA(HWND hwnd, int index) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_USERDATA: return w->userData;
    case GWL_WNDPROC: return (LONG_PTR)w->proc;
    case GWL_STYLE: return (LONG_PTR)w->style;
    case GWL_EXSTYLE: return (LONG_PTR)w->exStyle;
    case GWL_ID: return (LONG_PTR)w->id;
    case GWL_HINSTANCE: return (LONG_PTR)w->instance;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

// ---- procedures ---------------------------------------------------------------

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
      }
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == 0x73 /* F4 */ && (lParam & (1 << 29))) SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      // The class's background brush over the whole client area; without
      // one nothing is erased (0).
      HBRUSH brush;
      RECT client;
      {
        std::lock_guard<std::recursive_mutex> l(Lock());
        auto w = Find(hwnd);
        if (!w || !w->brush) return 0;
        brush = w->brush;
        client = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
      }
      return FillClientRect(hwnd, client, brush) ? 1 : 0;
    }
    case WM_SETTEXT: {
      std::lock_guard<std::recursive_mutex> l(Lock());
      auto w = Find(hwnd);
      if (!w) return FALSE;
      w->text = lParam ? (const char*)lParam : "";
    }
      SyncSdlWindow(hwnd);
      return TRUE;
    case WM_GETTEXT: {
      std::lock_guard<std::recursive_mutex> l(Lock());
      auto w = Find(hwnd);
      if (!w || wParam == 0 || !lParam) return 0;
      size_t n = std::min(w->text.size(), (size_t)wParam - 1);
      memcpy((char*)lParam, w->text.data(), n);
      ((char*)lParam)[n] = 0;
      return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::recursive_mutex> l(Lock());
      auto w = Find(hwnd);
      return w ? (LRESULT)w->text.size() : 0;
    }
  }
  return 0;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

// ---- showing and placing ------------------------------------------------------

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
        if (command == SW_SHOWMINIMIZED) activate = true; else deactivate = true;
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
        ComputeClient(*w);
        activate = true;
        sizeChanged = true;
        sizeKind = SIZE_MAXIMIZED;
        break;
      }
      case SW_SHOWNORMAL:
      case SW_RESTORE:
        w->style |= WS_VISIBLE;
        sizeChanged = w->iconic || w->zoomed;
        w->iconic = false;
        w->zoomed = false;
        activate = true;
        break;
      case SW_SHOWNOACTIVATE:
      case SW_SHOWNA:
        w->style |= WS_VISIBLE;
        break;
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
      first = AppFocus().count((uintptr_t)hwnd) == 0;
    }
    if (first) SetAppFocus(hwnd, true);
    Activate(hwnd);
  }
  return wasVisible ? TRUE : FALSE;
}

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
    if (!(flags & SWP_NOMOVE)) {
      LONG ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
      w->rect = RECT{x, y, x + ww, y + wh};
    }
    if (!(flags & SWP_NOSIZE)) {
      w->rect.right = w->rect.left + std::max(cx, 0);
      w->rect.bottom = w->rect.top + std::max(cy, 0);
    }
    if (!(flags & SWP_NOZORDER)) {
      if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~(DWORD)WS_EX_TOPMOST;
    }
    ComputeClient(*w);
    after = w->client;
    zoomed = w->zoomed;
    if (flags & SWP_FRAMECHANGED) Invalidate(*w);
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  SyncSdlWindow(hwnd);
  SendSizeAndMove(hwnd, before, after, zoomed);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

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
    case SM_CYFULLSCREEN: return h - 19;
    case SM_CXVSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXFIXEDFRAME: case SM_CYFIXEDFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CYMENU: return 19;
    case SM_SWAPBUTTON: return 0;
  }
  return 0;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = w->rect;
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) return FALSE;
  return SendMessageA(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w) return 0;
  size_t n = std::min(w->text.size(), (size_t)size - 1);
  memcpy(buffer, w->text.data(), n);
  buffer[n] = 0;
  return (int)n;
}

int GetWindowTextLengthA(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  return w ? (int)w->text.size() : 0;
}

// Animation is immediate: the window is shown or hidden at once.
BOOL AnimateWindow(HWND hwnd, DWORD, DWORD flags) {
  if (!IsWindow(hwnd)) return FALSE;
  if (flags & AW_HIDE) return ShowWindow(hwnd, SW_HIDE), TRUE;
  ShowWindow(hwnd, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
  return TRUE;
}

BOOL SystemParametersInfoA(UINT action, UINT param, PVOID data, UINT) {
  switch (action) {
    case SPI_GETWORKAREA: {
      if (!data) return FALSE;
      int w, h;
      CurrentDisplaySize(&w, &h);
      *(RECT*)data = RECT{0, 0, w, h};
      return TRUE;
    }
    case SPI_GETSCREENSAVEACTIVE:
      if (data) *(BOOL*)data = FALSE;
      return data != nullptr;
    case SPI_SETSCREENSAVEACTIVE:
      return TRUE;
    case SPI_GETFONTSMOOTHING: {
      if (!data) return FALSE;
      std::lock_guard<std::recursive_mutex> l(Lock());
      *(BOOL*)data = S().fontSmoothing;
      return TRUE;
    }
    case SPI_SETFONTSMOOTHING: {
      std::lock_guard<std::recursive_mutex> l(Lock());
      S().fontSmoothing = param ? TRUE : FALSE;
      return TRUE;
    }
  }
  return FALSE;
}

// ---- activation and focus ------------------------------------------------------

HWND GetActiveWindow() {
  auto q = CurrentQueue();
  std::lock_guard<std::recursive_mutex> l(Lock());
  return q->active;
}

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

HWND GetForegroundWindow() {
  std::lock_guard<std::recursive_mutex> l(Lock());
  for (auto& [k, has] : AppFocus())
    if (has) return (HWND)k;
  return nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  if (win32::SdlWindowFromHwnd(hwnd)) SetAppFocus(hwnd, true);
  Activate(hwnd);
  return TRUE;
}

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

// ---- painting -------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w) return FALSE;
  Invalidate(*w, erase != FALSE);
  return TRUE;
}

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
    w->needsPaint = false;
    erase = w->needsErase;
    w->needsErase = false;
  }
  HDC dc = GetPaintDc(hwnd);
  paint->hdc = dc;
  // fErase: the background still needs erasing (nobody erased it).
  if (erase) paint->fErase = SendMessageA(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0) == 0;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint && paint->hdc) ReleasePaintDc(hwnd, paint->hdc);
  return TRUE;
}

// ---- menus, icons, input method -------------------------------------------------

HMENU LoadMenuA(HINSTANCE, LPCSTR) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w) return FALSE;
  w->menu = menu;
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  return w ? w->menu : nullptr;
}

BOOL DestroyMenu(HMENU menu) { return menu ? TRUE : FALSE; }

HMENU GetSystemMenu(HWND hwnd, BOOL) {
  if (!IsWindow(hwnd)) return nullptr;
  return (HMENU)(0x30000 + (uintptr_t)hwnd);
}

BOOL DeleteMenu(HMENU menu, UINT, UINT) { return menu ? TRUE : FALSE; }
BOOL DrawMenuBar(HWND hwnd) { return IsWindow(hwnd); }

HICON LoadIconA(HINSTANCE, LPCSTR name) { return (HICON)name; }
HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) { return (HCURSOR)name; }

HIMC ImmAssociateContext(HWND, HIMC) { return nullptr; }

void InitCommonControls() {}
