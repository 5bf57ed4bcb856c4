#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/app_base.h"
#include "app/display_changer.h"
#include "app/window_base.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/display_mode.h"
#include "platform/win32/listbox.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/last_error.h"
#include "platform/win32/user_test.h"

namespace {

class Answer : public IWindowMessageListener {
 public:
  Answer(std::vector<std::string>* log, std::string name, UINT msg, int32_t answer)
      : m_Log(log), m_Name(std::move(name)), m_Msg(msg), m_Answer(answer) {}
  int32_t OnMessage(HWND, UINT msg, WPARAM, LPARAM) override {
    if (msg != m_Msg) return 0;
    m_Log->push_back(m_Name);
    return m_Answer;
  }

 private:
  std::vector<std::string>* m_Log;
  std::string m_Name;
  UINT m_Msg;
  int32_t m_Answer;
};

CWindowSettings Settings(const char* className, const char* title) {
  CWindowSettings s;
  s.m_WndClass.lpszClassName = className;
  s.m_Title = title;
  return s;
}

TEST(WindowBase, ListenersInOrderThenTheDefaultProcedure) {
  CWindowBase w;
  ASSERT_TRUE(w.Create(Settings("TestListeners", "abcd")));
  std::vector<std::string> log;
  Answer a(&log, "a", WM_USER, 0), b(&log, "b", WM_USER, 7), c(&log, "c", WM_USER, 9);
  w.AddListener(&a);
  w.AddListener(&b);
  w.AddListener(&c);
  EXPECT_EQ(SendMessageA(w.GetHWnd(), WM_USER, 0, 0), 7);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  w.RemoveListener(&b);
  EXPECT_EQ(SendMessageA(w.GetHWnd(), WM_USER, 0, 0), 9);
  // Nobody answers: the default procedure does.
  EXPECT_EQ(SendMessageA(w.GetHWnd(), WM_GETTEXTLENGTH, 0, 0), 4);
  EXPECT_EQ(w.GetTitle(), "abcd");
  // Client size as asked, centred on the screen.
  int cw = 0, ch = 0;
  ASSERT_TRUE(w.GetClientSize(&cw, &ch));
  EXPECT_EQ(cw, 800);
  EXPECT_EQ(ch, 600);
  RECT r;
  GetWindowRect(w.GetHWnd(), &r);
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2);
  EXPECT_TRUE(w.IsActive());
  w.Destroy();
  EXPECT_EQ(w.GetHWnd(), nullptr);
  EXPECT_FALSE(w.SetTitle("x"));
  EXPECT_EQ(w.GetTitle(), "");
}

TEST(WindowBase, ListBoxIsSubclassedNotRegistered) {
  CWindowBase w;
  CWindowSettings s = Settings("LISTBOX", "log");
  s.m_Style = 0x10EF0100;
  s.m_Width = 300;
  s.m_Height = 150;
  ASSERT_TRUE(w.Create(s));
  std::vector<std::string> log;
  Answer seen(&log, "seen", LB_ADDSTRING, 0);
  w.AddListener(&seen);
  testing::internal::CaptureStderr();
  EXPECT_EQ(SendMessageA(w.GetHWnd(), LB_ADDSTRING, 0, (LPARAM) "line"), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.size(), 1u);  // the listener first, then the list box itself
  EXPECT_EQ(SendMessageA(w.GetHWnd(), LB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(w.GetHWnd(), GWL_WNDPROC)), &CWindowBase::WndProc);
  EXPECT_FALSE(win32::test::HasSdlWindow(w.GetHWnd()));
  w.RemoveListener(&seen);
}

// A class that cannot be registered and a class the layer lacks: no window,
// and the failure is the step's own (registration is not followed by a
// creation that fails for want of the class).
TEST(WindowBase, RegistrationAndCreationFailuresAnswerFalse) {
  struct Row {
    const char* className;
    DWORD error;
  };
  for (Row r : {Row{nullptr, ERROR_INVALID_PARAMETER}, Row{"STATIC", ERROR_CANNOT_FIND_WND_CLASS}}) {
    size_t windows = win32::WindowCount();
    CWindowBase w;
    SetLastError(0);
    EXPECT_FALSE(w.Create(Settings(r.className, "")));
    EXPECT_EQ(GetLastError(), r.error) << (r.className ? r.className : "null");
    EXPECT_EQ(w.GetHWnd(), nullptr);
    EXPECT_FALSE(w.IsActive());
    EXPECT_EQ(win32::WindowCount(), windows);
  }
}

// The picture of a window's SDL window at a fraction of its size, as 0xRRGGBB.
uint32_t PictureAt(HWND h, double fx, double fy) {
  SDL_Surface* s = SDL_GetWindowSurface(win32::SdlWindowFromHwnd(h));
  if (!s) return 0xDEAD;
  int x = (int)(fx * (s->w - 1)), y = (int)(fy * (s->h - 1));
  const uint8_t* p = (const uint8_t*)s->pixels + y * s->pitch + x * s->format->BytesPerPixel;
  uint32_t v = 0;
  memcpy(&v, p, s->format->BytesPerPixel);
  uint8_t r, g, b;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return (uint32_t)r << 16 | g << 8 | b;
}

void PaintWhite(HWND h) {
  SDL_Surface* s = SDL_GetWindowSurface(win32::SdlWindowFromHwnd(h));
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
}

// Black at the corners and the centre of the picture.
bool PictureIsBlack(HWND h) {
  for (auto [fx, fy] : {std::pair{0.0, 0.0}, {1.0, 1.0}, {0.5, 0.5}, {1.0, 0.0}})
    if (PictureAt(h, fx, fy) != 0) return false;
  return true;
}

TEST(WindowBase, TheClassBrushIsBlackAndErasesTheBackground) {
  CWindowBase w;
  ASSERT_TRUE(w.Create(Settings("TestBlackBrush", "game")));
  HWND h = w.GetHWnd();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  ASSERT_TRUE(GetClassInfoExA(nullptr, "TestBlackBrush", &wc));
  EXPECT_EQ((HGDIOBJ)wc.hbrBackground, GetStockObject(BLACK_BRUSH));
  struct Row {
    BOOL erase;
    bool black;
  };
  for (Row r : {Row{TRUE, true}, Row{FALSE, false}}) {
    PaintWhite(h);
    InvalidateRect(h, nullptr, r.erase);
    UpdateWindow(h);
    EXPECT_EQ(PictureIsBlack(h), r.black) << r.erase;
    EXPECT_EQ(PictureAt(h, 0.5, 0.5), r.black ? 0u : 0xFFFFFFu) << r.erase;
  }
}

// Whatever the window's moves and resizes left on the picture (here: white),
// a switch ends with it black.
class WhiteOnResize : public IWindowMessageListener {
 public:
  int32_t OnMessage(HWND h, UINT msg, WPARAM, LPARAM) override {
    if (msg == WM_SIZE || msg == WM_MOVE) PaintWhite(h);
    return 0;
  }
};

TEST(FullScreenWindow, SwitchesPaintThePictureBlack) {
  CFullScreenWindow w;
  ASSERT_TRUE(w.Create(Settings("TestFullScreenBlack", "game")));
  HWND h = w.GetHWnd();
  // After the first erase the window erases nothing itself.
  PaintWhite(h);
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  EXPECT_EQ(PictureAt(h, 0.5, 0.5), 0xFFFFFFu);
  WhiteOnResize white;
  w.AddListener(&white);
  for (int depth : {32, 16, 0, 16, 0}) {
    PaintWhite(h);
    ASSERT_TRUE(w.SetDisplayMode(depth));
    EXPECT_TRUE(PictureIsBlack(h)) << depth;
  }
  w.RemoveListener(&white);
}

struct Depths : CFullScreenWindow {
  std::vector<int> changes;
  void OnDisplayModeChanged(int depth) override { changes.push_back(depth); }
};

TEST(FullScreenWindow, SwitchesMinimisesAndRestores) {
  Depths w;
  CWindowSettings s = Settings("TestFullScreen", "game");
  s.m_Style |= WS_MAXIMIZEBOX;
  ASSERT_TRUE(w.Create(s));
  HWND h = w.GetHWnd();
  SDL_Window* sdl = win32::SdlWindowFromHwnd(h);
  ASSERT_NE(sdl, nullptr);
  EXPECT_TRUE(w.CanFullScreen(16));
  EXPECT_TRUE(w.CanFullScreen(32));
  EXPECT_FALSE(w.CanFullScreen(24));
  ASSERT_TRUE(w.SetDisplayMode(32));
  EXPECT_TRUE(w.IsFullScreen());
  EXPECT_EQ(w.GetDisplayDepth(), 32);
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  EXPECT_EQ(GetWindowLongA(h, GWL_STYLE), (LONG_PTR)(WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX));
  // Alt alone does not open the system menu in full screen.
  EXPECT_EQ(SendMessageA(h, WM_SYSCOMMAND, SC_KEYMENU, 0), 1);

  // Minimise in full screen: windowed and iconic; restoring returns to full screen.
  EXPECT_EQ(SendMessageA(h, WM_SYSCOMMAND, SC_MINIMIZE, 0), 1);
  EXPECT_FALSE(w.IsFullScreen());
  EXPECT_TRUE(w.IsMinimized());
  EXPECT_EQ(SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0), 1);
  EXPECT_TRUE(w.IsFullScreen());
  EXPECT_EQ(w.GetDisplayDepth(), 32);
  EXPECT_TRUE(w.IsActive());

  // Restore from full screen: the centred window again.
  EXPECT_EQ(SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0), 1);
  EXPECT_FALSE(w.IsFullScreen());
  EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN);
  int cw, ch;
  w.GetClientSize(&cw, &ch);
  EXPECT_EQ(cw, 800);
  EXPECT_EQ(ch, 600);
  EXPECT_EQ(GetWindowLongA(h, GWL_STYLE), (LONG_PTR)s.m_Style);

  // Maximise from a window: full screen at the desktop's depth. Nobody
  // answering SC_MAXIMIZE in full screen gives 0 (no default processing).
  EXPECT_EQ(SendMessageA(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0), 1);
  EXPECT_EQ(w.GetDisplayDepth(), 32);
  EXPECT_EQ(SendMessageA(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0), 0);
  EXPECT_TRUE(w.IsFullScreen());

  // The menu bar drops down at the top row and goes when the cursor leaves it.
  SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(10, 0));
  EXPECT_TRUE(w.IsMenuPopupShown());
  EXPECT_TRUE(w.IsActive());
  SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(10, 300));
  EXPECT_FALSE(w.IsMenuPopupShown());

  // Losing the desktop's focus leaves full screen.
  SendMessageA(h, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_FALSE(w.IsFullScreen());
  EXPECT_EQ(w.changes, (std::vector<int>{32, 0, 32, 0, 32, 0}));
  w.Destroy();
  EXPECT_FALSE(IsWindow(h));
}

TEST(FullScreenWindow, FailedSwitchReturnsToTheWindow) {
  CFullScreenWindow w;
  ASSERT_TRUE(w.Create(Settings("TestFullScreen", "game")));
  win32::test::SetDisplayChangeFails(true);
  EXPECT_FALSE(w.SetDisplayMode(32));
  win32::test::SetDisplayChangeFails(false);
  EXPECT_FALSE(w.IsFullScreen());
  EXPECT_EQ(w.GetDisplayDepth(), 0);
  EXPECT_EQ(GetWindowLongA(w.GetHWnd(), GWL_STYLE), (LONG_PTR)0x90CA0000);
}

TEST(DisplayChanger, Win32ChangerCases) {
  DEVMODEA desk{};
  EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &desk);
  {
    CChangeDisplayWin32API c;
    EXPECT_EQ(c.GetKind(), 1);
    EXPECT_TRUE(c.TestDisplayMode(640, 480, 15));  // tested as 16
    EXPECT_FALSE(c.TestDisplayMode(640, 480, 24));
    EXPECT_TRUE(c.TestDisplayMode(1, 1, 0));
    EXPECT_TRUE(c.Reset());  // nothing changed
    ASSERT_TRUE(c.ChangeDisplay(800, 600, 16));
    EXPECT_TRUE(c.IsChanged());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_TRUE(c.ChangeDisplay(800, 600, 0));  // depth 0 is a reset
    EXPECT_FALSE(c.IsChanged());
    EXPECT_TRUE(c.Reset());
    ASSERT_TRUE(c.ChangeDisplay(640, 480, 32));
  }
  // Destroying a changed changer restores the desktop mode.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), (int)desk.dmPelsWidth);
}

TEST(DisplayChanger, DirectDrawChangerFallsBackToWin32) {
  CChangeDisplayDDraw c;  // no window on this thread: logged, then Win32
  EXPECT_EQ(c.GetKind(), 2);
  ASSERT_TRUE(c.ChangeDisplay(800, 600, 32));
  EXPECT_TRUE(c.IsChanged());
  EXPECT_TRUE(c.Reset());
  EXPECT_FALSE(c.IsChanged());
}

}  // namespace
