#include "foundation/thread.h"

#include "foundation/thread_manager.h"
#include "platform/win32/waitable.h"

CThread::CThread()
    : m_ThreadHandle(nullptr),
      m_ThreadId(uint32_t(-1)),
      m_Running(false),
      m_Callback(new CCallbackBox) {}

CThread::~CThread() {
  m_Callback->Release();
  // A thread that ended by itself still has its handle.
  if (m_ThreadHandle) CloseHandle(m_ThreadHandle);
}

bool CThread::Start(int32_t priority) {
  CCriticalLock lock(&m_Section);
  Stop();
  m_StartedEvent.Reset();
  m_StopEvent.Reset();
  m_Running = true;
  unsigned id = 0;
  uintptr_t handle;
  if (priority == THREAD_PRIORITY_NORMAL) {
    handle = _beginthreadex(nullptr, 0, &CThread::EntryRoutine, this, 0, &id);
    m_ThreadHandle = reinterpret_cast<HANDLE>(handle);
  } else {
    handle = _beginthreadex(nullptr, 0, &CThread::EntryRoutine, this, CREATE_SUSPENDED, &id);
    m_ThreadHandle = reinterpret_cast<HANDLE>(handle);
    if (handle) {
      SetPriority(priority);
      Resume();
    }
  }
  if (!handle) {
    m_ThreadId = 0;
    // Nothing runs: the flag must not claim otherwise.
    m_Running = false;
    return false;
  }
  m_ThreadId = id;
  m_StartedEvent.Wait(INFINITE);
  return true;
}

unsigned CThread::EntryRoutine(void* p) {
  CThread* self = static_cast<CThread*>(p);
  // The same id Start stores, known here before the body can ask for it.
  self->m_ThreadId = GetCurrentThreadId();
  GetThreadManager()->OnThreadStart(self);
  self->m_StartedEvent.Set();
  if (!self->m_Callback->Invoke()) self->ThreadProc();
  self->RequestStop();
  GetThreadManager()->OnThreadEnd(self);
  _endthreadex(0);
}

void CThread::Stop() {
  CCriticalLock lock(&m_Section);
  RequestStop();
  if (!m_ThreadHandle) return;
  if (GetCurrentThreadId() == m_ThreadId.load()) return;
  HANDLE handle = m_ThreadHandle;
  m_ThreadHandle = nullptr;
  m_ThreadId = uint32_t(-1);
  lock.Leave();
  WaitForSingleObject(handle, INFINITE);
  lock.Enter();
  CloseHandle(handle);
}

void CThread::RequestStop() {
  m_Running = false;
  m_StopEvent.Set();
  OnStopRequested();
}

int32_t CThread::Suspend() {
  CCriticalLock lock(&m_Section);
  if (!m_ThreadHandle) return 0;
  return int32_t(SuspendThread(m_ThreadHandle));
}

int32_t CThread::Resume() {
  CCriticalLock lock(&m_Section);
  if (!m_ThreadHandle) return 0;
  return int32_t(ResumeThread(m_ThreadHandle));
}

int32_t CThread::GetPriority() {
  CCriticalLock lock(&m_Section);
  if (!m_ThreadHandle) return 0;
  return GetThreadPriority(m_ThreadHandle);
}

bool CThread::SetPriority(int32_t priority) {
  CCriticalLock lock(&m_Section);
  if (!m_ThreadHandle) return false;
  return SetThreadPriority(m_ThreadHandle, priority) != FALSE;
}

void CThread::WaitStop(DWORD ms) {
  if (ms == 0 || GetCurrentThreadId() != m_ThreadId.load()) return;
  m_StopEvent.Wait(ms);
}

bool CThread::StartWithCallback(function_callback* callback, int32_t priority) {
  CCriticalLock lock(&m_Section);
  m_Callback->Reset(callback);
  return Start(priority);
}

void CThread::SetCallback(function_callback* callback) {
  CCriticalLock lock(&m_Section);
  m_Callback->Reset(callback);
}
