// The layer manager's scoped hold of its recursive lock.
#pragma once

#include "foundation/critical_section.h"

class CLockScope {
 public:
  explicit CLockScope(CCriticalSection& lock) : m_Lock(lock) { m_Lock.Enter(); }
  ~CLockScope() { m_Lock.Leave(); }
  CLockScope(const CLockScope&) = delete;
  CLockScope& operator=(const CLockScope&) = delete;

 private:
  CCriticalSection& m_Lock;
};
