#include "platform/win32/waitable.h"

#include <algorithm>
#include <condition_variable>

#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"
#include "platform/win32/thread.h"

namespace win32 {

// One per thread; a blocked thread waits on its own condition variable.
struct Waiter {
  std::condition_variable cv;
  // Set when an object it waits on is signalled, cleared each time it looks
  // again; guarded by WaitLock().
  bool signalled = false;
};

namespace {

// A thread in a timed wait: its deadline on the current clock, the manual
// clock generation it has last seen, and its id.
struct TimedWait {
  Waiter* waiter;
  uint64_t deadline;
  uint64_t seenGeneration;
  DWORD thread;
};

struct WaitState {
  std::mutex lock;
  std::vector<TimedWait*> timed;
  std::vector<DWORD> blocked;  // threads in a wait without time-out or on a held critical section
  uint64_t generation = 0;  // bumped by every manual advance
  std::condition_variable changed;  // a timed waiter saw a generation, came or left
};

WaitState& State() {
  static WaitState* state = new WaitState;  // never destroyed: waits may run at exit
  return *state;
}

Waiter& ThisWaiter() {
  thread_local Waiter waiter;
  return waiter;
}

class SystemClock : public Clock {
 public:
  uint64_t NowNs() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
  }
};

// Never destroyed: threads may read the clock while the process exits.
Clock& SystemClockInstance() {
  static Clock* clock = new SystemClock;
  return *clock;
}

std::atomic<Clock*> g_clock{nullptr};  // null: the system clock
std::atomic<bool> g_wakeOnlyDue{false};

}  // namespace

std::mutex& WaitLock() { return State().lock; }

Clock& GetClock() {
  Clock* clock = g_clock.load();
  return clock ? *clock : SystemClockInstance();
}

void SetClock(Clock* clock) {
  if (clock == &SystemClockInstance()) clock = nullptr;
  WaitState& s = State();
  std::lock_guard<std::mutex> lock(s.lock);
  Clock* old = &GetClock();
  Clock* next = clock ? clock : &SystemClockInstance();
  if (old == next) return;
  uint64_t oldNow = old->NowNs();
  uint64_t newNow = next->NowNs();
  for (TimedWait* t : s.timed) {
    uint64_t left = t->deadline > oldNow ? t->deadline - oldNow : 0;
    t->deadline = newNow + left;
    t->waiter->cv.notify_one();
  }
  g_clock.store(clock);
}

void Waitable::SignalWaiters() {
  for (Waiter* w : m_waiters) {
    w->signalled = true;
    w->cv.notify_one();
  }
}

DWORD WaitOn(Waitable* object, DWORD milliseconds) {
  WaitState& s = State();
  std::unique_lock<std::mutex> lock(s.lock);
  if (object) {
    DWORD r = object->TryWait();
    if (r != WAIT_TIMEOUT || milliseconds == 0) return r;
  } else if (milliseconds == 0) {
    return WAIT_TIMEOUT;
  }
  Waiter& self = ThisWaiter();
  const bool timed = milliseconds != INFINITE;
  const DWORD thread = GetCurrentThreadId();
  TimedWait timedWait{&self, 0, 0, thread};
  if (timed) {
    timedWait.deadline = GetClock().NowNs() + uint64_t(milliseconds) * 1000000ull;
    timedWait.seenGeneration = s.generation;
    s.timed.push_back(&timedWait);
  } else {
    s.blocked.push_back(thread);
  }
  s.changed.notify_all();
  if (object) object->m_waiters.push_back(&self);

  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    self.signalled = false;
    if (object) {
      DWORD r = object->TryWait();
      if (r != WAIT_TIMEOUT) {
        result = r;
        break;
      }
    }
    Clock& clock = GetClock();
    uint64_t now = clock.NowNs();
    if (timed && now >= timedWait.deadline) break;
    if (timed && timedWait.seenGeneration != s.generation) {
      timedWait.seenGeneration = s.generation;
      s.changed.notify_all();
    }
    DWORD poll = object ? object->PollMs() : 0;
    if (timed && !clock.IsManual()) {
      uint64_t left = timedWait.deadline - now;
      if (poll) left = std::min<uint64_t>(left, uint64_t(poll) * 1000000ull);
      self.cv.wait_for(lock, std::chrono::nanoseconds(left));
    } else if (poll) {
      self.cv.wait_for(lock, std::chrono::milliseconds(poll));
    } else {
      self.cv.wait(lock);
    }
  }

  if (object) {
    auto& list = object->m_waiters;
    list.erase(std::find(list.begin(), list.end(), &self));
  }
  if (timed)
    s.timed.erase(std::find(s.timed.begin(), s.timed.end(), &timedWait));
  else
    s.blocked.erase(std::find(s.blocked.begin(), s.blocked.end(), thread));
  s.changed.notify_all();
  return result;
}

BlockedScope::BlockedScope() : m_thread(GetCurrentThreadId()) {
  WaitState& s = State();
  std::lock_guard<std::mutex> lock(s.lock);
  s.blocked.push_back(m_thread);
  s.changed.notify_all();
}

BlockedScope::~BlockedScope() {
  WaitState& s = State();
  std::lock_guard<std::mutex> lock(s.lock);
  s.blocked.erase(std::find(s.blocked.begin(), s.blocked.end(), m_thread));
  s.changed.notify_all();
}

void ManualClock::AdvanceNs(uint64_t ns) {
  WaitState& s = State();
  std::unique_lock<std::mutex> lock(s.lock);
  m_now.fetch_add(ns);
  if (&GetClock() != this) return;
  uint64_t generation = ++s.generation;
  // With only-due, a waiter whose deadline is still ahead and whose object
  // was not signalled since it last looked would only mark the generation
  // and block again: it is marked here instead of woken. A signalled one
  // still leaves its wait before the advance returns.
  const uint64_t now = m_now.load();
  const bool onlyDue = g_wakeOnlyDue.load();
  for (TimedWait* t : s.timed) {
    if (onlyDue && now < t->deadline && !t->waiter->signalled)
      t->seenGeneration = generation;
    else
      t->waiter->cv.notify_one();
  }
  // Every timed waiter either leaves (and is removed) or marks the generation
  // before blocking again.
  s.changed.wait(lock, [&] {
    for (TimedWait* t : s.timed)
      if (t->seenGeneration < generation) return false;
    return true;
  });
}

void ManualClock::SetWakeOnlyDue(bool onlyDue) { g_wakeOnlyDue.store(onlyDue); }

void ManualClock::WaitForTimedWaiters(size_t count) {
  WaitState& s = State();
  std::unique_lock<std::mutex> lock(s.lock);
  s.changed.wait(lock, [&] { return s.timed.size() >= count; });
}

bool ManualClock::WaitForTimedWaiters(size_t count, const std::atomic<bool>& stop) {
  static const std::atomic<DWORD> none{0};
  return WaitForTimedWaiters(count, none, stop);
}

bool ManualClock::WaitForTimedWaiters(size_t count, const std::atomic<DWORD>& required,
                                      const std::atomic<bool>& stop) {
  WaitState& s = State();
  std::unique_lock<std::mutex> lock(s.lock);
  auto met = [&] {
    const DWORD thread = required.load();
    if (thread == 0) return s.timed.size() >= count;
    for (TimedWait* t : s.timed)
      if (t->thread == thread) return s.timed.size() >= count;
    // Blocked without a time-out, the thread counts as one of the sleepers.
    const bool blocked = std::find(s.blocked.begin(), s.blocked.end(), thread) != s.blocked.end();
    return blocked && s.timed.size() + 1 >= count;
  };
  s.changed.wait(lock, [&] { return stop.load() || met(); });
  return met();
}

void ManualClock::WakeTimedWaitWatchers() {
  WaitState& s = State();
  // Under the lock: a watcher between its test of `stop` and its wait cannot
  // miss the call.
  std::lock_guard<std::mutex> lock(s.lock);
  s.changed.notify_all();
}

}  // namespace win32

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto object = win32::LookupHandleAs<win32::Waitable>(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return win32::WaitOn(object.get(), milliseconds);
}
