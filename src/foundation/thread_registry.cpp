#include "foundation/thread_registry.h"

#include <algorithm>
#include <atomic>

#include "foundation/singleton.h"
#include "platform/win32/thread.h"

namespace {

std::atomic<const ThreadAppAccess*> g_access{nullptr};

HWND AppHWnd(IApp* app) {
  const ThreadAppAccess* access = g_access.load();
  return app && access && access->GetHWnd ? access->GetHWnd(app) : nullptr;
}

}  // namespace

void SetThreadAppAccess(const ThreadAppAccess* access) { g_access.store(access); }

CThreadRegistry* CThreadRegistry::GetInstance() { return CSingleton<CThreadRegistry>::GetInstance(); }

CThreadRegistry* GetThreadRegistry() { return CThreadRegistry::GetInstance(); }

CThreadRegistry::Entry* CThreadRegistry::FindByThread(uint32_t threadId) {
  for (Entry& e : m_Entries) {
    if (e.ownerThreadId == threadId) return &e;
    if (std::find(e.workerThreadIds.begin(), e.workerThreadIds.end(), threadId) !=
        e.workerThreadIds.end())
      return &e;
  }
  return nullptr;
}

CThreadRegistry::Entry* CThreadRegistry::FindByHWnd(HWND hwnd) {
  for (Entry& e : m_Entries)
    if (e.app && AppHWnd(e.app) == hwnd) return &e;
  return nullptr;
}

CThreadRegistry::Entry* CThreadRegistry::Find(HWND hwnd) {
  return hwnd ? FindByHWnd(hwnd) : FindByThread(GetCurrentThreadId());
}

HWND CThreadRegistry::GetCurrentThreadHWnd() {
  CCriticalLock lock(&m_Section);
  Entry* e = FindByThread(GetCurrentThreadId());
  return e ? AppHWnd(e->app) : nullptr;
}

IApp* CThreadRegistry::GetThreadApp(HWND hwnd) {
  CCriticalLock lock(&m_Section);
  Entry* e = Find(hwnd);
  return e ? e->app : nullptr;
}

void CThreadRegistry::RegisterThreadApp(IApp* app, HWND hwnd) {
  CCriticalLock lock(&m_Section);
  if (Entry* e = Find(hwnd)) {
    e->app = app;
    return;
  }
  m_Entries.push_back(Entry{GetCurrentThreadId(), app, nullptr, {}});
}

void CThreadRegistry::RegisterThreadMainLoop(IMainLoop* loop, HWND hwnd) {
  CCriticalLock lock(&m_Section);
  if (Entry* e = Find(hwnd)) {
    e->mainLoop = loop;
    return;
  }
  m_Entries.push_back(Entry{GetCurrentThreadId(), nullptr, loop, {}});
}

void CThreadRegistry::UnregisterThreadApp(IApp* app) {
  CCriticalLock lock(&m_Section);
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    if (it->app != app) continue;
    it->app = nullptr;
    if (!it->mainLoop) m_Entries.erase(it);
    return;
  }
}

void CThreadRegistry::UnregisterThreadMainLoop(IMainLoop* loop) {
  CCriticalLock lock(&m_Section);
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    if (it->mainLoop != loop) continue;
    it->mainLoop = nullptr;
    if (!it->app) m_Entries.erase(it);
    return;
  }
}

void CThreadRegistry::AttachWorkerThread(uint32_t ownerThreadId) {
  CCriticalLock lock(&m_Section);
  uint32_t self = GetCurrentThreadId();
  for (Entry& e : m_Entries)
    if (e.ownerThreadId == ownerThreadId) e.workerThreadIds.push_back(self);
}

// The listener list is changed outside the registry's lock: a listener that
// runs meanwhile may ask the registry for its application, and a removal
// waits for such a call to end.
void CThreadRegistry::AddWindowListener(IWindowMessageListener* listener, HWND hwnd) {
  IApp* app;
  {
    CCriticalLock lock(&m_Section);
    Entry* e = Find(hwnd);
    app = e ? e->app : nullptr;
  }
  const ThreadAppAccess* access = g_access.load();
  if (app && access && access->AddWindowListener) access->AddWindowListener(app, listener);
}

void CThreadRegistry::RemoveWindowListener(IWindowMessageListener* listener, HWND hwnd) {
  IApp* app;
  {
    CCriticalLock lock(&m_Section);
    Entry* e = Find(hwnd);
    app = e ? e->app : nullptr;
  }
  const ThreadAppAccess* access = g_access.load();
  if (app && access && access->RemoveWindowListener) access->RemoveWindowListener(app, listener);
}

HWND GetCurrentThreadHWnd() { return GetThreadRegistry()->GetCurrentThreadHWnd(); }
IApp* GetThreadApp(HWND hwnd) { return GetThreadRegistry()->GetThreadApp(hwnd); }
void RegisterThreadApp(IApp* app, HWND hwnd) { GetThreadRegistry()->RegisterThreadApp(app, hwnd); }
void RegisterThreadMainLoop(IMainLoop* loop, HWND hwnd) {
  GetThreadRegistry()->RegisterThreadMainLoop(loop, hwnd);
}
void UnregisterThreadApp(IApp* app) { GetThreadRegistry()->UnregisterThreadApp(app); }
void UnregisterThreadMainLoop(IMainLoop* loop) { GetThreadRegistry()->UnregisterThreadMainLoop(loop); }
void AttachWorkerThread(uint32_t ownerThreadId) { GetThreadRegistry()->AttachWorkerThread(ownerThreadId); }
void AddWindowListener(IWindowMessageListener* listener, HWND hwnd) {
  GetThreadRegistry()->AddWindowListener(listener, hwnd);
}
void RemoveWindowListener(IWindowMessageListener* listener, HWND hwnd) {
  GetThreadRegistry()->RemoveWindowListener(listener, hwnd);
}
