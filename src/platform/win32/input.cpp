#include "platform/win32/input.h"

#include <SDL.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win32/message_queue.h"
#include "platform/win32/user_state.h"
#include "platform/win32/user_test.h"

namespace win32::user {
namespace {

struct InputState {
  std::mutex mutex;
  BYTE keys[256] = {};
  POINT cursor{0, 0};
};

InputState& I() {
  static InputState* s = new InputState;
  return *s;
}

struct KeyMap {
  SDL_Scancode scancode;
  int vk;
};

// SDL scancodes (physical keys) to Windows virtual keys; where two keys give
// one code, the first is the one a test's injected key presses.
const KeyMap kKeys[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK},       {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_RETURN, VK_RETURN},        {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},          {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},        {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},         {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_END, VK_END},              {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_LEFT, VK_LEFT},            {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},          {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT}, {SDL_SCANCODE_SYSREQ, VK_SNAPSHOT},
    {SDL_SCANCODE_INSERT, VK_INSERT},        {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY}, {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},     {SDL_SCANCODE_SEPARATOR, VK_SEPARATOR},
    {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR},   {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},    {SDL_SCANCODE_LSHIFT, VK_LSHIFT},
    {SDL_SCANCODE_RSHIFT, VK_RSHIFT},        {SDL_SCANCODE_LCTRL, VK_LCONTROL},
    {SDL_SCANCODE_RCTRL, VK_RCONTROL},       {SDL_SCANCODE_LALT, VK_LMENU},
    {SDL_SCANCODE_RALT, VK_RMENU},           {SDL_SCANCODE_LGUI, VK_LWIN},
    {SDL_SCANCODE_RGUI, VK_RWIN},            {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_MENU, VK_APPS},            {SDL_SCANCODE_SLEEP, VK_SLEEP},
    {SDL_SCANCODE_CANCEL, VK_CANCEL},        {SDL_SCANCODE_CLEAR, VK_CLEAR},
    {SDL_SCANCODE_SELECT, VK_SELECT},        {SDL_SCANCODE_EXECUTE, VK_EXECUTE},
    {SDL_SCANCODE_HELP, VK_HELP},            {SDL_SCANCODE_CRSEL, VK_CRSEL},
    {SDL_SCANCODE_EXSEL, VK_EXSEL},          {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},      {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},      {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},          {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5},      {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    // The ISO keyboard's key beside the left Shift, and the Japanese keys.
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
    {SDL_SCANCODE_INTERNATIONAL1, VK_OEM_102},  // Ro
    {SDL_SCANCODE_INTERNATIONAL2, VK_KANA},     // Katakana/Hiragana
    {SDL_SCANCODE_INTERNATIONAL3, VK_OEM_5},    // Yen
    {SDL_SCANCODE_INTERNATIONAL4, VK_CONVERT},  // Henkan
    {SDL_SCANCODE_INTERNATIONAL5, VK_NONCONVERT},  // Muhenkan
    {SDL_SCANCODE_LANG1, VK_KANA},              // Hangul / Kana
    {SDL_SCANCODE_LANG2, VK_KANJI},             // Hanja
    {SDL_SCANCODE_LANG3, VK_KANA},              // Katakana
    {SDL_SCANCODE_LANG4, VK_KANA},              // Hiragana
    {SDL_SCANCODE_LANG5, VK_KANJI},             // Zenkaku/Hankaku
};

int GenericOf(int vk) {
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) return VK_SHIFT;
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) return VK_CONTROL;
  if (vk == VK_LMENU || vk == VK_RMENU) return VK_MENU;
  return 0;
}

}  // namespace

int VkFromScancode(int sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return VK_F13 + (sc - SDL_SCANCODE_F13);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
  if (sc == SDL_SCANCODE_KP_0) return VK_NUMPAD0;
  for (const auto& k : kKeys)
    if (k.scancode == sc) return k.vk;
  return 0;
}

int ScancodeFromVk(int vk) {
  if (vk >= 'A' && vk <= 'Z') return SDL_SCANCODE_A + (vk - 'A');
  if (vk >= '1' && vk <= '9') return SDL_SCANCODE_1 + (vk - '1');
  if (vk == '0') return SDL_SCANCODE_0;
  if (vk >= VK_F1 && vk <= VK_F12) return SDL_SCANCODE_F1 + (vk - VK_F1);
  if (vk >= VK_F13 && vk <= VK_F24) return SDL_SCANCODE_F13 + (vk - VK_F13);
  if (vk == VK_NUMPAD0) return SDL_SCANCODE_KP_0;
  if (vk > VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return SDL_SCANCODE_KP_1 + (vk - VK_NUMPAD0 - 1);
  if (vk == VK_SHIFT) return SDL_SCANCODE_LSHIFT;
  if (vk == VK_CONTROL) return SDL_SCANCODE_LCTRL;
  if (vk == VK_MENU) return SDL_SCANCODE_LALT;
  for (const auto& k : kKeys)
    if (k.vk == vk) return k.scancode;
  return SDL_SCANCODE_UNKNOWN;
}

void SetKeyState(int vk, bool down) {
  auto& s = I();
  std::lock_guard<std::mutex> l(s.mutex);
  if (vk <= 0 || vk > 255) return;
  if (down && !(s.keys[vk] & 0x80)) s.keys[vk] ^= 1;
  s.keys[vk] = (BYTE)((s.keys[vk] & 1) | (down ? 0x80 : 0));
  int g = GenericOf(vk);
  if (g) {
    bool any = false;
    for (int k = VK_LSHIFT; k <= VK_RMENU; ++k)
      if (GenericOf(k) == g && (s.keys[k] & 0x80)) any = true;
    s.keys[g] = (BYTE)((s.keys[g] & 1) | (any ? 0x80 : 0));
  }
}

void ClearKeyStates() {
  auto& s = I();
  std::lock_guard<std::mutex> l(s.mutex);
  for (BYTE& k : s.keys) k &= 1;
}

void SetCursorScreen(int x, int y) {
  auto& s = I();
  std::lock_guard<std::mutex> l(s.mutex);
  s.cursor = POINT{x, y};
}

}  // namespace win32::user

using namespace win32::user;

BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  auto& s = I();
  std::lock_guard<std::mutex> l(s.mutex);
  memcpy(state, s.keys, 256);
  return TRUE;
}

SHORT GetAsyncKeyState(int key) {
  if (key <= 0 || key > 255) return 0;
  auto& s = I();
  std::lock_guard<std::mutex> l(s.mutex);
  return (s.keys[key] & 0x80) ? (SHORT)0x8000 : 0;
}

SHORT GetKeyState(int key) {
  if (key <= 0 || key > 255) return 0;
  auto& s = I();
  std::lock_guard<std::mutex> l(s.mutex);
  return (SHORT)(((s.keys[key] & 0x80) ? 0xFF80 : 0) | (s.keys[key] & 1));
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  auto& s = I();
  std::lock_guard<std::mutex> l(s.mutex);
  *point = s.cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  SetCursorScreen(x, y);
  // Move the desktop's pointer too when it lies over the game's window.
  std::lock_guard<std::recursive_mutex> l(Lock());
  for (auto& w : AllWindows()) {
    if (!w->sdl || w->queue != CurrentQueue()) continue;
    int cx = x - w->client.left, cy = y - w->client.top;
    int cw = w->client.right - w->client.left, ch = w->client.bottom - w->client.top;
    if (cx >= 0 && cy >= 0 && cx < cw && cy < ch && !w->sdlFullScreen) SDL_WarpMouseInWindow(w->sdl, cx, cy);
  }
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w || !point) return FALSE;
  point->x -= w->client.left;
  point->y -= w->client.top;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  if (!w || !point) return FALSE;
  point->x += w->client.left;
  point->y += w->client.top;
  return TRUE;
}

// ---- test hooks -----------------------------------------------------------------

namespace win32::test {
namespace {

uint32_t SdlIdOf(HWND hwnd) {
  EnsureVideo();
  std::lock_guard<std::recursive_mutex> l(Lock());
  auto w = Find(hwnd);
  return w && w->sdl ? w->sdlId : 0;
}

POINT ClientCursor(HWND hwnd) {
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(hwnd, &p);
  return p;
}

// Where the last injected move put the cursor, per window: a button injected
// right after a move must not read the cursor before the move is through.
std::mutex g_injectMutex;
std::unordered_map<HWND, POINT> g_injectedAt;

// A client position in the pixels of the window's SDL events: a full-screen
// window's picture is scaled to the SDL window's size (moves and clicks are
// injected where the player would point at them).
POINT ToShown(HWND hwnd, POINT c) {
  int sw = 0, sh = 0;
  RECT r;
  GetClientRect(hwnd, &r);
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    auto w = Find(hwnd);
    if (!w || !w->sdl || !w->sdlFullScreen) return c;
    SDL_GetWindowSize(w->sdl, &sw, &sh);
  }
  if (sw > 0 && sh > 0 && r.right > 0 && r.bottom > 0) {
    c.x = (LONG)((int64_t)c.x * sw / r.right);
    c.y = (LONG)((int64_t)c.y * sh / r.bottom);
  }
  return c;
}

WPARAM Keys() {
  WPARAM k = 0;
  if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) k |= MK_LBUTTON;
  if (GetAsyncKeyState(VK_RBUTTON) & 0x8000) k |= MK_RBUTTON;
  if (GetAsyncKeyState(VK_MBUTTON) & 0x8000) k |= MK_MBUTTON;
  return k;
}

}  // namespace

bool HasSdlWindow(HWND hwnd) { return SdlIdOf(hwnd) != 0; }

void InjectKey(HWND hwnd, int vk, bool down) {
  uint32_t id = SdlIdOf(hwnd);
  if (id) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = id;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = (SDL_Scancode)ScancodeFromVk(vk);
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    SDL_PushEvent(&e);
    return;
  }
  bool was = (GetAsyncKeyState(vk) & 0x8000) != 0;
  SetKeyState(vk, down);
  LPARAM lp = 1 | (was ? (LPARAM)1 << 30 : 0) | (down ? 0 : (LPARAM)1 << 31);
  PostMessageA(hwnd, down ? WM_KEYDOWN : WM_KEYUP, (WPARAM)vk, (LPARAM)(DWORD)lp);
}

void InjectMouseMove(HWND hwnd, int x, int y) {
  {
    std::lock_guard<std::mutex> l(g_injectMutex);
    g_injectedAt[hwnd] = POINT{x, y};
  }
  uint32_t id = SdlIdOf(hwnd);
  if (id) {
    const POINT shown = ToShown(hwnd, POINT{x, y});
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = shown.x;
    e.motion.y = shown.y;
    SDL_PushEvent(&e);
    return;
  }
  POINT s{x, y};
  ClientToScreen(hwnd, &s);
  SetCursorScreen(s.x, s.y);
  PostMessageA(hwnd, WM_MOUSEMOVE, Keys(), MAKELPARAM(x, y));
}

void InjectMouseButton(HWND hwnd, int button, bool down) {
  uint32_t id = SdlIdOf(hwnd);
  POINT c = ClientCursor(hwnd);
  {
    std::lock_guard<std::mutex> l(g_injectMutex);
    auto it = g_injectedAt.find(hwnd);
    if (it != g_injectedAt.end()) c = it->second;
  }
  if (id) {
    c = ToShown(hwnd, c);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = id;
    e.button.button = button == 2 ? SDL_BUTTON_RIGHT : button == 4 ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = c.x;
    e.button.y = c.y;
    SDL_PushEvent(&e);
    return;
  }
  int vk = button == 2 ? VK_RBUTTON : button == 4 ? VK_MBUTTON : VK_LBUTTON;
  UINT msg = button == 2 ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP)
             : button == 4 ? (down ? WM_MBUTTONDOWN : WM_MBUTTONUP)
                           : (down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
  SetKeyState(vk, down);
  PostMessageA(hwnd, msg, Keys(), MAKELPARAM(c.x, c.y));
}

void InjectMouseWheel(HWND hwnd, int notches) {
  uint32_t id = SdlIdOf(hwnd);
  if (id) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = id;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
    return;
  }
  POINT s;
  GetCursorPos(&s);
  PostMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(Keys(), notches * WHEEL_DELTA), MAKELPARAM(s.x, s.y));
}

namespace {
void PushWindowEvent(HWND hwnd, uint8_t event, UINT fallbackMsg, WPARAM fallbackWp) {
  uint32_t id = SdlIdOf(hwnd);
  if (id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = event;
    SDL_PushEvent(&e);
    return;
  }
  PostMessageA(hwnd, fallbackMsg, fallbackWp, 0);
}
}  // namespace

void InjectCloseBox(HWND hwnd) { PushWindowEvent(hwnd, SDL_WINDOWEVENT_CLOSE, WM_SYSCOMMAND, SC_CLOSE); }
void InjectMinimize(HWND hwnd) { PushWindowEvent(hwnd, SDL_WINDOWEVENT_MINIMIZED, WM_SYSCOMMAND, SC_MINIMIZE); }
void InjectRestore(HWND hwnd) { PushWindowEvent(hwnd, SDL_WINDOWEVENT_RESTORED, WM_SYSCOMMAND, SC_RESTORE); }

void InjectFocus(HWND hwnd, bool gained) {
  uint32_t id = SdlIdOf(hwnd);
  if (id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    return;
  }
  PostMessageA(hwnd, WM_ACTIVATE, gained ? WA_ACTIVE : WA_INACTIVE, 0);
}

void ResetInput() {
  auto& s = I();
  std::lock_guard<std::mutex> l(s.mutex);
  memset(s.keys, 0, sizeof s.keys);
  s.cursor = POINT{0, 0};
  std::lock_guard<std::mutex> il(g_injectMutex);
  g_injectedAt.clear();
}

}  // namespace win32::test
