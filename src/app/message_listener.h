// Window messages are offered to a window's listeners in the order they were
// added; the first non-zero answer ends the message.
//
// Listeners run without the list's lock held, so a listener may add or remove
// listeners and call into other locked objects (the thread registry) while a
// message is dispatched. Each message walks the listeners present when it
// arrived; one removed meanwhile (by itself, by an earlier listener, or by
// another thread) is not asked any more, and every other one is asked once.
// Remove returns only when no other thread is still inside a call of the
// removed listener, so its owner may delete it right after; removing a
// listener from within its own call (on the dispatching thread) returns at
// once. A thread that removes a listener must therefore not hold anything
// that listener waits for.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/critical_section.h"
#include "platform/win32/window.h"

class IWindowMessageListener {
 public:
  // Non-zero: handled, and the answer of the message.
  virtual int32_t OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual ~IWindowMessageListener() = default;
};

class CMessageListenerList {
 public:
  CMessageListenerList() = default;
  CMessageListenerList(const CMessageListenerList&) = delete;
  CMessageListenerList& operator=(const CMessageListenerList&) = delete;

  virtual void Add(IWindowMessageListener* listener);
  // Removes every entry equal to the listener (see above for running calls).
  virtual void Remove(IWindowMessageListener* listener);
  // Removes every listener, waiting for calls running on other threads.
  virtual void Clear();
  // Asks each listener in order; when none answers, 0 without callDefault,
  // else the previous procedure (when there is one) or DefWindowProcA.
  virtual LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, WNDPROC previous,
                           bool callDefault);
  virtual ~CMessageListenerList() = default;

  size_t Count();

 private:
  struct Entry {
    IWindowMessageListener* listener;
    bool removed;  // under m_Lock; a dispatch holding the entry skips it
  };
  struct RunningCall {
    IWindowMessageListener* listener;
    uint32_t threadId;
  };
  // Under m_Lock: waits until no thread but this one runs a call for which
  // pred holds.
  template <class Pred>
  void WaitForCalls(Pred pred);

  std::vector<std::shared_ptr<Entry>> m_Listeners;
  std::vector<RunningCall> m_Running;
  CCriticalSection m_Lock;
  std::condition_variable_any m_CallEnded;
};
