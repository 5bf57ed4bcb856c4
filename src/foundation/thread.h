// The base of every worker thread: start (optionally with a callback instead
// of the overridden body), stop requests, waits, priority. Running threads are
// counted by the thread manager (thread_manager.h).
//
// A thread body loops while IsRunning() and sleeps with WaitStop(ms), which
// returns at once when a stop is requested. Suspend works only on a thread
// that has not passed its start gate yet (see platform/win32/thread.h);
// on a running thread it fails with -1.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/critical_section.h"
#include "foundation/event.h"
#include "foundation/function_callback.h"
#include "platform/win32/thread.h"

class IThread {
 public:
  virtual void ThreadProc() = 0;
  virtual bool Start(int32_t priority) = 0;
  virtual void Stop() = 0;
  virtual void RequestStop() = 0;
  virtual int32_t Suspend() = 0;
  virtual int32_t Resume() = 0;
  virtual bool IsRunning() = 0;
  virtual int32_t GetPriority() = 0;
  virtual bool SetPriority(int32_t priority) = 0;
  virtual uint32_t GetThreadId() = 0;
  virtual void WaitStop(DWORD ms) = 0;
  virtual ~IThread() = default;
};

class CThread : public IThread {
 public:
  CThread();
  // Does not stop the thread: a derived class that runs one calls Stop in
  // its own destructor.
  ~CThread() override;
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  void ThreadProc() override {}
  // Starts a new run (after stopping a previous one) and returns once the
  // thread has entered its body. priority 0 starts without a priority call.
  bool Start(int32_t priority) override;
  // Requests the stop and, unless called on the thread itself, waits until
  // the thread has ended.
  void Stop() override;
  // Running flag off, stop event set, OnStopRequested(). Does not wait.
  void RequestStop() override;
  int32_t Suspend() override;
  int32_t Resume() override;
  bool IsRunning() override { return m_Running.load(); }
  int32_t GetPriority() override;
  bool SetPriority(int32_t priority) override;
  // -1 when no thread is held, 0 after a failed start.
  uint32_t GetThreadId() override { return m_ThreadId.load(); }
  // On the thread itself: waits up to ms on the stop event; elsewhere, or
  // with 0, returns at once.
  void WaitStop(DWORD ms) override;

  virtual void OnStopRequested() {}
  // Replaces the held callback (deleting the old one) and starts; the thread
  // then runs the callback instead of ThreadProc.
  virtual bool StartWithCallback(function_callback* callback, int32_t priority);
  virtual void SetCallback(function_callback* callback);

 private:
  static unsigned EntryRoutine(void* self);

  HANDLE m_ThreadHandle;
  std::atomic<uint32_t> m_ThreadId;
  std::atomic<bool> m_Running;
  CEvent m_StartedEvent;
  CManualResetEvent m_StopEvent;
  CCallbackBox* m_Callback;
  CCriticalSection m_Section;
};
