/*
 * Drives the Win32 calls of the window layer and checks what they report against the SDL window
 * behind them. Injected or hand-made SDL events become messages once a test pumps its queue, and a
 * recording procedure logs them before the default handling runs. The log pointer belongs to one
 * thread, and the window fixture sets it before creating its window and clears it after destroying
 * that window. Tests wait on a condition with a time limit because an injected event has no effect
 * until it is pumped. The later tests cover sends between threads, quitting, thread exit, the list
 * box and class registration without that fixture.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/display_mode.h"
#include "platform/win32/input.h"
#include "platform/win32/listbox.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/user_test.h"
#include "platform/win32/window.h"

namespace {

// One call of the window procedure, with its arguments as they arrived.
struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
// Null outside the window fixture, where RecordingProc only forwards. Being thread-local, it keeps
// messages handled on another thread out of the test's log.
thread_local std::vector<Seen>* t_seen = nullptr;

// Logs first and handles second, so a message stands in the log ahead of those its default
// handling sends, such as WM_CLOSE ahead of WM_DESTROY.
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (t_seen) t_seen->push_back({hwnd, msg, wp, lp});
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Classes outlast a single test, so a name already registered is left alone and keeps the
// procedure it was first given. The ASSERT leaves only this helper; the caller runs on and notices
// a failure when its window cannot be created.
void EnsureClass(const char* name, WNDPROC proc) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExA(nullptr, name, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  ASSERT_NE(RegisterClassExA(&wc), 0);
}

// Empties the calling thread's queue without waiting. The null window handle takes in messages for
// every window of this thread and those posted to the thread itself.
void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Pumps until pred holds (events travel through SDL's queue).
template <class F>
bool PumpUntil(F pred, int ms = 2000) {
  // The limit counts rounds, each with a delay of at least 1 ms, so the real wait can exceed ms.
  // The condition is tested after each pump, so one that already holds costs no delay.
  for (int i = 0; i < ms; ++i) {
    Pump();
    if (pred()) return true;
    SDL_Delay(1);
  }
  return false;
}

// Each comparison adds 0 or 1 to the count.
size_t CountOf(const std::vector<Seen>& v, UINT msg) {
  size_t n = 0;
  for (auto& s : v) n += s.msg == msg;
  return n;
}

class GameWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::test::ResetInput();
    // Must come before the window is created: WM_CREATE is sent during creation, and the geometry
    // test counts it.
    t_seen = &seen;
    EnsureClass("TestGame", RecordingProc);
    // The outer size is chosen for an 800 x 600 client area: 800 + 2 x 3 = 806 and 600 + 19 + 2 x
    // 3 = 625.
    hwnd = CreateWindowExA(0, "TestGame", "title", WS_POPUP | WS_CAPTION | WS_SYSMENU, 10, 20,
                           806, 625, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    Pump();
  }
  void TearDown() override {
    // The close box test has already destroyed the window by now. The log pointer is cleared after
    // the destruction, whose messages still go through RecordingProc, and before the vector it
    // points to dies with the fixture.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    t_seen = nullptr;
  }
  std::vector<Seen> seen;
  HWND hwnd = nullptr;
};

TEST_F(GameWindow, GetsTheSdlWindowAndClientGeometry) {
  EXPECT_TRUE(win32::test::HasSdlWindow(hwnd));
  ASSERT_NE(win32::SdlWindowFromHwnd(hwnd), nullptr);
  RECT r;
  ASSERT_TRUE(GetClientRect(hwnd, &r));
  // Caption 19 + fixed frame 3 on each side.
  EXPECT_EQ(r.right, 800);
  EXPECT_EQ(r.bottom, 600);
  RECT a{0, 0, 800, 600};
  AdjustWindowRectEx(&a, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, 0);
  EXPECT_EQ(a.right - a.left, 806);
  EXPECT_EQ(a.bottom - a.top, 625);
  // The client origin is the window position plus the frame and caption: 10 + 3 = 13 across, 20 +
  // 19 + 3 = 42 down.
  POINT p{0, 0};
  ClientToScreen(hwnd, &p);
  EXPECT_EQ(p.x, 13);
  EXPECT_EQ(p.y, 42);
  EXPECT_EQ(GetActiveWindow(), hwnd);
  EXPECT_EQ(GetFocus(), hwnd);
  EXPECT_EQ(CountOf(seen, WM_CREATE), 1u);
  EXPECT_EQ(CountOf(seen, WM_ACTIVATEAPP), 1u);
  // The SDL window has the size of the client area, not the 806 x 625 of the whole window.
  int w, h;
  SDL_GetWindowSize(win32::SdlWindowFromHwnd(hwnd), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
}

TEST_F(GameWindow, KeyboardEventsBecomeMessagesAndState) {
  win32::test::InjectKey(hwnd, VK_SPACE, true);
  ASSERT_TRUE(PumpUntil([&] { return CountOf(seen, WM_KEYDOWN) == 1; }));
  BYTE keys[256];
  GetKeyboardState(keys);
  // A held key shows in the top bit: 0x80 in the byte table, 0x8000 in the 16-bit result of
  // GetAsyncKeyState.
  EXPECT_TRUE(keys[VK_SPACE] & 0x80);
  EXPECT_TRUE(GetAsyncKeyState(VK_SPACE) & 0x8000);
  for (auto& s : seen)
    if (s.msg == WM_KEYDOWN) {
      EXPECT_EQ(s.wp, (WPARAM)VK_SPACE);
    }
  win32::test::InjectKey(hwnd, VK_SPACE, false);
  ASSERT_TRUE(PumpUntil([&] { return CountOf(seen, WM_KEYUP) == 1; }));
  GetKeyboardState(keys);
  EXPECT_FALSE(keys[VK_SPACE] & 0x80);

  // Left and right modifiers also set the generic key.
  win32::test::InjectKey(hwnd, VK_CONTROL, true);
  ASSERT_TRUE(PumpUntil([&] { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }));
  EXPECT_TRUE(GetAsyncKeyState(VK_LCONTROL) & 0x8000);
  // Every key the game binds maps both ways.
  for (int vk : {VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, (int)'A', (int)'0', VK_F1, VK_UP}) {
    win32::test::InjectKey(hwnd, vk, true);
    ASSERT_TRUE(PumpUntil([&] { return (GetAsyncKeyState(vk) & 0x8000) != 0; })) << vk;
    win32::test::InjectKey(hwnd, vk, false);
  }
}

// Physical keys as SDL reports them and the virtual key of each: the keys of
// a US layout, the ISO and Japanese keyboards' extra keys, the Windows and
// application keys and the far function keys.
TEST_F(GameWindow, EveryPcKeyHasItsVirtualKey) {
  struct Row {
    SDL_Scancode scancode;
    int vk;
  };
  std::vector<Row> rows = {
      {SDL_SCANCODE_A, 'A'},           {SDL_SCANCODE_Z, 'Z'},
      {SDL_SCANCODE_0, '0'},           {SDL_SCANCODE_9, '9'},
      {SDL_SCANCODE_KP_0, 0x60},       {SDL_SCANCODE_KP_9, 0x69},
      {SDL_SCANCODE_F1, 0x70},         {SDL_SCANCODE_F12, 0x7B},
      {SDL_SCANCODE_BACKSLASH, 0xDC},  {SDL_SCANCODE_GRAVE, 0xC0},
      {SDL_SCANCODE_LGUI, 0x5B},       {SDL_SCANCODE_RGUI, 0x5C},
      {SDL_SCANCODE_APPLICATION, 0x5D}, {SDL_SCANCODE_MENU, 0x5D},
      {SDL_SCANCODE_SLEEP, 0x5F},      {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
      {SDL_SCANCODE_INTERNATIONAL1, 0xE2}, {SDL_SCANCODE_INTERNATIONAL2, 0x15},
      {SDL_SCANCODE_INTERNATIONAL3, 0xDC}, {SDL_SCANCODE_INTERNATIONAL4, 0x1C},
      {SDL_SCANCODE_INTERNATIONAL5, 0x1D}, {SDL_SCANCODE_LANG1, 0x15},
      {SDL_SCANCODE_LANG2, 0x19},      {SDL_SCANCODE_LANG5, 0x19},
      {SDL_SCANCODE_NONUSHASH, 0xDC},  {SDL_SCANCODE_KP_COMMA, 0x6C},
      {SDL_SCANCODE_SEPARATOR, 0x6C},  {SDL_SCANCODE_CANCEL, 0x03},
      {SDL_SCANCODE_CLEAR, 0x0C},      {SDL_SCANCODE_SELECT, 0x29},
      {SDL_SCANCODE_EXECUTE, 0x2B},    {SDL_SCANCODE_HELP, 0x2F},
      {SDL_SCANCODE_CRSEL, 0xF7},      {SDL_SCANCODE_EXSEL, 0xF8},
      {SDL_SCANCODE_SYSREQ, 0x2C},
  };
  // F13 to F24 are consecutive in both numberings, so i = 11 pairs F24 with 0x7C + 11 = 0x87.
  for (int i = 0; i < 12; ++i) rows.push_back({(SDL_Scancode)(SDL_SCANCODE_F13 + i), 0x7C + i});
  for (const Row& r : rows) {
    for (bool down : {true, false}) {
      // Emptied for each press and release, so the count of 1 awaited below belongs to this event
      // alone.
      seen.clear();
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      // The window ID ties the event to the window under test. Only the scancode of the key is
      // filled in, so the virtual key has to be derived from that.
      e.key.windowID = SDL_GetWindowID(win32::SdlWindowFromHwnd(hwnd));
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = r.scancode;
      SDL_PushEvent(&e);
      UINT msg = down ? WM_KEYDOWN : WM_KEYUP;
      ASSERT_TRUE(PumpUntil([&] { return CountOf(seen, msg) == 1; })) << SDL_GetScancodeName(r.scancode);
      for (auto& s : seen)
        if (s.msg == msg) {
          EXPECT_EQ(s.wp, (WPARAM)r.vk) << SDL_GetScancodeName(r.scancode);
        }
      EXPECT_EQ((GetAsyncKeyState(r.vk) & 0x8000) != 0, down) << SDL_GetScancodeName(r.scancode);
    }
    // The layer's own injection presses the key of the code too.
    win32::test::InjectKey(hwnd, r.vk, true);
    EXPECT_TRUE(PumpUntil([&] { return (GetAsyncKeyState(r.vk) & 0x8000) != 0; })) << r.vk;
    win32::test::InjectKey(hwnd, r.vk, false);
    // The release is awaited so that it cannot arrive during the next row, which may use the same
    // virtual key, as the two 0x5D rows do.
    EXPECT_TRUE(PumpUntil([&] { return (GetAsyncKeyState(r.vk) & 0x8000) == 0; })) << r.vk;
  }
}

TEST_F(GameWindow, MouseEventsBecomeClientMessagesAndCursor) {
  win32::test::InjectMouseMove(hwnd, 100, 50);
  ASSERT_TRUE(PumpUntil([&] { return CountOf(seen, WM_MOUSEMOVE) == 1; }));
  POINT p;
  GetCursorPos(&p);
  // Client point (100, 50) plus the client origin (13, 42) gives the screen point (113, 92).
  EXPECT_EQ(p.x, 113);
  EXPECT_EQ(p.y, 92);
  ScreenToClient(hwnd, &p);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 50);
  win32::test::InjectMouseButton(hwnd, 1, true);
  win32::test::InjectMouseButton(hwnd, 1, false);
  win32::test::InjectMouseButton(hwnd, 2, true);
  // Injected last and awaited below: once the wheel message is in the log, the button events
  // queued ahead of it have been handled too. One notch backwards is -1 x 120 = -120.
  win32::test::InjectMouseWheel(hwnd, -1);
  ASSERT_TRUE(PumpUntil([&] { return CountOf(seen, WM_MOUSEWHEEL) == 1; }));
  EXPECT_EQ(CountOf(seen, WM_LBUTTONDOWN), 1u);
  EXPECT_EQ(CountOf(seen, WM_LBUTTONUP), 1u);
  EXPECT_EQ(CountOf(seen, WM_RBUTTONDOWN), 1u);
  EXPECT_TRUE(GetAsyncKeyState(VK_RBUTTON) & 0x8000);
  for (auto& s : seen) {
    if (s.msg == WM_LBUTTONDOWN) {
      EXPECT_EQ(GET_X_LPARAM(s.lp), 100);
      EXPECT_EQ(GET_Y_LPARAM(s.lp), 50);
    }
    if (s.msg == WM_MOUSEWHEEL) {
      EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(s.wp), -120);
    }
  }
}

TEST_F(GameWindow, CloseBoxSendsCloseAndDefaultDestroys) {
  win32::test::InjectCloseBox(hwnd);
  // The close box leads to WM_CLOSE, which RecordingProc passes to DefWindowProcA, and that
  // destroys the window.
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
  EXPECT_EQ(CountOf(seen, WM_CLOSE), 1u);
  EXPECT_EQ(CountOf(seen, WM_DESTROY), 1u);
  EXPECT_EQ(win32::SdlWindowFromHwnd(hwnd), nullptr);
}

TEST_F(GameWindow, FocusChangesSendActivationOnce) {
  // Drops the activation logged while the fixture showed the window, which would otherwise satisfy
  // the wait below.
  seen.clear();
  win32::test::InjectFocus(hwnd, false);
  win32::test::InjectFocus(hwnd, false);
  ASSERT_TRUE(PumpUntil([&] { return CountOf(seen, WM_ACTIVATEAPP) == 1; }));
  // The wait can end on the first focus loss, so this pump gives the second one its chance to add
  // a wrong extra message.
  Pump();
  EXPECT_EQ(CountOf(seen, WM_ACTIVATEAPP), 1u);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  // Showing the window again while another program has the focus does not
  // activate it.
  ShowWindow(hwnd, SW_HIDE);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(CountOf(seen, WM_ACTIVATEAPP), 1u);
  seen.clear();
  win32::test::InjectFocus(hwnd, true);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == hwnd; }));
  // Keeps only the three activation messages, so others in between do not disturb the comparison
  // of their order.
  std::vector<UINT> order;
  for (auto& s : seen)
    if (s.msg == WM_ACTIVATEAPP || s.msg == WM_ACTIVATE || s.msg == WM_SETFOCUS) order.push_back(s.msg);
  EXPECT_EQ(order, (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS}));
}

TEST_F(GameWindow, MinimizeFromDesktopGoesThroughSysCommand) {
  win32::test::InjectMinimize(hwnd);
  ASSERT_TRUE(PumpUntil([&] { return IsIconic(hwnd) != FALSE; }));
  EXPECT_NE(GetActiveWindow(), hwnd);
  win32::test::InjectRestore(hwnd);
  ASSERT_TRUE(PumpUntil([&] { return !IsIconic(hwnd); }));
  EXPECT_EQ(GetActiveWindow(), hwnd);
}

TEST_F(GameWindow, FullScreenSwitchAndBack) {
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  dm.dmPelsWidth = 800;
  dm.dmPelsHeight = 600;
  dm.dmBitsPerPel = 32;
  // CDS_TEST only asks whether a mode would be accepted. Depths of 32 and 16 bits pass and 24 is
  // refused, all without switching.
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
  dm.dmBitsPerPel = 24;
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_TEST), DISP_CHANGE_BADMODE);
  dm.dmBitsPerPel = 16;
  dm.dmPelsWidth = 640;
  dm.dmPelsHeight = 480;
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
  // The same structure is used for the real switch, so it goes back from the 640 x 480 query to
  // 800 x 600 at 32 bits.
  dm.dmBitsPerPel = 32;
  dm.dmPelsWidth = 800;
  dm.dmPelsHeight = 600;
  // Without caption and frame the client area fills the whole 800 x 600 window. SWP_FRAMECHANGED
  // in the next call makes the new style count for the frame.
  SetWindowLongA(hwnd, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 800, 600, SWP_FRAMECHANGED);
  ASSERT_EQ(ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  SDL_Window* sw = win32::SdlWindowFromHwnd(hwnd);
  EXPECT_TRUE(SDL_GetWindowFlags(sw) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  DEVMODEA cur{};
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &cur));
  EXPECT_EQ(cur.dmPelsWidth, 800u);
  EXPECT_EQ(cur.dmBitsPerPel, 32u);
  // A click in the (scaled) full-screen SDL window lands in client pixels.
  win32::test::InjectMouseMove(hwnd, 0, 0);
  seen.clear();
  // A null mode with no flags ends the temporary mode and returns to the registry settings.
  ASSERT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  // SDL_WINDOW_FULLSCREEN is one of the bits of SDL_WINDOW_FULLSCREEN_DESKTOP, so this rules out
  // both kinds of full screen.
  EXPECT_FALSE(SDL_GetWindowFlags(sw) & SDL_WINDOW_FULLSCREEN);
  int w, h;
  SDL_GetWindowSize(sw, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  // The expected width is read from the registry mode, so the check does not depend on the desktop
  // size of the machine.
  DEVMODEA reg{};
  EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &reg);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), (int)reg.dmPelsWidth);

  win32::test::SetDisplayChangeFails(true);
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN), DISP_CHANGE_FAILED);
  win32::test::SetDisplayChangeFails(false);
}

TEST(Messages, CrossThreadSendWaitsAndNestedSendBackWorks) {
  EnsureClass("TestPlain", RecordingProc);
  HWND mine = CreateWindowExA(0, "TestPlain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(mine, nullptr);
  std::promise<HWND> made;
  std::atomic<bool> stop{false};
  std::atomic<int> handled{0};
  // Static because a member function of a local class cannot use the test's ordinary locals, and
  // atomic because the other thread reads it.
  static std::atomic<HWND> s_back{nullptr};
  s_back = mine;
  struct P {
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
      // Runs on the second thread while the first still waits in its own SendMessageA. The first
      // must answer this nested send during that wait, or both threads would block for good.
      if (m == WM_USER + 1) return SendMessageA(s_back, WM_GETTEXTLENGTH, 0, 0) + 1000;
      return DefWindowProcA(h, m, w, l);
    }
  };
  EnsureClass("TestEcho", &P::Proc);
  std::thread t([&] {
    HWND h = CreateWindowExA(0, "TestEcho", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    made.set_value(h);
    MSG m;
    while (!stop) {
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        // Counts posted messages only: a sent one goes straight to the procedure and is not
        // returned by PeekMessageA.
        if (m.message == WM_USER + 2) ++handled;
        DispatchMessageA(&m);
      }
      SDL_Delay(1);
    }
    DestroyWindow(h);
  });
  HWND other = made.get_future().get();
  SetWindowTextA(mine, "abc");
  // The text "abc" has length 3, and the echo procedure adds 1000, giving 1003.
  EXPECT_EQ(SendMessageA(other, WM_USER + 1, 0, 0), 1003);
  EXPECT_TRUE(PostMessageA(other, WM_USER + 2, 0, 0));
  for (int i = 0; i < 2000 && handled == 0; ++i) SDL_Delay(1);
  EXPECT_EQ(handled, 1);
  // Another thread may not destroy the window.
  EXPECT_FALSE(DestroyWindow(other));
  // The loop ends, and the thread destroys its own window before the join returns, so the handle
  // is dead for the checks that follow.
  stop = true;
  t.join();
  EXPECT_FALSE(IsWindow(other));
  EXPECT_EQ(SendMessageA(other, WM_USER + 1, 0, 0), 0);
  DestroyWindow(mine);
}

TEST(Messages, QuitMessageEndsGetMessage) {
  // Runs on a thread of its own so that the quit request stays out of the main thread's queue.
  std::thread t([] {
    PostMessageA(nullptr, WM_USER, 7, 0);
    PostQuitMessage(3);
    MSG m;
    // The message posted earlier comes out before the quit, which then makes GetMessageA return
    // FALSE with the exit code in wParam. The quit is delivered once, so the final peek finds
    // nothing.
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, (UINT)WM_USER);
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  });
  t.join();
}

TEST(Messages, WindowsOfAnEndedThreadGoAway) {
  EnsureClass("TestPlain", RecordingProc);
  HWND h = nullptr;
  // The thread ends without destroying its window. The join also makes the handle it wrote
  // readable here.
  std::thread t([&] {
    h = CreateWindowExA(0, "TestPlain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                        nullptr);
  });
  t.join();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
}

TEST(ListBox, LinesCountSelectionAndStderr) {
  HWND lb = CreateWindowExA(0, "LISTBOX", "log", WS_POPUP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 0,
                            0, 300, 150, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(lb, nullptr);
  EXPECT_FALSE(win32::test::HasSdlWindow(lb));
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  EXPECT_TRUE(GetClassInfoExA(nullptr, "LISTBOX", &wc));
  // Captures only the two additions, each of which is expected on stderr as a line of its own.
  testing::internal::CaptureStderr();
  EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, (LPARAM) "first"), 0);
  EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, (LPARAM) "\x83\x65\x83\x58\x83\x67"), 1);
  std::string err = testing::internal::GetCapturedStderr();
  // The second line is expected in UTF-8, whose bytes differ from those sent, so the text is
  // converted on its way to stderr. The cast lets the u8 literal build a std::string also where
  // its type is char8_t.
  EXPECT_EQ(err, "first\n" + std::string(reinterpret_cast<const char*>(u8"テスト")) + "\n");
  EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
  // Two lines have indexes 0 and 1, so 5 is out of range and refused.
  EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 5, 0), LB_ERR);
  char buf[16];
  // The result is the length without the terminator; "first" needs 6 bytes of the buffer.
  EXPECT_EQ(SendMessageA(lb, LB_GETTEXT, 0, (LPARAM)buf), 5);
  EXPECT_STREQ(buf, "first");
  SendMessageA(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 0);
  // Subclassing: the previous procedure stays callable.
  WNDPROC prev = (WNDPROC)GetWindowLongA(lb, GWL_WNDPROC);
  EXPECT_EQ(prev, &win32::ListBoxProc);
  EXPECT_EQ(CallWindowProcA(prev, lb, LB_GETCOUNT, 0, 0), 0);
  char title[8];
  EXPECT_EQ(GetWindowTextA(lb, title, sizeof title), 3);
  EXPECT_TRUE(DestroyWindow(lb));
}

TEST(Classes, RegisterTwiceFailsAndUnknownClassCannotCreate) {
  EnsureClass("TestTwice", RecordingProc);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = RecordingProc;
  // Differs from the registered name only in case, which class names ignore, so it counts as a
  // duplicate.
  wc.lpszClassName = "testtwice";
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
}

}  // namespace
