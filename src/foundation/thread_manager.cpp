#include "foundation/thread_manager.h"

#include <algorithm>

#include "foundation/singleton.h"
#include "foundation/thread.h"

CThreadManager::CThreadManager() : m_StopAllDone(0) {
  m_EventA.Reset();
  m_EventB.Reset();
}

CThreadManager* CThreadManager::GetInstance() { return CSingleton<CThreadManager>::GetInstance(); }

IThreadManager* GetThreadManager() { return CThreadManager::GetInstance(); }

void CThreadManager::OnThreadStart(CThread* thread) {
  CCriticalLock lock(&m_ListSection);
  m_Threads.push_back(thread);
  m_EventA.Set();
  m_EventB.Set();
}

void CThreadManager::OnThreadEnd(CThread* thread) {
  CCriticalLock lock(&m_ListSection);
  auto it = std::find(m_Threads.begin(), m_Threads.end(), thread);
  if (it != m_Threads.end()) m_Threads.erase(it);
  m_EventA.Set();
  m_EventB.Set();
}

size_t CThreadManager::GetCount() {
  CCriticalLock lock(&m_ListSection);
  return m_Threads.size();
}

bool CThreadManager::StopAll() {
  {
    CCriticalLock once(&m_StopAllSection);
    if (m_StopAllDone) return false;
    m_StopAllDone = 1;
  }
  CCriticalLock lock(&m_ListSection);
  for (;;) {
    if (m_Threads.empty()) return true;
    if (m_Threads.size() == 1 && m_Threads[0]->GetThreadId() == GetCurrentThreadId()) return true;
    for (CThread* thread : m_Threads) thread->RequestStop();
    lock.Leave();
    m_EventA.Wait(INFINITE);
    lock.Enter();
  }
}

void CThreadManager::WaitAll() {
  CCriticalLock lock(&m_ListSection);
  while (!m_Threads.empty()) {
    lock.Leave();
    m_EventB.Wait(INFINITE);
    lock.Enter();
  }
}
