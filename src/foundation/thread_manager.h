// The process-wide count of running CThreads. The program entry ends by
// waiting until none runs (WaitAll); StopAll asks every one to stop.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/critical_section.h"
#include "foundation/event.h"

class CThread;
template <class T>
class CSingleton;

class IThreadManager {
 public:
  virtual bool StopAll() = 0;
  virtual void WaitAll() = 0;
  virtual void OnThreadStart(CThread* thread) = 0;
  virtual void OnThreadEnd(CThread* thread) = 0;
  virtual ~IThreadManager() = default;
};

class CThreadManager : public IThreadManager {
 public:
  static CThreadManager* GetInstance();

  // First call only (later ones answer false at once): requests a stop of
  // every listed thread and waits until none is left but the calling one.
  bool StopAll() override;
  // Returns when no CThread is running.
  void WaitAll() override;
  void OnThreadStart(CThread* thread) override;
  void OnThreadEnd(CThread* thread) override;

  // Number of running threads.
  size_t GetCount();

 private:
  template <class T>
  friend class CSingleton;
  CThreadManager();

  std::vector<CThread*> m_Threads;  // in start order
  CEvent m_EventA;  // set on every list change; StopAll waits on it
  CEvent m_EventB;  // the same; WaitAll waits on it
  CCriticalSection m_ListSection;
  uint8_t m_StopAllDone;
  CCriticalSection m_StopAllSection;
};

IThreadManager* GetThreadManager();
