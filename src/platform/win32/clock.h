// The process clock behind timeGetTime, GetTickCount, Sleep, the performance
// counter and every kernel wait with a time-out.
//
// By default it is CLOCK_MONOTONIC. A test installs a ManualClock: time then
// stands still until the test advances it, and every timed wait (Sleep(ms),
// WaitForSingleObject(h, ms)) wakes when the manual time passes its deadline,
// so schedules built on these calls run deterministically.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/win32/win_types.h"

namespace win32 {

class Clock {
 public:
  virtual ~Clock() = default;
  // Nanoseconds from a fixed origin; never goes back.
  virtual uint64_t NowNs() = 0;
  // A manual clock only moves when told to; timed waits then block until it
  // is advanced instead of using a real time-out.
  virtual bool IsManual() const { return false; }
};

// The clock in use (the monotonic system clock unless one was installed).
Clock& GetClock();
// Installs a clock; null restores the system clock. Timed waits in progress
// keep the time they still had to wait, measured on the new clock.
void SetClock(Clock* clock);

// A clock that moves only by AdvanceMs/AdvanceNs. It installs itself on
// construction and restores the system clock when destroyed.
class ManualClock : public Clock {
 public:
  explicit ManualClock(uint64_t startMs = 0);
  ~ManualClock() override;
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  uint64_t NowNs() override { return m_now.load(); }
  bool IsManual() const override { return true; }

  // Moves time forward. Returns after every thread in a timed wait has seen
  // the new time: those whose deadline passed have left their wait, the
  // others are waiting again.
  void AdvanceMs(uint64_t ms) { AdvanceNs(ms * 1000000ull); }
  void AdvanceNs(uint64_t ns);

  // Blocks (in real time) until at least `count` threads are in a timed wait
  // (Sleep or a wait with a time-out) on whatever clock is installed, so a
  // test can advance the clock after a worker has gone to sleep.
  static void WaitForTimedWaiters(size_t count);
  // The same, but also returns (false) once `stop` is set and
  // WakeTimedWaitWatchers is called after setting it; true when the count
  // was reached.
  static bool WaitForTimedWaiters(size_t count, const std::atomic<bool>& stop);
  // The same, and unless `required` holds 0 the thread of that id must be one
  // of the sleepers: in a timed wait, or blocked without a time-out (a wait
  // on an object, a critical section another thread holds), where it counts
  // as one of `count`. A thread waiting anywhere else (a lock of its own, a
  // condition variable) counts as working. `required` is read each time the
  // waits change or WakeTimedWaitWatchers is called.
  static bool WaitForTimedWaiters(size_t count, const std::atomic<DWORD>& required, const std::atomic<bool>& stop);
  static void WakeTimedWaitWatchers();

  // By default an advance runs every thread in a timed wait once before it
  // returns (the sound tests' threads, between steps, rely on that pace).
  // With only-due set, an advance runs just the threads whose deadline it
  // reaches or whose object was signalled, and marks the others as having
  // seen the time: a benchmark moving the clock a millisecond at a time then
  // does not run every sleeping thread each step.
  static void SetWakeOnlyDue(bool onlyDue);

 private:
  std::atomic<uint64_t> m_now;
};

// Drives a manual clock from a thread of its own: each time at least
// `waiters` threads are in a timed wait it advances the clock by stepMs()
// (asked before each step), then pauses `pauseUs` real microseconds. Stop
// (and the destructor) ends it at once, however many threads wait: no
// sleeper is needed to release it, and no advance happens after Stop
// returns. Starts in the constructor; Stop may be called from any thread but
// the driver's, more than once.
//
// RequireThread names a thread that must be one of the sleepers (see
// WaitForTimedWaiters): a game loop, so that a thread sleeping beside the
// timer thread (a sound's refill thread in its long wait) does not move time
// on while the loop works, nor while it is busy elsewhere (a play script's
// turn). Time then stands still for as long as that thread neither sleeps nor
// blocks on another thread; while it waits on one, that one's sleeps move it.
class ManualClockDriver {
 public:
  ManualClockDriver(ManualClock& clock, size_t waiters, std::function<uint64_t()> stepMs, unsigned pauseUs);
  ~ManualClockDriver();
  ManualClockDriver(const ManualClockDriver&) = delete;
  ManualClockDriver& operator=(const ManualClockDriver&) = delete;

  void Stop();
  // From now on each step needs the thread of that id (0: none) among the
  // sleepers. Any thread may call it.
  void RequireThread(DWORD thread);
  // Advances made so far.
  uint64_t Steps() const { return m_steps.load(); }

 private:
  struct Thread;
  void Run();

  ManualClock& m_clock;
  const size_t m_waiters;
  const std::function<uint64_t()> m_stepMs;
  const unsigned m_pauseUs;
  std::atomic<bool> m_stop{false};
  std::atomic<DWORD> m_required{0};
  std::atomic<uint64_t> m_steps{0};
  Thread* m_thread;
};

}  // namespace win32

// Multimedia timer results and capabilities.
typedef UINT MMRESULT;
#define TIMERR_NOERROR 0u
#define TIMERR_NOCANDO 97u

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};
typedef TIMECAPS* LPTIMECAPS;

// Milliseconds of the process clock; wraps at 2^32.
DWORD timeGetTime();
DWORD GetTickCount();
// Sleeps on the process clock; 0 only yields the processor.
void Sleep(DWORD milliseconds);
// Minimum period 1 ms.
MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
// A 10 MHz counter on the process clock.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
