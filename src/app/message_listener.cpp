#include "app/message_listener.h"

#include <algorithm>

#include "platform/win32/thread.h"

namespace {

// The list's critical section as the lock a condition variable waits with.
struct SectionLock {
  CCriticalSection* section;
  void lock() { section->Enter(); }
  void unlock() { section->Leave(); }
};

}  // namespace

template <class Pred>
void CMessageListenerList::WaitForCalls(Pred pred) {
  uint32_t self = GetCurrentThreadId();
  auto busy = [&] {
    return std::any_of(m_Running.begin(), m_Running.end(),
                       [&](const RunningCall& c) { return c.threadId != self && pred(c); });
  };
  SectionLock held{&m_Lock};
  while (busy()) m_CallEnded.wait(held);
}

void CMessageListenerList::Add(IWindowMessageListener* listener) {
  CCriticalLock lock(&m_Lock);
  m_Listeners.push_back(std::make_shared<Entry>(Entry{listener, false}));
}

void CMessageListenerList::Remove(IWindowMessageListener* listener) {
  CCriticalLock lock(&m_Lock);
  for (auto& e : m_Listeners)
    if (e->listener == listener) e->removed = true;
  m_Listeners.erase(std::remove_if(m_Listeners.begin(), m_Listeners.end(),
                                   [](const std::shared_ptr<Entry>& e) { return e->removed; }),
                    m_Listeners.end());
  WaitForCalls([&](const RunningCall& c) { return c.listener == listener; });
}

void CMessageListenerList::Clear() {
  CCriticalLock lock(&m_Lock);
  for (auto& e : m_Listeners) e->removed = true;
  m_Listeners.clear();
  WaitForCalls([](const RunningCall&) { return true; });
}

size_t CMessageListenerList::Count() {
  CCriticalLock lock(&m_Lock);
  return m_Listeners.size();
}

LRESULT CMessageListenerList::Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                       WNDPROC previous, bool callDefault) {
  std::vector<std::shared_ptr<Entry>> snapshot;
  {
    CCriticalLock lock(&m_Lock);
    snapshot = m_Listeners;
  }
  uint32_t self = GetCurrentThreadId();
  for (const std::shared_ptr<Entry>& e : snapshot) {
    IWindowMessageListener* l;
    {
      CCriticalLock lock(&m_Lock);
      if (e->removed || !e->listener) continue;
      l = e->listener;
      m_Running.push_back(RunningCall{l, self});
    }
    int32_t r = l->OnMessage(hwnd, msg, wParam, lParam);
    {
      CCriticalLock lock(&m_Lock);
      // The innermost call of this listener on this thread has ended.
      for (auto it = m_Running.rbegin(); it != m_Running.rend(); ++it) {
        if (it->listener == l && it->threadId == self) {
          m_Running.erase(std::next(it).base());
          break;
        }
      }
    }
    m_CallEnded.notify_all();
    if (r) return r;
  }
  if (!callDefault) return 0;
  if (previous) return CallWindowProcA(previous, hwnd, msg, wParam, lParam);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
