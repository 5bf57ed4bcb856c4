#include "app/frame_timer.h"

#include "platform/win32/clock.h"

CFrameTimer::CFrameTimer()
    : m_FPS(0), m_FrameBase(0), m_Period(0), m_Phase(0), m_Skip(0) {
  SetFPS(60);
}

void CFrameTimer::BeginFrame() { m_Stopwatch.Start(); }

void CFrameTimer::CheckFrameTime() {
  uint32_t elapsed = m_Stopwatch.GetTotal();
  if (elapsed >= 2 * (m_Period >> 16)) Resync();
}

void CFrameTimer::Resync() {
  if (m_FPS == 0) return;
  m_Stopwatch.Start();
  m_FrameBase = timeGetTime();
  // A rate outside 1..1000 would give a zero or meaningless period and a
  // loop that never waits.
  int32_t fps = (m_FPS < 1 || m_FPS > 1000) ? 60 : m_FPS;
  m_Period = 65536000u / (uint32_t)fps;
  m_Phase = 0;
  m_Skip = 0;
}

void CFrameTimer::SetFPS(int32_t fps) {
  if (fps == m_FPS) return;
  m_FPS = fps;
  Resync();
}

void CFrameTimer::WaitNextFrame() {
  uint32_t now = timeGetTime();
  m_Phase = m_Period + (m_Phase & 0xFFFF);
  uint32_t step = m_Phase >> 16;
  uint32_t elapsed = now - m_FrameBase;
  if (elapsed < step) {
    Sleep(step - elapsed);
    m_FrameBase += step;
    m_Skip = 0;
  } else {
    uint32_t late = elapsed - step;
    if (late > 250) late = 0;
    m_Skip = late >= 3 * step;
    m_FrameBase = now - late;
    Sleep(0);
  }
}
