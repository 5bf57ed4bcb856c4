// The layer's windows: their registry, classes, creation, window data and
// procedures, the system settings, menus and icons. Showing and placing are in
// window_place.cpp, activation and focus in window_focus.cpp, painting in
// window_paint.cpp; user_state.h holds what they share.
#include "platform/win32/window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/win32/code_page.h"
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

}  // namespace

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

void Invalidate(Window& w, bool erase) {
  w.needsPaint = true;
  if (erase) w.needsErase = true;
  if (w.queue) w.queue->cv.notify_all();
}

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
    SDL_Window* sw = SDL_CreateWindow(win32::Cp932ToUtf8(w->text).c_str(), w->client.left, w->client.top, cw,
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

// ---- system settings ------------------------------------------------------------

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
