// Paces the main loop at a fixed number of frames per second on the
// multimedia clock. The period is kept in 16.16 fixed-point milliseconds so
// rates that do not divide 1000 keep their average.
#pragma once

#include <cstdint>

#include "foundation/stopwatch.h"

class IFrameTimer {
 public:
  virtual void BeginFrame() = 0;
  virtual void CheckFrameTime() = 0;
  virtual void WaitNextFrame() = 0;
  virtual bool IsSkipFrame() = 0;
  virtual void Resync() = 0;
  virtual void SetFPS(int32_t fps) = 0;
  virtual int32_t GetFPS() = 0;
  virtual ~IFrameTimer() = default;
};

class CFrameTimer : public IFrameTimer {
 public:
  CFrameTimer();
  void BeginFrame() override;
  void CheckFrameTime() override;
  void WaitNextFrame() override;
  bool IsSkipFrame() override { return m_Skip != 0; }
  void Resync() override;
  // A rate below 1 or above 1000 per second paces at 60 (0 keeps the pace
  // and reports 0).
  void SetFPS(int32_t fps) override;
  int32_t GetFPS() override { return m_FPS; }

  uint32_t GetPeriod() const { return m_Period; }

 private:
  int32_t m_FPS;
  uint32_t m_FrameBase;
  uint32_t m_Period;
  uint32_t m_Phase;
  uint8_t m_Skip;
  CStopwatch m_Stopwatch;  // time since BeginFrame
};
