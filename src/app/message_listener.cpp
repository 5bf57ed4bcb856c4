#include "app/message_listener.h"

#include <algorithm>

void CMessageListenerList::Add(IWindowMessageListener* listener) {
  CCriticalLock lock(&m_Lock);
  m_Listeners.push_back(listener);
}

void CMessageListenerList::Remove(IWindowMessageListener* listener) {
  CCriticalLock lock(&m_Lock);
  m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
}

void CMessageListenerList::Clear() {
  CCriticalLock lock(&m_Lock);
  m_Listeners.clear();
}

size_t CMessageListenerList::Count() {
  CCriticalLock lock(&m_Lock);
  return m_Listeners.size();
}

LRESULT CMessageListenerList::Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                       WNDPROC previous, bool callDefault) {
  {
    CCriticalLock lock(&m_Lock);
    // By index: a listener may remove itself (on this thread) while it runs.
    for (size_t i = 0; i < m_Listeners.size(); ++i) {
      IWindowMessageListener* l = m_Listeners[i];
      if (!l) continue;
      if (int32_t r = l->OnMessage(hwnd, msg, wParam, lParam)) return r;
    }
  }
  if (!callDefault) return 0;
  if (previous) return CallWindowProcA(previous, hwnd, msg, wParam, lParam);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
