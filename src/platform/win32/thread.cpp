#include "platform/win32/thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <condition_variable>
#include <cstdio>

#include "platform/win32/last_error.h"
#include "platform/win32/waitable.h"

namespace win32 {
namespace {

constexpr size_t kMinStackSize = 8u << 20;

std::atomic<DWORD> g_nextThreadId{0x100};
std::atomic<bool> g_failCreation{false};

DWORD NewThreadId() { return g_nextThreadId.fetch_add(4); }

thread_local DWORD t_threadId = 0;

// A best-effort mapping of Win32 priorities onto nice values. Raising the
// priority needs privileges the game usually lacks; the failure is ignored.
int NiceFor(int priority) {
  if (priority <= THREAD_PRIORITY_IDLE) return 19;
  if (priority >= THREAD_PRIORITY_TIME_CRITICAL) return -15;
  return -5 * priority;
}

class Thread : public Waitable {
 public:
  const char* Kind() const override { return "thread"; }
  DWORD TryWait() override { return m_finished ? WAIT_OBJECT_0 : WAIT_TIMEOUT; }

  unsigned (*m_start)(void*) = nullptr;
  void* m_argument = nullptr;
  DWORD m_id = 0;
  // Guarded by WaitLock().
  pid_t m_tid = 0;  // system id, known once the thread runs
  DWORD m_suspendCount = 0;
  bool m_passedGate = false;
  bool m_finished = false;
  DWORD m_exitCode = STILL_ACTIVE;
  int m_priority = THREAD_PRIORITY_NORMAL;
  std::condition_variable m_gate;
};

// Holds the running thread's object; marks it ended when the thread's stack
// unwinds, whether the start routine returned or called _endthreadex.
struct RunningThread {
  std::shared_ptr<Thread> thread;
  unsigned exitCode = 0;
  ~RunningThread() {
    std::lock_guard<std::mutex> lock(WaitLock());
    thread->m_finished = true;
    thread->m_exitCode = exitCode;
    thread->SignalWaiters();
  }
};

thread_local RunningThread* t_running = nullptr;

void ApplyPriority(pid_t tid, int priority) {
  if (tid) setpriority(PRIO_PROCESS, id_t(tid), NiceFor(priority));
}

void* ThreadEntry(void* p) {
  RunningThread running;
  {
    // Take over the creator's reference.
    auto* owned = static_cast<std::shared_ptr<Thread>*>(p);
    running.thread = std::move(*owned);
    delete owned;
  }
  Thread& self = *running.thread;
  t_threadId = self.m_id;
  t_running = &running;
  {
    std::unique_lock<std::mutex> lock(WaitLock());
    self.m_tid = pid_t(syscall(SYS_gettid));
    if (self.m_priority != THREAD_PRIORITY_NORMAL) ApplyPriority(self.m_tid, self.m_priority);
    self.m_gate.wait(lock, [&] { return self.m_suspendCount == 0; });
    self.m_passedGate = true;
  }
  running.exitCode = self.m_start(self.m_argument);
  t_running = nullptr;
  return nullptr;
}

}  // namespace

void SetThreadCreationFailure(bool fail) { g_failCreation.store(fail); }

}  // namespace win32

using win32::Thread;

uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned (*start)(void*), void* argument,
                         unsigned flags, unsigned* threadId) {
  if (!start || win32::g_failCreation.load()) {
    errno = EAGAIN;
    return 0;
  }
  auto thread = std::make_shared<Thread>();
  thread->m_start = start;
  thread->m_argument = argument;
  thread->m_id = win32::NewThreadId();
  thread->m_suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
  // The id is known to the creator before the new thread can run.
  if (threadId) *threadId = thread->m_id;

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, std::max<size_t>(win32::kMinStackSize, stackSize));
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  HANDLE handle = win32::InsertHandle(thread);
  auto* reference = new std::shared_ptr<Thread>(thread);
  pthread_t pthread;
  int error = pthread_create(&pthread, &attr, win32::ThreadEntry, reference);
  pthread_attr_destroy(&attr);
  if (error != 0) {
    delete reference;
    win32::RemoveHandle(handle);
    if (threadId) *threadId = 0;
    errno = error;
    return 0;
  }
  return reinterpret_cast<uintptr_t>(handle);
}

void _endthreadex(unsigned exitCode) {
  if (win32::t_running) win32::t_running->exitCode = exitCode;
  pthread_exit(nullptr);
}

DWORD SuspendThread(HANDLE handle) {
  auto thread = win32::LookupHandleAs<Thread>(handle);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return DWORD(-1);
  }
  std::lock_guard<std::mutex> lock(win32::WaitLock());
  if (thread->m_passedGate || thread->m_finished) {
    // A running POSIX thread cannot be stopped from outside.
    fprintf(stderr, "SuspendThread: thread %u is running and cannot be suspended\n", thread->m_id);
    SetLastError(ERROR_NOT_SUPPORTED);
    return DWORD(-1);
  }
  return thread->m_suspendCount++;
}

DWORD ResumeThread(HANDLE handle) {
  auto thread = win32::LookupHandleAs<Thread>(handle);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return DWORD(-1);
  }
  std::lock_guard<std::mutex> lock(win32::WaitLock());
  DWORD previous = thread->m_suspendCount;
  if (previous > 0 && --thread->m_suspendCount == 0) thread->m_gate.notify_all();
  return previous;
}

DWORD GetCurrentThreadId() {
  if (win32::t_threadId == 0) win32::t_threadId = win32::NewThreadId();
  return win32::t_threadId;
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
  auto thread = win32::LookupHandleAs<Thread>(handle);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(win32::WaitLock());
  thread->m_priority = priority;
  if (!thread->m_finished) win32::ApplyPriority(thread->m_tid, priority);
  return TRUE;
}

int GetThreadPriority(HANDLE handle) {
  auto thread = win32::LookupHandleAs<Thread>(handle);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  std::lock_guard<std::mutex> lock(win32::WaitLock());
  return thread->m_priority;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  auto thread = win32::LookupHandleAs<Thread>(handle);
  if (!thread || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(win32::WaitLock());
  *exitCode = thread->m_exitCode;
  return TRUE;
}
