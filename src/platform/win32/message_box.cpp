#include "platform/win32/message_box.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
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

// The language of the user's messages: LC_ALL, then LC_MESSAGES, then LANG
// (the first one set and not empty), as the C library chooses.
bool IsJapaneseLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(name);
    if (value && *value) return strncmp(value, "ja", 2) == 0;
  }
  return false;
}

// A label in the engine's code page, or the English one.
std::string Label(const char* english, const char* japanese) {
  return IsJapaneseLocale() ? Cp932ToUtf8(japanese) : std::string(english);
}

// The keys' buttons: Enter the first (the default), Escape Cancel when there
// is one, else No, else the last.
void MarkKeys(std::vector<MessageBoxButton>* buttons) {
  int escape = buttons->back().id;
  for (const MessageBoxButton& b : *buttons)
    if (b.id == IDNO) escape = IDNO;
  for (const MessageBoxButton& b : *buttons)
    if (b.id == IDCANCEL) escape = IDCANCEL;
  for (size_t i = 0; i < buttons->size(); ++i) {
    (*buttons)[i].enter = i == 0;
    (*buttons)[i].escape = (*buttons)[i].id == escape;
  }
}

// Without a window manager (a bare X server) nothing gives the box the
// keyboard: the keys keep going to the game's window, so Enter and Escape do
// nothing. This watches for the box's window (its title is the caption) and
// gives it the focus once it shows; with a window manager the box has it
// already and the call changes nothing.
class BoxFocus {
 public:
  explicit BoxFocus(const std::string& title) {
    // SDL shows the box through X11 also when its video is not initialised.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && strcmp(driver, "x11") != 0) return;
    m_Thread = std::thread([this, title] { Run(title); });
  }
  ~BoxFocus() {
    m_Done = true;
    if (m_Thread.joinable()) m_Thread.join();
  }

 private:
  static bool IsTitled(Display* display, Window window, const std::string& title) {
    XTextProperty name{};
    if (!XGetWMName(display, window, &name) || !name.value) return false;
    const bool same = std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title;
    XFree(name.value);
    return same;
  }
  void Run(const std::string& title) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    // Up to five seconds for the box to show.
    for (int tries = 0; tries < 250 && !m_Done; ++tries) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      Window found = 0;
      if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = count; i-- > 0 && !found;) {
          XWindowAttributes attributes{};
          if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
              IsTitled(display, children[i], title))
            found = children[i];
        }
        if (children) XFree(children);
      }
      if (found) {
        XSetInputFocus(display, found, RevertToPointerRoot, CurrentTime);
        XFlush(display);
        break;
      }
      usleep(20000);
    }
    XCloseDisplay(display);
  }

  std::atomic<bool> m_Done{false};
  std::thread m_Thread;
};

void LogBox(const std::string& caption, const std::string& text, int answer) {
  fprintf(stderr, "MessageBoxA [%s] %s -> %d\n", caption.c_str(), text.c_str(), answer);
  fflush(stderr);
}

}  // namespace

void SetMessageBoxPolicy(MessageBoxPolicy policy) { g_policy.store(policy); }

std::vector<MessageBoxButton> MessageBoxButtons(UINT type) {
  std::vector<MessageBoxButton> b;
  const MessageBoxButton ok{IDOK, Label("OK", "OK")}, cancel{IDCANCEL, Label("Cancel", "キャンセル")},
      yes{IDYES, Label("Yes", "はい")}, no{IDNO, Label("No", "いいえ")}, abort{IDABORT, Label("Abort", "中止")},
      retry{IDRETRY, Label("Retry", "再試行")}, ignore{IDIGNORE, Label("Ignore", "無視")};
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: b = {ok, cancel}; break;
    case MB_ABORTRETRYIGNORE: b = {abort, retry, ignore}; break;
    case MB_YESNOCANCEL: b = {yes, no, cancel}; break;
    case MB_YESNO: b = {yes, no}; break;
    case MB_RETRYCANCEL: b = {retry, cancel}; break;
    default: b = {ok}; break;
  }
  MarkKeys(&b);
  return b;
}

int DefaultMessageBoxAnswer(UINT type) { return MessageBoxButtons(type).front().id; }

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

  const std::vector<win32::MessageBoxButton> buttons = win32::MessageBoxButtons(type);
  int escape = IDCANCEL;
  std::vector<SDL_MessageBoxButtonData> data;
  for (const win32::MessageBoxButton& b : buttons) {
    Uint32 flags = 0;
    if (b.enter) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (b.escape) {
      flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      escape = b.id;
    }
    data.push_back(SDL_MessageBoxButtonData{flags, b.id, b.label.c_str()});
  }
  // Buttons in the order given, the first on the left, as Windows shows them.
  Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: flags |= SDL_MESSAGEBOX_ERROR; break;
    case MB_ICONWARNING: flags |= SDL_MESSAGEBOX_WARNING; break;
    default: flags |= SDL_MESSAGEBOX_INFORMATION; break;
  }
  SDL_MessageBoxData box{};
  box.flags = flags;
  box.window = owner ? win32::SdlWindowFromHwnd(owner) : nullptr;
  box.title = utf8Caption.c_str();
  box.message = utf8Text.c_str();
  box.numbuttons = int(data.size());
  box.buttons = data.data();
  int pressed = -1;
  int shown = 0;
  {
    win32::BoxFocus focus(utf8Caption);
    shown = SDL_ShowMessageBox(&box, &pressed);
  }
  if (shown != 0) {
    // No way to ask: answer as without a display.
    int answer = win32::DefaultMessageBoxAnswer(type);
    fprintf(stderr, "MessageBoxA: %s\n", SDL_GetError());
    win32::LogBox(utf8Caption, utf8Text, answer);
    return answer;
  }
  if (pressed < 0) pressed = escape;
  return pressed;
}
