// A test application on its own window thread, and a way to run code there.
#pragma once

#include <SDL.h>

#include <atomic>
#include <functional>

#include "app/app_base.h"
#include "foundation/thread_manager.h"
#include "platform/win32/input.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/user_test.h"

const UINT kRunOnWindowThread = WM_USER + 100;

// Whether a test application already ran in this process: its window thread
// has then used the thread manager's StopAll, which works once per process.
inline std::atomic<bool>& AppRanInThisProcess() {
  static std::atomic<bool> ran{false};
  return ran;
}

class TestApp : public CFullScreenApp {
 public:
  TestApp() { AppRanInThisProcess() = true; }
  std::atomic<int> canCloseCalls{0};
  std::function<bool()> canClose;  // empty: the close is allowed
  std::function<void(CWindowSettings&)> setup;
  // The window thread polls in real time instead of waiting on the process
  // clock, so it keeps answering while a test holds a manual clock still.
  bool realTimeMain = false;

  void Main() override {
    if (!realTimeMain) return CAppBase::Main();
    while (IsAlive()) SDL_Delay(1);
  }

  bool CanClose() override {
    ++canCloseCalls;
    return canClose ? canClose() : true;
  }
  void SetupWindowSettings(CWindowSettings& s) override {
    s.m_WndClass.lpszClassName = "TestApp";
    s.m_Title = "test";
    if (setup) setup(s);
  }
  int32_t OnMessage(HWND h, UINT m, WPARAM w, LPARAM l) override {
    if (m == kRunOnWindowThread) {
      (*reinterpret_cast<std::function<void()>*>(l))();
      return 1;
    }
    return CAppBase::OnMessage(h, m, w, l);
  }
  // Runs f on the window thread and waits for it.
  void OnWindow(std::function<void()> f) { SendMessageA(GetHWnd(), kRunOnWindowThread, 0, (LPARAM)&f); }
};

// Waits until every input event injected so far has become messages: SDL's
// queue is first in, first out, so a marker key seen down means the rest is
// through.
inline void FlushInput(HWND h) {
  for (bool down : {true, false}) {
    win32::test::InjectKey(h, VK_F12, down);
    for (int i = 0; i < 5000; ++i) {
      if (((GetAsyncKeyState(VK_F12) & 0x8000) != 0) == down) break;
      SDL_Delay(1);
    }
  }
}

template <class F>
bool WaitFor(F pred, int ms = 5000) {
  for (int i = 0; i < ms; ++i) {
    if (pred()) return true;
    SDL_Delay(1);
  }
  return pred();
}
