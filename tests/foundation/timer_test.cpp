#include "foundation/timer_thread.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <thread>
#include <mutex>
#include <vector>

#include "foundation/stopwatch.h"
#include "platform/win32/clock.h"

namespace {

// Records the clock time of every call, per timer.
struct CallLog {
  std::mutex mutex;
  std::map<int, std::vector<uint32_t>> calls;
  void Add(int timer) {
    std::lock_guard<std::mutex> lock(mutex);
    calls[timer].push_back(timeGetTime());
  }
  std::vector<uint32_t> Of(int timer) {
    std::lock_guard<std::mutex> lock(mutex);
    return calls[timer];
  }
};

class Recorder {
 public:
  Recorder(CallLog* log, int timer) : m_log(log), m_timer(timer) {}
  void Fire() {
    m_log->Add(m_timer);
    if (m_then) m_then();
  }
  std::function<void()> m_then;

 private:
  CallLog* m_log;
  int m_timer;
};

// Moves the manual clock 1 ms at a time, letting the timer thread finish each
// pass before the next step.
void Advance(win32::ManualClock& clock, uint32_t ms) {
  for (uint32_t i = 0; i < ms; ++i) {
    clock.AdvanceMs(1);
    win32::ManualClock::WaitForTimedWaiters(1);
  }
}

using Times = std::vector<uint32_t>;

}  // namespace

TEST(TimerThread, Schedules) {
  win32::ManualClock clock(1000);
  CallLog log;
  Recorder r1(&log, 1), r2(&log, 2), r3(&log, 3);
  CTimerThread timers;
  win32::ManualClock::WaitForTimedWaiters(1);
  EXPECT_EQ(timers.GetPriority(), THREAD_PRIORITY_HIGHEST);
  uint32_t a = timers.AddTimer(make_callback(&r1, &Recorder::Fire), 100, 30, 3);
  uint32_t b = timers.AddTimer(make_callback(&r2, &Recorder::Fire), 50, 0, 1);
  uint32_t c = timers.AddTimer(make_callback(&r3, &Recorder::Fire), 20, 40, 0);
  EXPECT_EQ(a, 2u);  // the first id handed out
  EXPECT_EQ(b, 3u);
  EXPECT_EQ(timers.AddTimer(nullptr, 1, 1, 1), 0u);
  Advance(clock, 250);
  EXPECT_EQ(log.Of(1), (Times{1100, 1130, 1160}));  // then it killed itself
  EXPECT_EQ(log.Of(2), (Times{1050}));
  // Added while the thread slept its 50 ms poll: first seen (and due) at 1050.
  EXPECT_EQ(log.Of(3), (Times{1050, 1090, 1130, 1170, 1210, 1250}));
  timers.KillTimer(c);
  Advance(clock, 100);
  EXPECT_EQ(log.Of(3).size(), 6u);
  timers.KillTimer(12345);  // names no timer: nothing happens
}

TEST(TimerThread, PausedTimeDoesNotCount) {
  win32::ManualClock clock(0);
  CallLog log;
  Recorder r(&log, 1);
  CTimerThread timers;
  win32::ManualClock::WaitForTimedWaiters(1);
  uint32_t id = timers.AddTimer(make_callback(&r, &Recorder::Fire), 100, 100, 0);
  Advance(clock, 250);
  timers.PauseTimer(id);
  Advance(clock, 500);
  timers.ResumeTimer(id);
  Advance(clock, 200);
  EXPECT_EQ(log.Of(1), (Times{100, 200, 800, 900}));
  timers.PauseTimer(999);
  timers.ResumeTimer(999);
}

TEST(TimerThread, AKilledTimerIsNotCalledLaterInThePass) {
  win32::ManualClock clock(0);
  CallLog log;
  Recorder killer(&log, 1), victim(&log, 2), self(&log, 3);
  CTimerThread timers;
  win32::ManualClock::WaitForTimedWaiters(1);
  timers.AddTimer(make_callback(&killer, &Recorder::Fire), 10, 10, 1);
  uint32_t v = timers.AddTimer(make_callback(&victim, &Recorder::Fire), 10, 10, 0);
  uint32_t s = timers.AddTimer(make_callback(&self, &Recorder::Fire), 5, 5, 0);
  killer.m_then = [&] { timers.KillTimer(v); };  // due in the same pass as the victim
  self.m_then = [&] { timers.KillTimer(s); };    // a callback killing its own timer
  Advance(clock, 100);
  // All three are first looked at when the thread wakes from its 50 ms poll.
  EXPECT_EQ(log.Of(1), (Times{50}));
  EXPECT_EQ(log.Of(2), Times{});
  EXPECT_EQ(log.Of(3), (Times{50}));
}

TEST(TimerThread, IdsWrap) {
  win32::ManualClock clock(0);
  CallLog log;
  Recorder r(&log, 1);
  CTimerThread timers;
  timers.SetNextId(0xFFFFFFFCu);
  EXPECT_EQ(timers.AddTimer(make_callback(&r, &Recorder::Fire), 1000, 0, 1), 0xFFFFFFFDu);
  EXPECT_EQ(timers.AddTimer(make_callback(&r, &Recorder::Fire), 1000, 0, 1), 1u);
  EXPECT_EQ(timers.AddTimer(make_callback(&r, &Recorder::Fire), 1000, 0, 1), 2u);
  timers.KillAllTimers();
}

TEST(Stopwatch, StartStopPauseAndTotals) {
  win32::ManualClock clock(5000);
  CStopwatch watch;
  EXPECT_TRUE(watch.IsMultimedia());  // the layer's timer period can be raised
  EXPECT_EQ(watch.Stop(), 0u);        // not running: nothing to stop
  EXPECT_EQ(watch.Pause(), 0u);
  EXPECT_EQ(watch.GetTotal(), 0u);
  watch.Start();
  clock.AdvanceMs(40);
  EXPECT_EQ(watch.GetTotal(), 40u);  // keeps running
  clock.AdvanceMs(10);
  EXPECT_EQ(watch.Pause(), 10u);     // only the span since the last start or resume
  EXPECT_EQ(watch.Pause(), 0u);
  clock.AdvanceMs(100);              // paused time does not count
  watch.Resume();
  clock.AdvanceMs(5);
  EXPECT_EQ(watch.Stop(), 5u);
  EXPECT_EQ(watch.GetTotal(), 55u);
  watch.StartWithTotal(1000);
  clock.AdvanceMs(1);
  EXPECT_EQ(watch.GetTotal(), 1001u);
  watch.Clear();
  EXPECT_EQ(watch.GetTotal(), 0u);

  CTickCountStopwatch ticks;
  ticks.Start();
  clock.AdvanceMs(7);
  EXPECT_EQ(ticks.Stop(), 7u);
  // A clock start of 0 is still a running stopwatch.
  win32::ManualClock zero(0);
  CMultimediaStopwatch mm;
  mm.Start();
  zero.AdvanceMs(3);
  EXPECT_EQ(mm.Stop(), 3u);
}

namespace {

// Waits in real time (up to 5 s) for the flag; a deadlocked timer service
// fails the test instead of hanging it.
bool WaitFor(const std::atomic<bool>& flag) {
  for (int i = 0; i < 500 && !flag.load(); ++i) Sleep(10);
  return flag.load();
}

}  // namespace

TEST(TimerThread, KillTimerFromAnotherThreadWaitsForItsRunningCallback) {
  CTimerThread timers;
  CCriticalSection shared;  // taken by the callback and held by the killer
  CManualResetEvent entered;
  std::atomic<int> calls{0};
  std::atomic<bool> serviceAnswered{false}, killReturned{false}, callbackDone{false};
  struct Blocker {
    CCriticalSection* shared;
    CManualResetEvent* entered;
    std::atomic<int>* calls;
    std::atomic<bool>* done;
    void Fire() {
      ++*calls;
      entered->Set();
      shared->Enter();  // blocks while the other thread holds it
      shared->Leave();
      Sleep(30);
      *done = true;
    }
  } blocker{&shared, &entered, &calls, &callbackDone};
  std::atomic<bool> holding{false};
  std::thread holder([&] {
    shared.Enter();
    holding = true;
    entered.Wait(INFINITE);
    // The callback waits for `shared`: the service must still answer a thread
    // that holds it (callbacks do not run inside the timer section).
    uint32_t other = timers.AddTimer(make_callback(&blocker, &Blocker::Fire), 100000, 0, 1);
    timers.PauseTimer(other);
    timers.KillTimer(other);
    serviceAnswered = true;
    shared.Leave();
  });
  ASSERT_TRUE(WaitFor(holding));
  uint32_t id = timers.AddTimer(make_callback(&blocker, &Blocker::Fire), 0, 10000, 0);
  if (!WaitFor(serviceAnswered)) {
    ADD_FAILURE() << "the timer service deadlocked with a callback";
    _exit(1);
  }
  holder.join();
  // The callback still runs (its Sleep); a kill from here returns only after it.
  std::thread killer([&] {
    timers.KillTimer(id);
    killReturned = true;
    EXPECT_TRUE(callbackDone.load());
  });
  ASSERT_TRUE(WaitFor(killReturned));
  killer.join();
  Sleep(100);
  EXPECT_EQ(calls.load(), 1);
}

TEST(TimerThread, ACallbackMayKillItsOwnTimerAndAddAnother) {
  win32::ManualClock clock(0);
  CallLog log;
  Recorder first(&log, 1), second(&log, 2);
  CTimerThread timers;
  win32::ManualClock::WaitForTimedWaiters(1);
  uint32_t id = timers.AddTimer(make_callback(&first, &Recorder::Fire), 10, 10, 0);
  first.m_then = [&] {
    timers.KillTimer(id);  // on the timer thread: no wait for itself
    timers.AddTimer(make_callback(&second, &Recorder::Fire), 20, 20, 2);
  };
  Advance(clock, 200);
  EXPECT_EQ(log.Of(1), (Times{50}));
  // Added during the pass at 50: looked at every millisecond from then on.
  EXPECT_EQ(log.Of(2), (Times{70, 90}));
}
