#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "app/app_base.h"
#include "app/debug_log_window_app.h"
#include "foundation/logger.h"
#include "app/keyboard.h"
#include "app/mouse.h"
#include "foundation/thread_registry.h"
#include "app_fixture.h"
#include "platform/win32/clock.h"
#include "support/log_capture.h"

namespace {

// The whole life of an application: window headless, messages pumped,
// injected input read, full screen and back, closed by the close box, no
// thread left.
TEST(AppBase, RunsReadsInputSwitchesAndClosesCleanly) {
  win32::test::ResetInput();
  auto* app = new TestApp;
  ASSERT_TRUE(app->Run());
  HWND h = app->GetHWnd();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(win32::test::HasSdlWindow(h));

  CKeyboard* kb = nullptr;
  CMouse* mouse = nullptr;
  app->OnWindow([&] {
    kb = new CKeyboard;
    mouse = new CMouse;
    EXPECT_EQ(GetCurrentThreadHWnd(), h);
    EXPECT_EQ(GetFocus(), h);
    EXPECT_TRUE(app->GetWindow()->IsActive());
  });
  win32::test::InjectKey(h, VK_SPACE, true);
  win32::test::InjectMouseMove(h, 100, 200);
  win32::test::InjectMouseButton(h, 1, true);
  FlushInput(h);
  bool pushed = false, left = false;
  int x = -1, y = -1;
  app->OnWindow([&] {
    app->PumpMessages();
    kb->Update();
    mouse->Update();
    pushed = kb->IsPushed(VK_SPACE);
    left = mouse->IsLeftPushed();
    mouse->GetPosition(&x, &y);
  });
  EXPECT_TRUE(pushed);
  EXPECT_TRUE(left);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);

  bool full = false, back = true;
  app->OnWindow([&] {
    full = app->GetWindow()->SetDisplayMode(32) && app->GetWindow()->IsFullScreen();
    back = app->GetWindow()->SetDisplayMode(0) && app->GetWindow()->IsFullScreen();
  });
  EXPECT_TRUE(full);
  EXPECT_FALSE(back);

  // In full screen the desktop minimises the window: it returns to a window;
  // restoring it brings full screen back at the same depth.
  app->OnWindow([&] { app->GetWindow()->SetDisplayMode(16); });
  win32::test::InjectMinimize(h);
  ASSERT_TRUE(WaitFor([&] { return IsIconic(h) != FALSE; }));
  app->OnWindow([&] { full = app->GetWindow()->IsFullScreen(); });
  EXPECT_FALSE(full);
  win32::test::InjectRestore(h);
  ASSERT_TRUE(WaitFor([&] { return !IsIconic(h); }));
  int depth = 0;
  app->OnWindow([&] {
    full = app->GetWindow()->IsFullScreen();
    depth = app->GetWindow()->GetDisplayDepth();
    app->GetWindow()->SetDisplayMode(0);
  });
  EXPECT_TRUE(full);
  EXPECT_EQ(depth, 16);

  app->OnWindow([&] {
    delete kb;
    delete mouse;
  });
  win32::test::InjectCloseBox(h);
  GetThreadManager()->WaitAll();  // every thread of the application has ended
  EXPECT_EQ(app->canCloseCalls, 1);
  EXPECT_FALSE(IsWindow(h));
  delete app;
  EXPECT_EQ(win32::WindowCount(), 0u);
}

TEST(AppBase, FailedWindowCreationEndsEveryThread) {
  if (AppRanInThisProcess()) GTEST_SKIP() << "needs a process of its own (StopAll works once)";
  LogCapture log;
  // The developer log window runs on a thread of its own; it must end too.
  CDebugLogWindowApp::GetInstance();  // the environment builds it at start-up
  EnableLogWindow();
  ASSERT_TRUE(CDebugLogWindowApp::GetInstance()->IsRunning());
  auto* app = new TestApp;
  app->setup = [](CWindowSettings& s) { s.m_WndClass.lpszClassName = "STATIC"; };
  DWORD start = timeGetTime();
  EXPECT_FALSE(app->Run());
  EXPECT_LT(timeGetTime() - start, 5000u);  // woken at once, not after the wait
  GetThreadManager()->WaitAll();
  EXPECT_EQ(log.CountOf("CAppBase::ThreadProc() ウィンドウ作成に失敗しました"), 1u);
  EXPECT_EQ(GetThreadApp(nullptr), nullptr);
  EXPECT_FALSE(CDebugLogWindowApp::GetInstance()->IsRunning());
  CDebugLogWindow::GetInstance()->SetWindowSink(nullptr);
  delete app;
}

TEST(AppBase, CreationWaitTimesOutOnTheManualClock) {
  LogCapture log;
  win32::ManualClock clock(0);
  auto* app = new TestApp;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  app->setup = [released](CWindowSettings&) { released.wait(); };
  std::thread runner([&] { app->Run(); });
  // Time moves only when told: the wait ends after 10000 ms of it, whatever
  // the real time.
  clock.WaitForTimedWaiters(1);
  // Other threads (the timer service) wait on the clock too, so the creation
  // wait may begin only after some advances: keep advancing until it ends, for
  // up to about 30 s of real time under a loaded machine.
  uint32_t advanced = 0;
  for (int tries = 0; log.CountOf("CAppBase::Run() m_CreateWndEventがタイムアウトした") == 0 && tries < 15000; ++tries) {
    clock.AdvanceMs(500);
    advanced += 500;
    SDL_Delay(2);
  }
  EXPECT_EQ(log.CountOf("CAppBase::Run() m_CreateWndEventがタイムアウトした"), 1u);
  EXPECT_GE(advanced, 10000u);
  runner.join();
  app->RequestStop();
  release.set_value();
  GetThreadManager()->WaitAll();
  delete app;
}

TEST(AppBase, CloseQueryNoKeepsRunningAndSecondCloseIsSwallowed) {
  auto* app = new TestApp;
  ASSERT_TRUE(app->Run());
  HWND h = app->GetHWnd();
  std::atomic<bool> answered{false};
  app->canClose = [&] {
    // A second close arrives while the query's own loop runs.
    PostMessageA(h, WM_CLOSE, 0, 0);
    app->PumpMessages();
    answered = true;
    return false;
  };
  win32::test::InjectCloseBox(h);
  // Waited for until the query answers: a close posted while its loop still
  // runs would be swallowed too, and the test would wait for ever.
  ASSERT_TRUE(WaitFor([&] { return answered.load(); }));
  app->OnWindow([] {});  // the window thread has gone round its loop
  EXPECT_EQ(app->canCloseCalls, 1);
  EXPECT_TRUE(app->IsRunning());
  // A forced quit inside the query stops at once, whatever the answer.
  app->canClose = [&] {
    app->Quit();
    app->PumpMessages();
    return false;
  };
  app->Close();
  GetThreadManager()->WaitAll();
  EXPECT_EQ(app->canCloseCalls, 2);
  EXPECT_FALSE(app->IsRunning());
  delete app;
}

// WM_DESTROY posts WM_QUIT exactly while quit-on-destroy is set, and is left
// to the other listeners and the default processing.
TEST(AppBase, DestroyPostsQuitWhenAsked) {
  auto* app = new TestApp;
  ASSERT_TRUE(app->Run());
  HWND h = app->GetHWnd();
  struct Seen : IWindowMessageListener {
    int destroys = 0;
    int32_t OnMessage(HWND, UINT msg, WPARAM, LPARAM) override {
      destroys += msg == WM_DESTROY;
      return 0;
    }
  } seen;
  for (bool quitOnDestroy : {true, false}) {
    bool quit = true;
    app->OnWindow([&] {
      app->GetWindow()->AddListener(&seen);
      app->SetQuitOnDestroy(quitOnDestroy);
      EXPECT_EQ(app->GetQuitOnDestroy(), quitOnDestroy);
      EXPECT_EQ(app->OnMessage(h, WM_DESTROY, 0, 0), 0);
      MSG m{};
      quit = PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && m.message == WM_QUIT;
      SendMessageA(h, WM_DESTROY, 0, 0);  // through the window: the next listener sees it too
      PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
      app->GetWindow()->RemoveListener(&seen);
    });
    EXPECT_EQ(quit, quitOnDestroy);
  }
  EXPECT_EQ(seen.destroys, 2);
  app->SetQuitOnDestroy(true);
  app->Quit();
  GetThreadManager()->WaitAll();
  delete app;
}

HWND g_soundUp = nullptr;
HWND g_soundDown = nullptr;

TEST(AppBase, MainLoopBaseBindsToTheWindowThread) {
  static const SoundDeviceGuardHooks hooks = {[](HWND h) { g_soundUp = h; }, [](HWND h) { g_soundDown = h; }};
  SetSoundDeviceGuardHooks(&hooks);
  auto* app = new TestApp;
  ASSERT_TRUE(app->Run());
  app->OnWindow([&] {
    CMainLoopBase loop;
    EXPECT_EQ(g_soundUp, app->GetHWnd());  // the window's sound device lives with the loop
    EXPECT_EQ(loop.GetApp(), static_cast<IApp*>(app));
    EXPECT_EQ(loop.GetHWnd(), app->GetHWnd());
    EXPECT_TRUE(loop.CanFullScreen(0));
    EXPECT_TRUE(loop.CanFullScreen(16));
    EXPECT_FALSE(loop.CanFullScreen(24));
    EXPECT_TRUE(loop.CanFullScreen(32));
    EXPECT_FALSE(loop.CanFullScreen(8));
    EXPECT_TRUE(loop.SetDisplayMode(16));
    EXPECT_TRUE(loop.IsFullScreen());
    EXPECT_EQ(loop.GetDisplayDepth(), 16);
    EXPECT_TRUE(loop.SetDisplayMode(0));
    EXPECT_EQ(loop.GetDisplayDepth(), 0);
    EXPECT_TRUE(loop.IsAlive());
  });
  EXPECT_EQ(g_soundDown, app->GetHWnd());
  SetSoundDeviceGuardHooks(nullptr);
  app->Quit();
  GetThreadManager()->WaitAll();
  EXPECT_EQ(app->canCloseCalls, 0);  // a forced quit asks nothing
  delete app;
}

}  // namespace
