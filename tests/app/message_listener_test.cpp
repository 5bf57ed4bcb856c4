#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/message_listener.h"
#include "app/window_base.h"
#include "app_fixture.h"
#include "foundation/thread_registry.h"

namespace {

using Lines = std::vector<std::string>;

// A listener that writes its name and runs an action on every message.
class Scripted : public IWindowMessageListener {
 public:
  Scripted(Lines* log, std::string name) : m_Log(log), m_Name(std::move(name)) {}
  int32_t OnMessage(HWND, UINT msg, WPARAM, LPARAM) override {
    if (msg != WM_USER) return 0;
    m_Log->push_back(m_Name);
    if (action) action();
    return answer;
  }
  std::function<void()> action;
  int32_t answer = 0;

 private:
  Lines* m_Log;
  std::string m_Name;
};

// Listeners changing the list while a message walks it: every listener that
// was there when the message arrived and has not been removed is asked, once;
// one added meanwhile waits for the next message.
TEST(MessageListenerList, ChangesDuringADispatch) {
  struct Row {
    const char* name;
    // What listener a does when asked; the list is a, b, c.
    std::function<void(CMessageListenerList&, Scripted& a, Scripted& b, Scripted& c, Scripted& d)> act;
    Lines first, second;
  };
  const Row rows[] = {
      {"a removes itself", [](auto& list, auto& a, auto&, auto&, auto&) { list.Remove(&a); },
       Lines{"a", "b", "c"}, Lines{"b", "c"}},
      {"a removes b", [](auto& list, auto&, auto& b, auto&, auto&) { list.Remove(&b); },
       Lines{"a", "c"}, Lines{"a", "c"}},
      {"a removes b and c", [](auto& list, auto&, auto& b, auto& c, auto&) {
         list.Remove(&b);
         list.Remove(&c);
       },
       Lines{"a"}, Lines{"a"}},
      {"a adds d", [](auto& list, auto&, auto&, auto&, auto& d) { list.Add(&d); },
       Lines{"a", "b", "c"}, Lines{"a", "b", "c", "d"}},
      {"a clears the list", [](auto& list, auto&, auto&, auto&, auto&) { list.Clear(); },
       Lines{"a"}, Lines{}},
  };
  for (const Row& r : rows) {
    Lines log;
    CMessageListenerList list;
    Scripted a(&log, "a"), b(&log, "b"), c(&log, "c"), d(&log, "d");
    bool once = true;
    a.action = [&] {
      if (!once) return;
      once = false;
      r.act(list, a, b, c, d);
    };
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    EXPECT_EQ(list.Dispatch(nullptr, WM_USER, 0, 0, nullptr, false), 0) << r.name;
    EXPECT_EQ(log, r.first) << r.name;
    log.clear();
    list.Dispatch(nullptr, WM_USER, 0, 0, nullptr, false);
    EXPECT_EQ(log, r.second) << r.name;
  }
}

TEST(MessageListenerList, FirstAnswerEndsTheWalkEvenAfterARemoval) {
  Lines log;
  CMessageListenerList list;
  Scripted a(&log, "a"), b(&log, "b"), c(&log, "c");
  a.action = [&] { list.Remove(&a); };
  b.answer = 5;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  EXPECT_EQ(list.Dispatch(nullptr, WM_USER, 0, 0, nullptr, false), 5);
  EXPECT_EQ(log, (Lines{"a", "b"}));
}

// A listener removed by another thread while its call runs: the removal
// returns only after the call, so the remover may delete it.
TEST(MessageListenerList, RemovalFromAnotherThreadWaitsForTheRunningCall) {
  Lines log;
  CMessageListenerList list;
  Scripted a(&log, "a");
  std::atomic<bool> inside{false}, removing{false}, left{false}, leftBeforeRemoval{false};
  a.action = [&] {
    inside = true;
    while (!removing) usleep(1000);
    usleep(50 * 1000);  // the remover is inside Remove by now
    left = true;
  };
  list.Add(&a);
  std::thread remover([&] {
    while (!inside) usleep(1000);
    removing = true;
    list.Remove(&a);
    leftBeforeRemoval = left.load();
  });
  list.Dispatch(nullptr, WM_USER, 0, 0, nullptr, false);
  remover.join();
  EXPECT_TRUE(leftBeforeRemoval);
  EXPECT_EQ(list.Count(), 0u);
}

// The window thread dispatches to a listener that asks the registry for its
// application while a second thread adds a listener to the same window
// through the registry: both finish.
TEST(MessageListenerList, AddingThroughTheRegistryWhileAListenerRuns) {
  auto* app = new TestApp;
  ASSERT_TRUE(app->Run());
  HWND h = app->GetHWnd();
  Lines log;
  Scripted asks(&log, "asks"), added(&log, "added");
  std::atomic<bool> inside{false}, adderStarted{false};
  IApp* seen = nullptr;
  asks.action = [&] {
    inside = true;
    while (!adderStarted) usleep(1000);
    usleep(50 * 1000);  // the adder is inside AddWindowListener by now
    seen = GetThreadApp(nullptr);
  };
  app->OnWindow([&] { app->GetWindow()->AddListener(&asks); });
  std::atomic<bool> sent{false}, addedDone{false};
  std::thread sender([&] {
    SendMessageA(h, WM_USER, 0, 0);
    sent = true;
  });
  std::thread adder([&] {
    while (!inside) usleep(1000);
    adderStarted = true;
    AddWindowListener(&added, h);
    addedDone = true;
  });
  if (!WaitFor([&] { return sent && addedDone; }, 10000)) {
    fprintf(stderr, "deadlock: the dispatch and the registry wait for each other\n");
    _exit(1);
  }
  sender.join();
  adder.join();
  EXPECT_EQ(seen, static_cast<IApp*>(app));
  app->OnWindow([&] {
    app->GetWindow()->RemoveListener(&asks);
    app->GetWindow()->RemoveListener(&added);
  });
  app->Quit();
  GetThreadManager()->WaitAll();
  delete app;
}

}  // namespace
