// The desktop's end requests as console control events: which signal is which
// event, on which thread the handlers run, in which order, and what happens
// when none takes the event.
#include "platform/win32/console_ctrl.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "support/child_process.h"

namespace {

std::mutex g_JournalLock;
std::string g_Journal;
std::atomic<bool> g_OnRaisingThread{false};
std::atomic<bool> g_Taken{false};
pthread_t g_RaisingThread;

void Note(const char* who, DWORD type) {
  std::lock_guard<std::mutex> lock(g_JournalLock);
  if (!g_Journal.empty()) g_Journal += ",";
  g_Journal += std::string(who) + ":" + std::to_string(type);
  if (pthread_equal(pthread_self(), g_RaisingThread)) g_OnRaisingThread = true;
}

BOOL Takes(DWORD type) {
  Note("takes", type);
  g_Taken = true;
  return TRUE;
}
BOOL Passes(DWORD type) {
  Note("passes", type);
  return FALSE;
}
BOOL Removed(DWORD type) {
  Note("removed", type);
  return TRUE;
}

int SignalNamed(const std::string& name) {
  return name == "INT" ? SIGINT : name == "HUP" ? SIGHUP : SIGTERM;
}

}  // namespace

// Three handlers, the one added last removed again; raises the signal and
// reports the journal once a handler took it, then goes on running.
CHILD_ROLE(ctrl_handled) {
  g_RaisingThread = pthread_self();
  if (!SetConsoleCtrlHandler(&Takes, TRUE) || !SetConsoleCtrlHandler(&Passes, TRUE) ||
      !SetConsoleCtrlHandler(&Removed, TRUE) || !SetConsoleCtrlHandler(&Removed, FALSE))
    return 2;
  if (SetConsoleCtrlHandler(&Removed, FALSE) || SetConsoleCtrlHandler(nullptr, TRUE)) return 3;
  raise(SignalNamed(args[0]));
  for (int i = 0; i < 5000 && !g_Taken; ++i) usleep(1000);
  std::lock_guard<std::mutex> lock(g_JournalLock);
  child_process::WriteToParent(g_Journal + (g_OnRaisingThread ? " on the raising thread" : ""));
  return 0;
}

// Every handler passes: the signal's own action ends the process.
CHILD_ROLE(ctrl_unhandled) {
  if (!SetConsoleCtrlHandler(&Passes, TRUE)) return 2;
  raise(SIGTERM);
  for (int i = 0; i < 5000; ++i) usleep(1000);
  return 0;
}

// The last handler removed: the signal's own action again.
CHILD_ROLE(ctrl_all_removed) {
  if (!SetConsoleCtrlHandler(&Takes, TRUE) || !SetConsoleCtrlHandler(&Takes, FALSE)) return 2;
  raise(SIGHUP);
  for (int i = 0; i < 5000; ++i) usleep(1000);
  return 0;
}

TEST(ConsoleCtrl, EachEndSignalReachesTheHandlersLastAddedFirstOnAThreadOfTheirOwn) {
  const struct {
    const char* signal;
    const char* journal;
  } cases[] = {
      {"INT", "passes:0,takes:0"},
      {"HUP", "passes:2,takes:2"},
      {"TERM", "passes:6,takes:6"},
  };
  for (const auto& c : cases) {
    ChildProcess child("ctrl_handled", {c.signal});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.ReadLine(), c.journal) << c.signal;
    EXPECT_EQ(child.Wait(), 0) << c.signal;  // the process went on
  }
}

TEST(ConsoleCtrl, ASignalNoHandlerTakesEndsTheProcessAsWithoutHandlers) {
  for (const char* role : {"ctrl_unhandled", "ctrl_all_removed"}) {
    ChildProcess child(role, {});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(), -1) << role;  // ended by the signal, not by returning
  }
}
