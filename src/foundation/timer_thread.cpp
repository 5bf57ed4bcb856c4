#include "foundation/timer_thread.h"

#include "platform/win32/clock.h"

CTimerThread::CTimerThread() {
  Start(0);
  SetPriority(THREAD_PRIORITY_HIGHEST);
}

CTimerThread::~CTimerThread() {
  KillAllTimers();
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

void CTimerThread::WaitWhileRunning(TimerRecord* record, CCriticalLock& lock) {
  if (GetCurrentThreadId() == GetThreadId()) return;  // a callback killing a timer
  while (m_pRunning == record) {
    lock.Leave();
    m_CallbackDone.Wait(INFINITE);
    lock.Enter();
  }
}

void CTimerThread::KillTimer(uint32_t id) {
  CCriticalLock lock(&m_TimerSection);
  for (TimerRecord* r : m_Timers) {
    if (r->id == id && r->active) {
      r->active = false;
      WaitWhileRunning(r, lock);
      return;
    }
  }
}

void CTimerThread::KillAllTimers() {
  CCriticalLock lock(&m_TimerSection);
  for (TimerRecord* r : m_Timers) r->active = false;
  if (m_pRunning) WaitWhileRunning(m_pRunning, lock);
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
    if (r->active || r == m_pRunning) {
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
        // The record stays listed while its callback runs (Sweep keeps it),
        // and a killer on another thread waits for m_CallbackDone.
        m_pRunning = r;
        m_CallbackDone.Reset();
        CCallbackPtr callback = r->callback;
        lock.Leave();
        callback.Invoke();
        lock.Enter();
        m_pRunning = nullptr;
        m_CallbackDone.Set();
        if (!r->active) continue;  // killed by its callback or another thread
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
