#include "platform/win32/message_box.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/code_page.h"
#include "platform/win32/sdl_window.h"

namespace win32 {
namespace {

std::atomic<MessageBoxPolicy> g_policy{nullptr};

bool HasDisplay() {
  const char* driver = getenv("SDL_VIDEODRIVER");
  if (driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) return false;
  return getenv("DISPLAY") || getenv("WAYLAND_DISPLAY");
}

struct Button {
  int id;
  const char* label;
};

std::vector<Button> ButtonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

// The answer of the Escape key: Cancel when there is one, else the only or
// the last button.
int EscapeAnswer(const std::vector<Button>& buttons) {
  for (const Button& b : buttons)
    if (b.id == IDCANCEL) return IDCANCEL;
  return buttons.back().id;
}

void LogBox(const std::string& caption, const std::string& text, int answer) {
  fprintf(stderr, "MessageBoxA [%s] %s -> %d\n", caption.c_str(), text.c_str(), answer);
  fflush(stderr);
}

}  // namespace

void SetMessageBoxPolicy(MessageBoxPolicy policy) { g_policy.store(policy); }

int DefaultMessageBoxAnswer(UINT type) { return ButtonsFor(type).front().id; }

}  // namespace win32

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::string utf8Text = win32::Cp932ToUtf8(text ? text : "");
  std::string utf8Caption = win32::Cp932ToUtf8(caption ? caption : "Error");
  if (win32::MessageBoxPolicy policy = win32::g_policy.load()) {
    int answer = policy(owner, text ? text : "", caption ? caption : "Error", type);
    win32::LogBox(utf8Caption, utf8Text, answer);
    return answer;
  }
  if (!win32::HasDisplay()) {
    int answer = win32::DefaultMessageBoxAnswer(type);
    win32::LogBox(utf8Caption, utf8Text, answer);
    return answer;
  }

  std::vector<win32::Button> buttons = win32::ButtonsFor(type);
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Uint32 flags = 0;
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (buttons[i].id == win32::EscapeAnswer(buttons)) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back(SDL_MessageBoxButtonData{flags, buttons[i].id, buttons[i].label});
  }
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: flags = SDL_MESSAGEBOX_ERROR; break;
    case MB_ICONWARNING: flags = SDL_MESSAGEBOX_WARNING; break;
    default: break;
  }
  SDL_MessageBoxData box{};
  box.flags = flags;
  box.window = owner ? win32::SdlWindowFromHwnd(owner) : nullptr;
  box.title = utf8Caption.c_str();
  box.message = utf8Text.c_str();
  box.numbuttons = int(data.size());
  box.buttons = data.data();
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    // No way to ask: answer as without a display.
    int answer = win32::DefaultMessageBoxAnswer(type);
    fprintf(stderr, "MessageBoxA: %s\n", SDL_GetError());
    win32::LogBox(utf8Caption, utf8Text, answer);
    return answer;
  }
  if (pressed < 0) pressed = win32::EscapeAnswer(buttons);
  return pressed;
}
