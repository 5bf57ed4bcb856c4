// The process-wide locking vocabulary: a counted recursive critical section,
// the scoped lock taken by every shared object, and the lock under which
// singletons are created (see singleton.h). Misuse is logged and tolerated.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win32/sync.h"

class ICriticalSection {
 public:
  virtual void Enter() = 0;
  virtual void Leave() = 0;
  virtual ~ICriticalSection() = default;
};

class CCriticalSection : public ICriticalSection {
 public:
  CCriticalSection();
  // Leaves as often as still entered (logged) before the section goes away.
  ~CCriticalSection() override;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void Enter() override;
  // An unbalanced leave, or one from a thread that does not hold the section,
  // is logged and ignored.
  void Leave() override;

  // Enter calls not yet matched by Leave.
  int32_t GetEnterCount() const { return m_EnterCount; }

 private:
  std::atomic<int32_t> m_EnterCount;  // changed only while held; read by anyone
  CRITICAL_SECTION m_Section;
};

// A scoped lock: enters on construction and leaves whatever it still holds on
// destruction. Code that must block elsewhere calls Leave, waits, and Enter.
// Belongs to one thread.
class CCriticalLock {
 public:
  explicit CCriticalLock(ICriticalSection* section);
  virtual void Enter();
  virtual void Leave();
  virtual ~CCriticalLock();
  CCriticalLock(const CCriticalLock&) = delete;
  CCriticalLock& operator=(const CCriticalLock&) = delete;

  int32_t GetLockCount() const { return m_LockCount; }

 private:
  ICriticalSection* m_Section;
  int32_t m_LockCount;
};

// The section under which every singleton is created; built on first use and
// destroyed at exit after every singleton first requested after it.
CCriticalSection& GetSingletonLock();
