// Window messages are offered to a window's listeners in the order they were
// added; the first non-zero answer ends the message.
#pragma once

#include <cstdint>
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
  virtual void Add(IWindowMessageListener* listener);
  // Removes every entry equal to the listener.
  virtual void Remove(IWindowMessageListener* listener);
  virtual void Clear();
  // Asks each listener in order; when none answers, 0 without callDefault,
  // else the previous procedure (when there is one) or DefWindowProcA.
  virtual LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, WNDPROC previous,
                           bool callDefault);
  virtual ~CMessageListenerList() = default;

  size_t Count();

 private:
  std::vector<IWindowMessageListener*> m_Listeners;
  CCriticalSection m_Lock;
};
