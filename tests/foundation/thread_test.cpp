#include "foundation/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/thread_manager.h"
#include "platform/win32/clock.h"

namespace {

// A body that reports its start and then waits to be released.
class GatedThread : public CThread {
 public:
  ~GatedThread() override { Stop(); }
  void ThreadProc() override {
    began = true;
    runningAtBegin = IsRunning();
    begun.Set();
    release.Wait(INFINITE);
    ++runs;
  }
  std::atomic<bool> began{false};
  std::atomic<bool> runningAtBegin{false};
  std::atomic<int> runs{0};
  CManualResetEvent release;
  CEvent begun;
};

// The usual worker loop: sleeps on its stop event until asked to stop.
class LoopThread : public CThread {
 public:
  ~LoopThread() override { Stop(); }
  void ThreadProc() override {
    entered.Set();
    while (IsRunning()) WaitStop(600000);
    // A stop stays visible: later sleeps return at once.
    WaitStop(600000);
    WaitStop(600000);
    left.Set();
  }
  void OnStopRequested() override { ++stopRequests; }
  CEvent entered, left;
  std::atomic<int> stopRequests{0};
};

// Start returns once the new thread has registered with the manager and set
// its started event, right before it calls the body.
TEST(Thread, StartReturnsOnceTheThreadRunsAndStopWaitsForTheEnd) {
  size_t before = CThreadManager::GetInstance()->GetCount();
  GatedThread t;
  EXPECT_EQ(t.GetThreadId(), uint32_t(-1));
  EXPECT_FALSE(t.IsRunning());
  ASSERT_TRUE(t.Start(0));
  EXPECT_TRUE(t.IsRunning());
  EXPECT_NE(t.GetThreadId(), uint32_t(-1));
  EXPECT_NE(t.GetThreadId(), 0u);
  EXPECT_EQ(CThreadManager::GetInstance()->GetCount(), before + 1);
  ASSERT_EQ(t.begun.Wait(INFINITE), WAIT_OBJECT_0);
  t.release.Set();
  t.Stop();
  EXPECT_EQ(t.runs.load(), 1);
  EXPECT_TRUE(t.runningAtBegin.load());
  EXPECT_FALSE(t.IsRunning());
  EXPECT_EQ(t.GetThreadId(), uint32_t(-1));
  EXPECT_EQ(CThreadManager::GetInstance()->GetCount(), before);
  // A second run after the first ended.
  ASSERT_TRUE(t.Start(0));
  t.Stop();
  EXPECT_EQ(t.runs.load(), 2);
}

TEST(Thread, StartWithAPriorityGoesThroughTheStartGate) {
  GatedThread t;
  ASSERT_TRUE(t.Start(THREAD_PRIORITY_LOWEST));
  EXPECT_TRUE(t.IsRunning());
  EXPECT_EQ(t.GetPriority(), THREAD_PRIORITY_LOWEST);
  EXPECT_TRUE(t.SetPriority(THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(t.GetPriority(), THREAD_PRIORITY_BELOW_NORMAL);
  EXPECT_EQ(t.Resume(), 0);    // already running
  EXPECT_EQ(t.Suspend(), -1);  // a running thread cannot be suspended
  t.release.Set();
  t.Stop();
  // Without a thread.
  EXPECT_EQ(t.GetPriority(), 0);
  EXPECT_FALSE(t.SetPriority(THREAD_PRIORITY_HIGHEST));
  EXPECT_EQ(t.Suspend(), 0);
  EXPECT_EQ(t.Resume(), 0);
}

TEST(Thread, AFailedStartIsNotRunningAndCanBeRetried) {
  GatedThread t;
  win32::SetThreadCreationFailure(true);
  EXPECT_FALSE(t.Start(0));
  EXPECT_FALSE(t.IsRunning());
  EXPECT_EQ(t.GetThreadId(), 0u);
  EXPECT_FALSE(t.Start(THREAD_PRIORITY_HIGHEST));
  EXPECT_FALSE(t.IsRunning());
  win32::SetThreadCreationFailure(false);
  t.release.Set();
  ASSERT_TRUE(t.Start(0));
  t.Stop();
  EXPECT_EQ(t.runs.load(), 1);
}

TEST(Thread, WaitStopWakesOnAStopAndStaysAwake) {
  LoopThread t;
  ASSERT_TRUE(t.Start(0));
  t.RequestStop();
  EXPECT_FALSE(t.IsRunning());
  EXPECT_EQ(t.left.Wait(INFINITE), WAIT_OBJECT_0);
  EXPECT_GE(t.stopRequests.load(), 1);
  t.Stop();
}

TEST(Thread, WaitStopFromAnotherThreadReturnsAtOnce) {
  win32::ManualClock clock;  // a real sleep would never end
  LoopThread t;
  ASSERT_TRUE(t.Start(0));
  t.WaitStop(50);
  t.WaitStop(INFINITE);
  t.Stop();
}

class SelfStopper : public CThread {
 public:
  ~SelfStopper() override { Stop(); }
  void ThreadProc() override {
    Stop();  // requests the stop, does not wait for itself
    runningAfter = IsRunning();
    done.Set();
  }
  std::atomic<bool> runningAfter{true};
  CEvent done;
};

TEST(Thread, StopFromTheBodyDoesNotWait) {
  SelfStopper t;
  ASSERT_TRUE(t.Start(0));
  EXPECT_EQ(t.done.Wait(INFINITE), WAIT_OBJECT_0);
  EXPECT_FALSE(t.runningAfter.load());
  t.Stop();  // the owner's stop waits and closes the handle
  EXPECT_EQ(t.GetThreadId(), uint32_t(-1));
}

struct Job {
  std::atomic<int> calls{0};
  void Run() { ++calls; }
};

struct Deaths : function_callback {
  explicit Deaths(std::atomic<int>* n) : n(n) {}
  ~Deaths() override { ++*n; }
  void operator()() override {}
  std::atomic<int>* n;
};

TEST(Thread, ACallbackReplacesTheBody) {
  GatedThread t;
  Job job;
  std::atomic<int> deaths{0};
  t.SetCallback(new Deaths(&deaths));
  ASSERT_TRUE(t.StartWithCallback(make_callback(&job, &Job::Run), 0));
  EXPECT_EQ(deaths.load(), 1);  // the callback held before was deleted
  t.Stop();
  EXPECT_EQ(job.calls.load(), 1);
  EXPECT_FALSE(t.began.load());
}

TEST(ThreadManager, WaitAllReturnsWhenNoThreadRuns) {
  GetThreadManager()->WaitAll();  // nothing running: at once
  GatedThread threads[3];
  for (auto& t : threads) ASSERT_TRUE(t.Start(0));
  CEvent allDone;
  std::thread waiter([&] {
    GetThreadManager()->WaitAll();
    allDone.Set();
  });
  EXPECT_EQ(allDone.Wait(0), WAIT_TIMEOUT);
  for (auto& t : threads) t.release.Set();
  EXPECT_EQ(allDone.Wait(INFINITE), WAIT_OBJECT_0);
  waiter.join();
  EXPECT_EQ(CThreadManager::GetInstance()->GetCount(), 0u);
}

// Calls StopAll from its own body, as the window thread does.
class StopAllThread : public CThread {
 public:
  ~StopAllThread() override { Stop(); }
  void ThreadProc() override {
    go.Wait(INFINITE);
    first = GetThreadManager()->StopAll();
    leftAfter = CThreadManager::GetInstance()->GetCount();
    second = GetThreadManager()->StopAll();
    done.Set();
  }
  CEvent go, done;
  std::atomic<bool> first{false}, second{true};
  std::atomic<size_t> leftAfter{99};
};

TEST(ThreadManager, StopAllFromAListedThreadStopsTheOthersAndRunsOnce) {
  LoopThread a, b;
  StopAllThread stopper;
  ASSERT_TRUE(a.Start(0));
  ASSERT_TRUE(b.Start(0));
  ASSERT_TRUE(stopper.Start(0));
  stopper.go.Set();
  // Not Stop: it would clear the id by which StopAll knows its caller.
  ASSERT_EQ(stopper.done.Wait(INFINITE), WAIT_OBJECT_0);
  stopper.Stop();
  EXPECT_TRUE(stopper.first.load());
  EXPECT_EQ(stopper.leftAfter.load(), 1u);  // only the caller itself
  EXPECT_FALSE(stopper.second.load());
  EXPECT_FALSE(a.IsRunning());
  EXPECT_FALSE(b.IsRunning());
  EXPECT_EQ(a.left.Wait(INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(b.left.Wait(INFINITE), WAIT_OBJECT_0);
}

}  // namespace
