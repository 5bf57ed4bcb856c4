// The timer service: a high-priority thread that calls registered callbacks after
// a first delay and then at an interval, a given number of times or without end.
// Timers can be killed, paused (paused time does not count) and resumed.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/critical_section.h"
#include "foundation/function_callback.h"
#include "foundation/thread.h"

class ITimerService {
 public:
  // Takes ownership of the callback; 0 (and nothing added) for a null one.
  // count: calls after which the timer kills itself; 0 = without end.
  virtual uint32_t AddTimer(function_callback* callback, uint32_t firstDelayMs, uint32_t intervalMs,
                            int32_t count) = 0;
  virtual void KillTimer(uint32_t id) = 0;
  virtual void KillAllTimers() = 0;
  virtual void PauseTimer(uint32_t id) = 0;
  virtual void ResumeTimer(uint32_t id) = 0;
  virtual ~ITimerService() = default;
};

// Callbacks run on the timer thread, in the order the timers were added, outside
// the timer section, so a callback may take a lock whose holder calls this
// service, and may add, kill, pause or resume timers (its own too). A callback
// that blocks still holds up every timer.
//
// KillTimer (and KillAllTimers) from another thread returns only once a running
// callback of the killed timer has returned; after it, that callback is never
// called again, so an object may kill its timers and then die. Such a caller
// must not hold a lock that the running callback takes (it would wait forever).
class CTimerThread : public ITimerService, public CThread {
 public:
  // The thread is running when the constructor returns.
  CTimerThread();
  ~CTimerThread() override;

  uint32_t AddTimer(function_callback* callback, uint32_t firstDelayMs, uint32_t intervalMs,
                    int32_t count) override;
  void KillTimer(uint32_t id) override;
  void KillAllTimers() override;
  void PauseTimer(uint32_t id) override;
  void ResumeTimer(uint32_t id) override;

  // The value the next id is made from (ids start at 2 and wrap from
  // 0xFFFFFFFD to 1); tests set it to reach the wrap.
  void SetNextId(uint32_t nextId);

 protected:
  void ThreadProc() override;

 private:
  struct TimerRecord {
    bool active;
    uint32_t id;
    CCallbackPtr callback;
    uint32_t firstDelay;
    uint32_t interval;
    int32_t count;
    uint32_t last;
    int32_t fires;
    bool paused;
    uint32_t pauseStart;
  };
  // Removes every killed record but the running one. Called with the timer
  // section held, on the timer thread or once it has ended.
  void Sweep();
  // With the section held by the lock: on a thread other than the timer
  // thread, waits until the record is no longer running.
  void WaitWhileRunning(TimerRecord* record, CCriticalLock& lock);

  std::vector<TimerRecord*> m_Timers;
  uint32_t m_NextId = 1;
  // The record whose callback runs now (null between callbacks).
  TimerRecord* m_pRunning = nullptr;
  // Set each time a callback has returned; reset before the next one starts.
  CManualResetEvent m_CallbackDone;
  CCriticalSection m_TimerSection;
};
