// The input lock shared by the keyboard and the mouse: for a time in
// milliseconds or for a number of frames the device answers as if nothing
// were pressed. Tick runs once per frame, at the start of the device's Update.
#pragma once

#include <cstdint>

#include "foundation/stopwatch.h"

class CInputLock {
 public:
  // A lock of 0 ms or 0 frames unlocks. Both answer whether a lock was set.
  bool LockForTime(uint32_t ms) {
    if (ms == 0) {
      m_Kind = 0;
      return false;
    }
    m_Kind = 1;
    m_Amount = (int32_t)ms;
    m_Stopwatch.Start();
    return true;
  }
  bool LockForFrames(uint32_t frames) {
    if (frames == 0) {
      m_Kind = 0;
      return false;
    }
    m_Kind = 2;
    m_Amount = (int32_t)frames;
    return true;
  }
  // A time lock ends once its time has passed; a frame lock counts one frame
  // down and ends on the tick after its count reached 0.
  void Tick() {
    if (m_Kind == 1) {
      if (m_Stopwatch.GetTotal() >= (uint32_t)m_Amount) m_Kind = 0;
    } else if (m_Kind == 2) {
      uint32_t taken = (uint32_t)m_Amount;
      m_Amount = (int32_t)(taken - 1);
      if (taken == 0) m_Kind = 0;
    }
  }
  bool IsLocked() const { return m_Kind != 0; }

 private:
  int32_t m_Kind = 0;  // 0 none, 1 time, 2 frames
  int32_t m_Amount = 0;
  CStopwatch m_Stopwatch;
};
