#include "foundation/critical_section.h"

#include "foundation/logger.h"

CCriticalSection::CCriticalSection() : m_EnterCount(0) { InitializeCriticalSection(&m_Section); }

CCriticalSection::~CCriticalSection() {
  if (m_EnterCount > 0) {
    LogPrintf("CCriticalSection::~CCriticalSection() Leave()されていないまま解放されようとしている。");
    if (win32::IsCriticalSectionOwned(&m_Section)) {
      for (int32_t n = m_EnterCount.load(); n > 0; --n) Leave();
    } else {
      // Another thread holds it: leaving on its behalf is impossible.
      LogPrintf("CCriticalSection::Leave() Enter()していないスレッドからLeave()が呼び出された。");
    }
  }
  DeleteCriticalSection(&m_Section);
}

void CCriticalSection::Enter() {
  EnterCriticalSection(&m_Section);
  ++m_EnterCount;
}

void CCriticalSection::Leave() {
  if (!win32::IsCriticalSectionOwned(&m_Section)) {
    if (m_EnterCount == 0)
      LogPrintf("CCriticalSection::Leave() Enter()されていないのにLeave()が呼び出された。");
    else
      LogPrintf("CCriticalSection::Leave() Enter()していないスレッドからLeave()が呼び出された。");
    return;
  }
  --m_EnterCount;
  LeaveCriticalSection(&m_Section);
}

CCriticalLock::CCriticalLock(ICriticalSection* section) : m_Section(section), m_LockCount(0) {
  if (!m_Section) LogPrintf("CCriticalLock::CCriticalLock() 無効なクリティカルセクションが渡された。");
  if (m_Section) m_Section->Enter();
  m_LockCount = 1;
}

void CCriticalLock::Enter() {
  if (m_Section) m_Section->Enter();
  ++m_LockCount;
}

void CCriticalLock::Leave() {
  if (m_LockCount == 0) {
    LogPrintf("CCriticalLock::Leave() Enter()されていないのにLeaveが呼び出された。");
    return;
  }
  --m_LockCount;
  if (m_Section) m_Section->Leave();
}

CCriticalLock::~CCriticalLock() {
  while (m_LockCount > 0) Leave();
}

CCriticalSection& GetSingletonLock() {
  static CCriticalSection section;
  return section;
}
