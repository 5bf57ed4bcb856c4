// A named block of memory shared between processes; every access is guarded by
// the named mutex name + "MutexName".
#pragma once

#include <string>

#include "foundation/named_mutex.h"
#include "platform/win32/win_types.h"

class CSharedMemory {
 public:
  CSharedMemory() = default;
  virtual ~CSharedMemory();
  CSharedMemory(const CSharedMemory&) = delete;
  CSharedMemory& operator=(const CSharedMemory&) = delete;

  // Creates the mapping, or opens it when it exists.
  bool Create(const std::string& name, DWORD sizeLow, DWORD sizeHigh);
  // Takes the block's mutex (waiting without limit) and maps the whole block;
  // null without a mapping (then no mutex is taken) or when mapping fails.
  void* Map();
  // Unmaps and releases the mutex.
  void Unmap();
  void Close();

 private:
  std::string m_Name;
  HANDLE m_Mapping = nullptr;
  void* m_View = nullptr;
  CNamedMutexLock m_Lock;
};
