// COM initialisation counted per thread: CoInitialize runs once per thread however
// many COM users the thread has, CoUninitialize when the last of them is gone.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/critical_section.h"

class IPerThreadCounter {
 public:
  virtual void RemoveCurrent() = 0;
  virtual void Clear() = 0;
  virtual void SetDetached(int32_t flag) = 0;
  virtual ~IPerThreadCounter() = default;
};

// One int32 per thread, keyed by thread id.
class CPerThreadCounter : public IPerThreadCounter {
 public:
  CPerThreadCounter();
  ~CPerThreadCounter() override;
  CPerThreadCounter(const CPerThreadCounter&) = delete;
  CPerThreadCounter& operator=(const CPerThreadCounter&) = delete;

  // The calling thread's value, or null without an entry.
  int32_t* GetCurrent();
  void SetCurrent(int32_t value);
  void RemoveCurrent() override;
  void Clear() override;
  void SetDetached(int32_t flag) override;

 private:
  struct Entry {
    uint32_t threadId;
    int32_t* value;
  };
  std::vector<Entry> m_Entries;
  int32_t m_Detached = 0;
  CCriticalSection m_Section;
};

// The live counters. Once the application environment is built, its start-up
// runs OnStartup, which detaches every counter present then, so that their
// destructors at exit leave the registry alone.
class CPerThreadCounterRegistry {
 public:
  static CPerThreadCounterRegistry* GetInstance();
  CPerThreadCounterRegistry() = default;
  virtual ~CPerThreadCounterRegistry() = default;

  void Add(IPerThreadCounter* counter);
  void Remove(IPerThreadCounter* counter);
  void OnStartup();

 private:
  std::vector<IPerThreadCounter*> m_Counters;
  CCriticalSection m_Section;
};

// False when CoInitialize fails (the thread then has no entry).
bool CoInitializeThread();
// Does nothing in a thread without an entry.
void CoUninitializeThread();
// The calling thread's count (0 without an entry).
int32_t GetCoInitializeCount();
