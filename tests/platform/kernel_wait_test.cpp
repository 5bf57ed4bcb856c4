#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/waitable.h"

namespace {

struct Handle {
  explicit Handle(HANDLE h) : h(h) {}
  ~Handle() { CloseHandle(h); }
  HANDLE h;
};

TEST(KernelEvent, AutoResetKeepsAPendingSignalAndReleasesOneWait) {
  Handle e(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  ASSERT_NE(e.h, nullptr);
  EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(e.h));
  ASSERT_TRUE(SetEvent(e.h));  // signals do not add up
  EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_TIMEOUT);

  Handle initial(CreateEventA(nullptr, FALSE, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(initial.h, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(initial.h, 0), WAIT_TIMEOUT);
}

TEST(KernelEvent, ManualResetStaysSignalledUntilReset) {
  Handle e(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  SetEvent(e.h);
  EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e.h, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(ResetEvent(e.h));
  EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_TIMEOUT);
}

TEST(KernelEvent, SetFromAnotherThreadWakesABlockedWaiter) {
  Handle request(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  Handle reply(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      ASSERT_EQ(WaitForSingleObject(request.h, INFINITE), WAIT_OBJECT_0);
      SetEvent(reply.h);
    }
  });
  for (int i = 0; i < 100; ++i) {
    SetEvent(request.h);
    ASSERT_EQ(WaitForSingleObject(reply.h, INFINITE), WAIT_OBJECT_0);
  }
  worker.join();
}

TEST(KernelEvent, ManualResetReleasesEveryWaiterAutoResetOneEach) {
  Handle manual(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  Handle automatic(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  Handle woke(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  std::atomic<int> passedManual{0}, passedAuto{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&] {
      WaitForSingleObject(manual.h, INFINITE);
      ++passedManual;
      WaitForSingleObject(automatic.h, INFINITE);
      ++passedAuto;
      SetEvent(woke.h);
    });
  }
  SetEvent(manual.h);
  for (int i = 1; i <= 4; ++i) {
    SetEvent(automatic.h);
    ASSERT_EQ(WaitForSingleObject(woke.h, INFINITE), WAIT_OBJECT_0);
    EXPECT_GE(passedAuto.load(), i);
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(passedManual.load(), 4);
  EXPECT_EQ(passedAuto.load(), 4);
}

TEST(KernelWait, BadHandlesFail) {
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(e);
  EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(e));
  EXPECT_FALSE(ResetEvent(e));
}

// A waitable kind the wait functions know nothing about: a gate opened by a
// flag, tested by polling only.
struct PolledGate : win32::Waitable {
  const char* Kind() const override { return "gate"; }
  DWORD TryWait() override { return open.load() ? WAIT_OBJECT_0 : WAIT_TIMEOUT; }
  DWORD PollMs() const override { return 1; }
  std::atomic<bool> open{false};
};

TEST(KernelWait, NewWaitableKindsPlugIn) {
  auto gate = std::make_shared<PolledGate>();
  Handle h(win32::InsertHandle(gate));
  EXPECT_EQ(WaitForSingleObject(h.h, 0), WAIT_TIMEOUT);
  std::thread opener([&] { gate->open = true; });
  EXPECT_EQ(WaitForSingleObject(h.h, INFINITE), WAIT_OBJECT_0);
  opener.join();
}

TEST(ManualClock, TimeFunctionsFollowItAndWrap) {
  win32::ManualClock clock(0xFFFFFFF0ull);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  LARGE_INTEGER f, c0, c1;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  ASSERT_TRUE(QueryPerformanceCounter(&c0));
  DWORD before = timeGetTime();
  clock.AdvanceMs(0x20);
  EXPECT_EQ(timeGetTime(), 0x10u);
  EXPECT_EQ(DWORD(timeGetTime() - before), 0x20u);
  ASSERT_TRUE(QueryPerformanceCounter(&c1));
  EXPECT_EQ((c1.QuadPart - c0.QuadPart) * 1000 / f.QuadPart, 0x20);
  Sleep(0);  // yields, needs no advance
}

TEST(ManualClock, SleepWakesWhenTheClockPassesTheDeadline) {
  win32::ManualClock clock;
  Handle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  std::thread sleeper([&] {
    Sleep(100);
    SetEvent(done.h);
  });
  win32::ManualClock::WaitForTimedWaiters(1);
  clock.AdvanceMs(99);
  // AdvanceMs returns once the sleeper has seen the time and slept on.
  EXPECT_EQ(WaitForSingleObject(done.h, 0), WAIT_TIMEOUT);
  clock.AdvanceMs(1);
  EXPECT_EQ(WaitForSingleObject(done.h, INFINITE), WAIT_OBJECT_0);
  sleeper.join();
}

// Times the kernel has switched a thread out because it blocked.
long VoluntarySwitches(pid_t tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
  return -1;
}

// With only-due, a sleeper is left asleep by steps that do not reach its
// deadline: a clock moved a millisecond at a time must not run every sleeping
// thread each step. A wait on an event still ends when the event is set.
TEST(ManualClock, OnlyDueStepsBeforeTheDeadlineLeaveTheSleeperAsleep) {
  win32::ManualClock clock;
  win32::ManualClock::SetWakeOnlyDue(true);
  struct Restore {
    ~Restore() { win32::ManualClock::SetWakeOnlyDue(false); }
  } restore;
  std::atomic<pid_t> tid{0};
  std::atomic<bool> woke{false};
  std::thread sleeper([&] {
    tid = pid_t(syscall(SYS_gettid));
    Sleep(100);
    woke = true;
  });
  win32::ManualClock::WaitForTimedWaiters(1);
  const long before = VoluntarySwitches(tid);
  ASSERT_GE(before, 0);
  for (int i = 0; i < 99; ++i) clock.AdvanceMs(1);
  EXPECT_LT(VoluntarySwitches(tid) - before, 10);
  EXPECT_FALSE(woke.load());
  clock.AdvanceMs(1);
  sleeper.join();
  EXPECT_TRUE(woke.load());

  Handle e(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  std::atomic<DWORD> result{0xDEAD};
  std::thread waiter([&] { result = WaitForSingleObject(e.h, 50); });
  win32::ManualClock::WaitForTimedWaiters(1);
  clock.AdvanceMs(10);
  SetEvent(e.h);
  clock.AdvanceMs(1);
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
}

TEST(ManualClock, TimedWaitsTimeOutOnItOrEndOnASignal) {
  win32::ManualClock clock;
  Handle e(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  std::atomic<DWORD> result{0xDEAD};
  std::thread waiter([&] { result = WaitForSingleObject(e.h, 50); });
  win32::ManualClock::WaitForTimedWaiters(1);
  clock.AdvanceMs(49);
  EXPECT_EQ(result.load(), 0xDEADu);
  clock.AdvanceMs(1);
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_TIMEOUT);

  std::thread signalled([&] { result = WaitForSingleObject(e.h, 50); });
  win32::ManualClock::WaitForTimedWaiters(1);
  SetEvent(e.h);
  signalled.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
}

TEST(ManualClock, AWaitInProgressKeepsItsRemainingTimeOnTheNewClock) {
  Handle e(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  std::atomic<DWORD> result{0xDEAD};
  std::thread waiter([&] { result = WaitForSingleObject(e.h, 600000); });
  win32::ManualClock::WaitForTimedWaiters(1);
  {
    win32::ManualClock clock;
    clock.AdvanceMs(500000);
    EXPECT_EQ(result.load(), 0xDEADu);
    clock.AdvanceMs(100000);
    waiter.join();
  }
  EXPECT_EQ(result.load(), WAIT_TIMEOUT);
}

// Runs f on a thread of its own and waits for it up to `ms` real
// milliseconds: a call that hangs fails the test (and ends the program, since
// the thread cannot be taken back) instead of holding up the run.
void ReturnsWithin(int ms, const std::function<void()>& f, const char* what) {
  std::atomic<bool> done{false};
  std::thread t([&] {
    f();
    done = true;
  });
  for (int waited = 0; !done && waited < ms; ++waited) usleep(1000);
  if (!done) {
    ADD_FAILURE() << what << " did not return";
    std::abort();
  }
  t.join();
}

TEST(ManualClockDriver, AdvancesOnlyWhileEnoughThreadsSleep) {
  win32::ManualClock clock(0);
  win32::ManualClockDriver driver(clock, 2, [] { return uint64_t(1); }, 0);
  std::atomic<int> woke{0};
  std::thread first([&] {
    Sleep(10);
    ++woke;
  });
  win32::ManualClock::WaitForTimedWaiters(1);
  usleep(20000);  // real time in which a driver that miscounted would advance
  EXPECT_EQ(driver.Steps(), 0u);
  EXPECT_EQ(timeGetTime(), 0u);
  std::thread second([&] {
    Sleep(10);
    ++woke;
  });
  first.join();
  second.join();
  driver.Stop();
  EXPECT_EQ(woke.load(), 2);
  EXPECT_GE(timeGetTime(), 10u);
  EXPECT_EQ(driver.Steps(), uint64_t(timeGetTime()));
}

// With a required thread (a game loop) the clock stands still while that
// thread works, however many others sleep; it moves while the thread sleeps,
// and while it waits for a critical section that a sleeper holds.
TEST(ManualClockDriver, ARequiredThreadMovesTheClockOnlyWhileItSleepsOrWaitsOnASleeper) {
  win32::ManualClock clock(0);
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  std::atomic<DWORD> loopId{0};
  std::atomic<int> phase{0};
  std::atomic<bool> held{false};
  std::thread loop([&] {
    loopId = GetCurrentThreadId();
    while (phase.load() == 0) usleep(1000);  // working: in no wait of the layer
    Sleep(5);
    phase = 2;
    EnterCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    phase = 3;
  });
  while (loopId.load() == 0) usleep(1000);
  win32::ManualClockDriver driver(clock, 2, [] { return uint64_t(1); }, 0);
  driver.RequireThread(loopId.load());
  std::thread holder([&] {
    EnterCriticalSection(&cs);
    held = true;
    Sleep(20);
    LeaveCriticalSection(&cs);
  });
  std::thread first([] { Sleep(1000); }), second([] { Sleep(1000); });
  win32::ManualClock::WaitForTimedWaiters(3);
  usleep(20000);  // real time in which a driver counting sleepers alone would advance
  EXPECT_EQ(timeGetTime(), 0u);
  EXPECT_TRUE(held.load());
  phase = 1;
  ReturnsWithin(10000, [&] { loop.join(); }, "the loop's sleep and its wait on the sleeping holder");
  EXPECT_EQ(phase.load(), 3);
  EXPECT_GE(timeGetTime(), 20u);
  EXPECT_LT(timeGetTime(), 1000u);
  holder.join();
  driver.RequireThread(0);  // the count alone again: the two long sleepers wake
  ReturnsWithin(10000, [&] { first.join(); }, "the first long sleeper");
  second.join();
  driver.Stop();
  DeleteCriticalSection(&cs);
}

// The driver stops however many threads wait, none or fewer than it waits
// for. (Play-throughs once released a driver blocked in WaitForTimedWaiters
// with two extra sleepers and a last manual advance; a sleeper that began its
// wait after that advance slept for ever and the run never ended.)
TEST(ManualClockDriver, StopsAtOnceWithoutSleepersAndAdvancesNothingAfter) {
  win32::ManualClock clock(0);
  {
    win32::ManualClockDriver driver(clock, 2, [] { return uint64_t(1); }, 0);
    ReturnsWithin(5000, [&] { driver.Stop(); }, "Stop with no thread waiting");
    driver.Stop();  // again: nothing to do
    EXPECT_EQ(driver.Steps(), 0u);
  }
  std::atomic<bool> woke{false};
  std::thread sleeper([&] {
    Sleep(1);
    woke = true;
  });
  {
    win32::ManualClockDriver driver(clock, 2, [] { return uint64_t(1); }, 0);
    win32::ManualClock::WaitForTimedWaiters(1);
    ReturnsWithin(5000, [&] { driver.Stop(); }, "Stop with one thread of two waiting");
    EXPECT_EQ(driver.Steps(), 0u);
  }
  usleep(20000);
  EXPECT_FALSE(woke.load());
  EXPECT_EQ(timeGetTime(), 0u);
  clock.AdvanceMs(1);
  sleeper.join();
  EXPECT_TRUE(woke.load());
}

TEST(SystemClock, TimedWaitsAndSleepTakeRealTime) {
  Handle e(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  DWORD t0 = timeGetTime();
  EXPECT_EQ(WaitForSingleObject(e.h, 20), WAIT_TIMEOUT);
  Sleep(10);
  EXPECT_GE(DWORD(timeGetTime() - t0), 30u);
  TIMECAPS caps;
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_EQ(timeBeginPeriod(caps.wPeriodMin), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), TIMERR_NOERROR);
}

TEST(KernelCriticalSection, RecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(win32::IsCriticalSectionOwned(&cs));
  std::thread other([&] {
    EXPECT_FALSE(TryEnterCriticalSection(&cs));
    EXPECT_FALSE(win32::IsCriticalSectionOwned(&cs));
    LeaveCriticalSection(&cs);  // not the owner: ignored
  });
  other.join();
  LeaveCriticalSection(&cs);
  EXPECT_TRUE(win32::IsCriticalSectionOwned(&cs));
  LeaveCriticalSection(&cs);
  EXPECT_FALSE(win32::IsCriticalSectionOwned(&cs));
  std::thread taker([&] {
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    LeaveCriticalSection(&cs);
  });
  taker.join();
  DeleteCriticalSection(&cs);
}

}  // namespace
