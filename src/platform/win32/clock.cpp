#include "platform/win32/clock.h"

#include <sched.h>

#include "platform/win32/waitable.h"

namespace win32 {

ManualClock::ManualClock(uint64_t startMs) : m_now(startMs * 1000000ull) { SetClock(this); }

ManualClock::~ManualClock() {
  if (&GetClock() == this) SetClock(nullptr);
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
  count->QuadPart = LONGLONG(win32::GetClock().NowNs() / 100);
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 10000000;
  return TRUE;
}
