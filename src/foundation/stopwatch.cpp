#include "foundation/stopwatch.h"

#include "foundation/singleton.h"

CMultimediaStopwatch::CMultimediaStopwatch() { CTimerPeriod::GetInstance(); }

CTimerPeriod* CTimerPeriod::GetInstance() { return CSingleton<CTimerPeriod>::GetInstance(); }

CTimerPeriod::CTimerPeriod() {
  if (timeGetDevCaps(&m_Caps, sizeof m_Caps) == TIMERR_NOERROR && m_Caps.wPeriodMin < 8) {
    m_Raised = timeBeginPeriod(m_Caps.wPeriodMin) == TIMERR_NOERROR;
  }
}

CTimerPeriod::~CTimerPeriod() {
  if (m_Raised) timeEndPeriod(m_Caps.wPeriodMin);
}

CStopwatch::CStopwatch() {
  m_Multimedia = CTimerPeriod::GetInstance()->IsRaised();
  if (m_Multimedia) {
    m_Impl = new CMultimediaStopwatch;
  } else {
    m_Impl = new CTickCountStopwatch;
  }
}

CStopwatch::~CStopwatch() { delete m_Impl; }
