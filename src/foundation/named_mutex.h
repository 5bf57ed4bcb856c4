// Named mutexes that work across processes, a lock that holds one, and the guard
// that tells whether this is the first running copy of the program file.
#pragma once

#include <string>

#include "platform/win32/win_types.h"

class CNamedMutex {
 public:
  CNamedMutex() = default;
  virtual ~CNamedMutex();
  CNamedMutex(const CNamedMutex&) = delete;
  CNamedMutex& operator=(const CNamedMutex&) = delete;

  // 0: no mutex; 1: created and owned; 2: it existed (not owned).
  virtual int Create(const std::string& name);
  virtual DWORD Wait(DWORD milliseconds);
  // Releases and closes.
  virtual void Close();

 private:
  HANDLE m_Handle = nullptr;
};

class CNamedMutexLock {
 public:
  CNamedMutexLock() = default;
  virtual ~CNamedMutexLock() = default;

  // Owns the named mutex, waiting without limit when another holder has it.
  virtual bool Lock(const std::string& name);
  virtual void Unlock();

 private:
  CNamedMutex m_Mutex;
};

class CSingleInstanceGuard {
 public:
  // Creates a mutex named after the program file's full path ("/" separators,
  // letters upper-cased), so copies started by any spelling of the path meet.
  CSingleInstanceGuard();
  virtual ~CSingleInstanceGuard();
  CSingleInstanceGuard(const CSingleInstanceGuard&) = delete;
  CSingleInstanceGuard& operator=(const CSingleInstanceGuard&) = delete;

  bool IsFirstInstance() const { return m_FirstInstance; }

 private:
  HANDLE m_Handle = nullptr;
  bool m_FirstInstance = true;
};
