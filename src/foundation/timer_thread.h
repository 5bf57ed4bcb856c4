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

// Callbacks run on the timer thread, in the order the timers were added, inside
// the timer section: a callback may add, kill, pause or resume timers (its own
// too), but one that blocks holds up every timer.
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
  // Removes every killed record. Called with the timer section held.
  void Sweep();

  std::vector<TimerRecord*> m_Timers;
  uint32_t m_NextId = 1;
  CCriticalSection m_TimerSection;
};
