/*
 * Serves the Windows time calls from the installed process clock and steps a manual clock from a
 * driver thread. Readings all come from GetClock().NowNs(), scaled to milliseconds or 100 ns
 * counts. The driver loops through wait, advance and pause; Stop and RequireThread store an
 * atomic, then wake its wait to read it again.
 */
#include "platform/win32/clock.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <thread>

#include "platform/win32/waitable.h"

namespace win32 {

ManualClock::ManualClock(uint64_t startMs) : m_now(startMs * 1000000ull) { SetClock(this); }

ManualClock::~ManualClock() {
  // A clock installed since then stays in place.
  if (&GetClock() == this) SetClock(nullptr);
}

struct ManualClockDriver::Thread {
  std::thread thread;
};

ManualClockDriver::ManualClockDriver(ManualClock& clock, size_t waiters, std::function<uint64_t()> stepMs,
                                     unsigned pauseUs)
    : m_clock(clock), m_waiters(waiters), m_stepMs(std::move(stepMs)), m_pauseUs(pauseUs), m_thread(new Thread) {
  // Starts in the body, once the members Run reads are initialised.
  m_thread->thread = std::thread([this] {
    pthread_setname_np(pthread_self(), "clock driver");  // told apart from the program's own threads
    Run();
  });
}

ManualClockDriver::~ManualClockDriver() {
  Stop();
  delete m_thread;
}

void ManualClockDriver::Stop() {
  // Set before the wake: a watcher woken first could find it false and sleep on.
  m_stop = true;
  ManualClock::WakeTimedWaitWatchers();
  if (m_thread->thread.joinable()) m_thread->thread.join();
}

void ManualClockDriver::RequireThread(DWORD thread) {
  m_required = thread;
  ManualClock::WakeTimedWaitWatchers();
}

void ManualClockDriver::Run() {
  while (!m_stop.load()) {
    // m_stop is read again because the count may be reached just as Stop is called.
    if (!ManualClock::WaitForTimedWaiters(m_waiters, m_required, m_stop) || m_stop.load()) break;
    m_clock.AdvanceMs(m_stepMs());
    ++m_steps;
    if (m_pauseUs) usleep(m_pauseUs);
  }
}

}  // namespace win32

DWORD timeGetTime() { return DWORD(win32::GetClock().NowNs() / 1000000ull); }

DWORD GetTickCount() { return timeGetTime(); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  win32::WaitOn(nullptr, milliseconds);
}

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size) {
  // A smaller buffer is refused, as both fields are written.
  if (!caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  caps->wPeriodMin = 1;
  caps->wPeriodMax = 1000000;
  return TIMERR_NOERROR;
}

// The clock's resolution does not depend on a requested period.
MMRESULT timeBeginPeriod(UINT period) { return period ? TIMERR_NOERROR : TIMERR_NOCANDO; }
MMRESULT timeEndPeriod(UINT period) { return period ? TIMERR_NOERROR : TIMERR_NOCANDO; }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  // Must match the frequency below: 1 ms is 1000000 ns / 100 = 10000 counts.
  count->QuadPart = LONGLONG(win32::GetClock().NowNs() / 100);
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 10000000;
  return TRUE;
}
