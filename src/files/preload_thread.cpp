#include "files/preload_thread.h"

#include "foundation/singleton.h"
#include "foundation/thread_registry.h"
#include "platform/win32/thread.h"
#include "platform/win32/waitable.h"

CPreloadThread::CPreloadThread() : m_OwnerThreadId(GetCurrentThreadId()) {
  Start(THREAD_PRIORITY_LOWEST);
}

CPreloadThread::~CPreloadThread() {
  {
    CCriticalLock lock(&m_Lock);
    RequestStop();
    m_RequestEvent.Set();
  }
  ClearAll();
  Stop();
}

bool CPreloadThread::Request(const std::string& name) {
  if (name.empty()) return false;
  CCriticalLock lock(&m_Lock);
  for (const auto& r : m_Requests) {
    if (r->name == name) return true;
  }
  auto r = std::make_unique<CPreloadRequest>();
  r->name = name;
  m_Requests.push_back(std::move(r));
  m_RequestEvent.Set();
  return true;
}

void CPreloadThread::DiscardUnused() {
  CCriticalLock lock(&m_Lock);
  for (auto it = m_Requests.begin(); it != m_Requests.end();) {
    if ((*it)->unused) {
      (*it)->file.Close();
      it = m_Requests.erase(it);
    } else {
      ++it;
    }
  }
}

void CPreloadThread::Release(IFile* file) {
  CCriticalLock lock(&m_Lock);
  for (auto it = m_Requests.begin(); it != m_Requests.end(); ++it) {
    if (&(*it)->file != file) continue;
    if (--(*it)->useCount < 1) {
      (*it)->file.Close();
      m_Requests.erase(it);
    }
    return;
  }
}

void CPreloadThread::ClearAll() {
  CCriticalLock lock(&m_Lock);
  for (auto& r : m_Requests) r->file.Close();
  m_Requests.clear();
}

int32_t CPreloadThread::GetRequestCount() {
  CCriticalLock lock(&m_Lock);
  return static_cast<int32_t>(m_Requests.size());
}

int32_t CPreloadThread::GetUnopenedCount() {
  CCriticalLock lock(&m_Lock);
  int32_t n = 0;
  for (const auto& r : m_Requests) n += r->opened ? 0 : 1;
  return n;
}

bool CPreloadThread::HasRequest(const std::string& name) {
  CCriticalLock lock(&m_Lock);
  for (const auto& r : m_Requests) {
    if (r->name == name) return true;
  }
  return false;
}

void CPreloadThread::OnStopRequested() {
  m_RequestEvent.Set();
}

void CPreloadThread::ThreadProc() {
  AttachWorkerThread(m_OwnerThreadId);
  while (IsRunning()) {
    bool pending = false;
    {
      // One open per pass, so a caller waits for at most one open.
      CCriticalLock lock(&m_Lock);
      bool openedOne = false;
      for (auto& r : m_Requests) {
        if (r->opened) continue;
        if (!openedOne) {
          r->file.Open(r->name.c_str());
          r->opened = true;
          openedOne = true;
        } else {
          pending = true;
          break;
        }
      }
      if (IsRunning() && !pending) m_RequestEvent.Reset();
    }
    // Requests that arrived while the thread was busy are worked off without
    // waiting for another signal.
    if (pending) continue;
    m_RequestEvent.Wait(INFINITE);
    WaitStop(5);
  }
}

CPreloadThread* GetPreloadThread() {
  return CSingleton<CPreloadThread>::GetInstance();
}

void PreloadFile(const std::string& path) {
  if (path.empty()) return;
  GetPreloadThread()->Request(path);
}
