#include "foundation/timer_thread.h"

#include "platform/win32/clock.h"

CTimerThread::CTimerThread() {
  Start(0);
  SetPriority(THREAD_PRIORITY_HIGHEST);
}

CTimerThread::~CTimerThread() {
  KillAllTimers();
  {
    CCriticalLock lock(&m_TimerSection);
    Sweep();
  }
  Stop();
  CCriticalLock lock(&m_TimerSection);
  for (TimerRecord* r : m_Timers) delete r;
  m_Timers.clear();
}

uint32_t CTimerThread::AddTimer(function_callback* callback, uint32_t firstDelayMs, uint32_t intervalMs,
                                int32_t count) {
  CCriticalLock lock(&m_TimerSection);
  if (!callback) return 0;
  uint32_t id = m_NextId + 1;
  if (id >= 0xFFFFFFFEu) id = 1;
  m_NextId = id;
  m_Timers.push_back(new TimerRecord{true, id, CCallbackPtr(callback), firstDelayMs, intervalMs, count,
                                     timeGetTime(), 0, false, 0});
  return id;
}

void CTimerThread::KillTimer(uint32_t id) {
  CCriticalLock lock(&m_TimerSection);
  for (TimerRecord* r : m_Timers) {
    if (r->id == id) {
      r->active = false;
      return;
    }
  }
}

void CTimerThread::KillAllTimers() {
  CCriticalLock lock(&m_TimerSection);
  for (TimerRecord* r : m_Timers) r->active = false;
}

void CTimerThread::PauseTimer(uint32_t id) {
  CCriticalLock lock(&m_TimerSection);
  for (TimerRecord* r : m_Timers) {
    if (r->id == id && !r->paused) {
      r->paused = true;
      r->pauseStart = timeGetTime();
      return;
    }
  }
}

void CTimerThread::ResumeTimer(uint32_t id) {
  CCriticalLock lock(&m_TimerSection);
  for (TimerRecord* r : m_Timers) {
    if (r->id == id && r->paused) {
      r->paused = false;
      r->last += timeGetTime() - r->pauseStart;
    }
  }
}

void CTimerThread::SetNextId(uint32_t nextId) {
  CCriticalLock lock(&m_TimerSection);
  m_NextId = nextId;
}

void CTimerThread::Sweep() {
  size_t kept = 0;
  for (TimerRecord* r : m_Timers) {
    if (r->active) {
      m_Timers[kept++] = r;
    } else {
      delete r;  // releases the callback holder
    }
  }
  m_Timers.resize(kept);
}

void CTimerThread::ThreadProc() {
  while (IsRunning()) {
    DWORD wait = 50;
    {
      CCriticalLock lock(&m_TimerSection);
      Sweep();
      // By index: a callback may append timers while the pass runs.
      for (size_t i = 0; i < m_Timers.size(); ++i) {
        TimerRecord* r = m_Timers[i];
        // A timer killed earlier in this pass (by a callback) is not called.
        if (!r->active || r->paused) continue;
        uint32_t now = timeGetTime();
        uint32_t elapsed = now - r->last;  // unsigned: the clock's wrap is harmless
        uint32_t due = r->fires == 0 ? r->firstDelay : r->interval;
        if (elapsed < due) {
          if (due - elapsed <= wait) wait = 1;
          continue;
        }
        r->last = now;
        r->callback.Invoke();
        ++r->fires;
        if (r->count != 0 && r->fires == r->count) {
          KillTimer(r->id);
          continue;
        }
        wait = 1;
      }
      Sweep();
    }
    WaitStop(wait);
  }
}
