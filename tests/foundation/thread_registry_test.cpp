#include "foundation/thread_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "foundation/event.h"
#include "foundation/thread.h"

namespace {

// Stands in for an application: the registry only sees it through the
// access table.
struct FakeApp {
  explicit FakeApp(HWND hwnd) : hwnd(hwnd) {}
  HWND hwnd;
  bool hasWindow = true;
  std::vector<IWindowMessageListener*> listeners;
};

FakeApp* Fake(IApp* app) { return reinterpret_cast<FakeApp*>(app); }
IApp* AsApp(FakeApp* app) { return reinterpret_cast<IApp*>(app); }
IMainLoop* AsLoop(int* loop) { return reinterpret_cast<IMainLoop*>(loop); }
IWindowMessageListener* AsListener(int* l) { return reinterpret_cast<IWindowMessageListener*>(l); }
HWND Window(uintptr_t n) { return reinterpret_cast<HWND>(n); }

const ThreadAppAccess kAccess = {
    [](IApp* app) { return Fake(app)->hasWindow ? Fake(app)->hwnd : nullptr; },
    [](IApp* app, IWindowMessageListener* l) {
      if (Fake(app)->hasWindow) Fake(app)->listeners.push_back(l);
    },
    [](IApp* app, IWindowMessageListener* l) {
      auto& v = Fake(app)->listeners;
      auto it = std::find(v.begin(), v.end(), l);
      if (it != v.end()) v.erase(it);
    },
};

class ThreadRegistryTest : public testing::Test {
 protected:
  void SetUp() override { SetThreadAppAccess(&kAccess); }
  void TearDown() override { SetThreadAppAccess(nullptr); }
};

// A window thread: registers its application and main loop, then serves
// lookups from workers until told to unregister.
class WindowThread : public CThread {
 public:
  WindowThread(FakeApp* app, int* loop) : app(app), loop(loop) {}
  ~WindowThread() override { Stop(); }
  void ThreadProc() override {
    RegisterThreadApp(AsApp(app), nullptr);
    RegisterThreadMainLoop(AsLoop(loop), nullptr);
    ownHWnd = GetCurrentThreadHWnd();
    registered.Set();
    unregisterApp.Wait(INFINITE);
    UnregisterThreadApp(AsApp(app));
    appGone.Set();
    unregisterLoop.Wait(INFINITE);
    UnregisterThreadMainLoop(AsLoop(loop));
  }
  FakeApp* app;
  int* loop;
  HWND ownHWnd = nullptr;
  CEvent registered, unregisterApp, appGone, unregisterLoop;
};

// A worker attached to the window thread's entry.
class WorkerThread : public CThread {
 public:
  explicit WorkerThread(uint32_t owner) : owner(owner) {}
  ~WorkerThread() override { Stop(); }
  void ThreadProc() override {
    beforeAttach = GetCurrentThreadHWnd();
    AttachWorkerThread(owner);
    for (;;) {
      ask.Wait(INFINITE);
      if (quit) break;
      seen = GetCurrentThreadHWnd();
      seenApp = GetThreadApp(nullptr);
      answered.Set();
    }
  }
  void Quit() {
    quit = true;
    ask.Set();
    Stop();
  }
  HWND Ask() {
    ask.Set();
    answered.Wait(INFINITE);
    return seen;
  }
  uint32_t owner;
  std::atomic<bool> quit{false};
  HWND beforeAttach = Window(1);
  HWND seen = nullptr;
  IApp* seenApp = nullptr;
  CEvent ask, answered;
};

TEST_F(ThreadRegistryTest, WorkersFindTheirOwnersWindow) {
  FakeApp app(Window(0x1234));
  int loop = 0;
  WindowThread window(&app, &loop);
  ASSERT_TRUE(window.Start(0));
  window.registered.Wait(INFINITE);
  EXPECT_EQ(window.ownHWnd, app.hwnd);

  WorkerThread worker(window.GetThreadId());
  ASSERT_TRUE(worker.Start(0));
  EXPECT_EQ(worker.Ask(), app.hwnd);
  EXPECT_EQ(worker.beforeAttach, nullptr);
  EXPECT_EQ(worker.seenApp, AsApp(&app));
  // This thread is not registered; the window finds the app from anywhere.
  EXPECT_EQ(GetCurrentThreadHWnd(), nullptr);
  EXPECT_EQ(GetThreadApp(nullptr), nullptr);
  EXPECT_EQ(GetThreadApp(app.hwnd), AsApp(&app));

  // Losing the application keeps the entry for the main loop, without window.
  window.unregisterApp.Set();
  window.appGone.Wait(INFINITE);
  EXPECT_EQ(worker.Ask(), nullptr);
  EXPECT_EQ(worker.seenApp, nullptr);
  EXPECT_EQ(GetThreadApp(app.hwnd), nullptr);

  window.unregisterLoop.Set();
  window.Stop();
  worker.Quit();
}

TEST_F(ThreadRegistryTest, RegisteringAgainUpdatesTheEntryAndListenersReachTheWindow) {
  FakeApp first(Window(0x10)), second(Window(0x20));
  int l1 = 0, l2 = 0;
  RegisterThreadApp(AsApp(&first), nullptr);
  RegisterThreadApp(AsApp(&second), nullptr);  // same thread: replaces
  EXPECT_EQ(GetCurrentThreadHWnd(), second.hwnd);
  EXPECT_EQ(GetThreadApp(first.hwnd), nullptr);

  AddWindowListener(AsListener(&l1), nullptr);
  AddWindowListener(AsListener(&l2), second.hwnd);
  AddWindowListener(AsListener(&l2), first.hwnd);  // no such window: nothing
  ASSERT_EQ(second.listeners.size(), 2u);
  EXPECT_EQ(second.listeners[0], AsListener(&l1));
  RemoveWindowListener(AsListener(&l1), nullptr);
  ASSERT_EQ(second.listeners.size(), 1u);
  EXPECT_EQ(second.listeners[0], AsListener(&l2));

  second.hasWindow = false;  // no window object: nothing happens
  AddWindowListener(AsListener(&l1), nullptr);
  EXPECT_EQ(GetCurrentThreadHWnd(), nullptr);
  EXPECT_EQ(second.listeners.size(), 1u);

  UnregisterThreadApp(AsApp(&second));  // no main loop: the entry goes
  EXPECT_EQ(GetThreadApp(nullptr), nullptr);
  // A main loop registered alone makes an entry without application.
  int loop = 0;
  RegisterThreadMainLoop(AsLoop(&loop), nullptr);
  EXPECT_EQ(GetCurrentThreadHWnd(), nullptr);
  RegisterThreadApp(AsApp(&first), nullptr);
  EXPECT_EQ(GetCurrentThreadHWnd(), first.hwnd);
  UnregisterThreadMainLoop(AsLoop(&loop));
  EXPECT_EQ(GetCurrentThreadHWnd(), first.hwnd);
  UnregisterThreadApp(AsApp(&first));
  EXPECT_EQ(GetThreadApp(nullptr), nullptr);
}

TEST_F(ThreadRegistryTest, WithoutTheAccessTableApplicationsHaveNoWindow) {
  FakeApp app(Window(0x30));
  int l = 0;
  SetThreadAppAccess(nullptr);
  RegisterThreadApp(AsApp(&app), nullptr);
  EXPECT_EQ(GetThreadApp(nullptr), AsApp(&app));
  EXPECT_EQ(GetCurrentThreadHWnd(), nullptr);
  AddWindowListener(AsListener(&l), nullptr);
  EXPECT_TRUE(app.listeners.empty());
  UnregisterThreadApp(AsApp(&app));
}

}  // namespace
