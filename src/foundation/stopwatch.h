// Millisecond stopwatches. CStopwatch uses the multimedia clock when the process
// could raise the timer resolution, the tick counter otherwise.
#pragma once

#include <cstdint>

#include "platform/win32/clock.h"

class IStopwatch {
 public:
  virtual void Clear() = 0;
  virtual void Start() = 0;
  // The span since the last start or resume, added to the total; 0 when the
  // stopwatch is not running.
  virtual uint32_t Stop() = 0;
  virtual uint32_t Pause() = 0;
  virtual void Resume() = 0;
  // The total so far; the stopwatch keeps running.
  virtual uint32_t GetTotal() = 0;
  virtual void StartWithTotal(uint32_t total) = 0;
  virtual ~IStopwatch() = default;
};

// The stopwatch over one clock function.
template <DWORD (*Clock)()>
class CClockStopwatch : public IStopwatch {
 public:
  void Clear() override {
    m_Total = 0;
    m_Start = 0;
    m_Running = false;
  }
  void Start() override {
    m_Total = 0;
    m_Start = Clock();
    m_Running = true;
  }
  uint32_t Stop() override {
    if (!m_Running) return 0;
    uint32_t d = Clock() - m_Start;
    m_Total += d;
    m_Start = 0;
    m_Running = false;
    return d;
  }
  uint32_t Pause() override { return Stop(); }
  void Resume() override {
    m_Start = Clock();
    m_Running = true;
  }
  uint32_t GetTotal() override {
    if (m_Running) {
      Pause();
      Resume();
    }
    return m_Total;
  }
  void StartWithTotal(uint32_t total) override {
    m_Total = total;
    m_Start = Clock();
    m_Running = true;
  }

 private:
  uint32_t m_Total = 0;
  uint32_t m_Start = 0;
  bool m_Running = false;
};

class CMultimediaStopwatch : public CClockStopwatch<&timeGetTime> {
 public:
  CMultimediaStopwatch();
};

class CTickCountStopwatch : public CClockStopwatch<&GetTickCount> {};

// Raises the multimedia timer resolution once per process (when the minimum
// period is below 8 ms) and lowers it again at exit.
class CTimerPeriod {
 public:
  static CTimerPeriod* GetInstance();
  CTimerPeriod();
  virtual ~CTimerPeriod();
  bool IsRaised() const { return m_Raised; }
  const TIMECAPS& GetCaps() const { return m_Caps; }

 private:
  TIMECAPS m_Caps{};
  bool m_Raised = false;
};

class CStopwatch : public IStopwatch {
 public:
  CStopwatch();
  ~CStopwatch() override;
  CStopwatch(const CStopwatch&) = delete;
  CStopwatch& operator=(const CStopwatch&) = delete;

  void Clear() override { m_Impl->Clear(); }
  void Start() override { m_Impl->Start(); }
  uint32_t Stop() override { return m_Impl->Stop(); }
  uint32_t Pause() override { return m_Impl->Pause(); }
  void Resume() override { m_Impl->Resume(); }
  uint32_t GetTotal() override { return m_Impl->GetTotal(); }
  void StartWithTotal(uint32_t total) override { m_Impl->StartWithTotal(total); }
  // True when the multimedia clock is used.
  bool IsMultimedia() const { return m_Multimedia; }

 private:
  IStopwatch* m_Impl;
  bool m_Multimedia;
};
