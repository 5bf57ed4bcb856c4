#include "platform/win32/sync.h"

#include "platform/win32/last_error.h"
#include "platform/win32/thread.h"
#include "platform/win32/waitable.h"

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&section->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  section->OwningThread.store(0);
  section->RecursionCount = 0;
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_destroy(&section->mutex); }

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  if (pthread_mutex_trylock(&section->mutex) != 0) {
    // Held by another thread: waiting here is waiting on that thread.
    win32::BlockedScope blocked;
    pthread_mutex_lock(&section->mutex);
  }
  section->OwningThread.store(GetCurrentThreadId());
  ++section->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (pthread_mutex_trylock(&section->mutex) != 0) return FALSE;
  section->OwningThread.store(GetCurrentThreadId());
  ++section->RecursionCount;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (!win32::IsCriticalSectionOwned(section)) return;
  if (--section->RecursionCount == 0) section->OwningThread.store(0);
  pthread_mutex_unlock(&section->mutex);
}

namespace win32 {

bool IsCriticalSectionOwned(const CRITICAL_SECTION* section) {
  return section->OwningThread.load() == GetCurrentThreadId();
}

namespace {

class Event : public Waitable {
 public:
  Event(bool manualReset, bool signalled) : m_manualReset(manualReset), m_signalled(signalled) {}
  const char* Kind() const override { return "event"; }
  DWORD TryWait() override {
    if (!m_signalled) return WAIT_TIMEOUT;
    if (!m_manualReset) m_signalled = false;
    return WAIT_OBJECT_0;
  }
  void Set() {
    std::lock_guard<std::mutex> lock(WaitLock());
    m_signalled = true;
    SignalWaiters();
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(WaitLock());
    m_signalled = false;
  }

 private:
  const bool m_manualReset;
  bool m_signalled;  // guarded by WaitLock()
};

}  // namespace
}  // namespace win32

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
  return win32::InsertHandle(std::make_shared<win32::Event>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) {
  auto e = win32::LookupHandleAs<win32::Event>(event);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  e->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  auto e = win32::LookupHandleAs<win32::Event>(event);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  e->Reset();
  return TRUE;
}
