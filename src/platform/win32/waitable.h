// Kernel objects that WaitForSingleObject accepts.
//
// Adding a new waitable kind: derive from win32::Waitable and
//  - implement TryWait(): called with WaitLock() held; when the object is
//    signalled for the calling thread, take the signal (an auto-reset event
//    clears itself, a mutex becomes owned) and answer WAIT_OBJECT_0 (or
//    WAIT_ABANDONED); otherwise answer WAIT_TIMEOUT and change nothing;
//  - whenever the object may have become signalled, call SignalWaiters() with
//    WaitLock() held, so the blocked waiters test it again;
//  - or, for state this process is not told about (a lock held by another
//    process), answer a poll period from PollMs(): waiters then also test
//    again every that many real milliseconds.
// The wait functions need no change for a new kind.
#pragma once

#include <mutex>
#include <vector>

#include "platform/win32/handle_table.h"

namespace win32 {

struct Waiter;

// Guards the state of every waitable object and the waiters' lists.
std::mutex& WaitLock();

class Waitable : public KernelObject {
 public:
  virtual DWORD TryWait() = 0;
  virtual DWORD PollMs() const { return 0; }

  // Wakes every thread blocked on this object. Call with WaitLock() held.
  void SignalWaiters();

 private:
  friend DWORD WaitOn(Waitable* object, DWORD milliseconds);
  std::vector<Waiter*> m_waiters;
};

// Marks the calling thread, for its lifetime, as blocked on something other
// than a kernel wait (a critical section another thread holds), so a manual
// clock's driver that follows this thread sees it waiting.
class BlockedScope {
 public:
  BlockedScope();
  ~BlockedScope();
  BlockedScope(const BlockedScope&) = delete;
  BlockedScope& operator=(const BlockedScope&) = delete;

 private:
  const DWORD m_thread;
};

// Waits for the object (null: for nothing, which is a sleep) up to
// `milliseconds` of the process clock (INFINITE: without limit). Answers
// TryWait's result or WAIT_TIMEOUT.
DWORD WaitOn(Waitable* object, DWORD milliseconds);

}  // namespace win32

// WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT, or WAIT_FAILED (with
// ERROR_INVALID_HANDLE) for a handle that names no waitable object.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
