/*
 * Keeps a list of resource and window pairs and calls one handler on a window's entries when its
 * device is lost, reset or destroyed. The free functions at the end go through the single
 * instance: registering takes the calling thread's window, while a notice names its window. One
 * lock guards the list and the notifying flag and is held while the handlers run.
 */
#include "d3d/reset_notify_registry.h"

#include "foundation/singleton.h"
#include "foundation/thread_registry.h"

CResetNotifyRegistry* CResetNotifyRegistry::GetInstance() { return CSingleton<CResetNotifyRegistry>::GetInstance(); }

CResetNotifyRegistry::CResetNotifyRegistry() : m_notifying(0) {}

CResetNotifyRegistry::~CResetNotifyRegistry() { m_entries.clear(); }

void CResetNotifyRegistry::Register(IDeviceResource* resource, HWND window) {
  CCriticalLock lock(&m_section);
  if (m_notifying) return;
  for (const Entry& e : m_entries)
    if (e.resource == resource && e.window == window) return;
  m_entries.push_back(Entry{resource, window});
}

void CResetNotifyRegistry::Unregister(IDeviceResource* resource) {
  CCriticalLock lock(&m_section);
  if (m_notifying) return;
  // Stops at the first match, so a resource listed for two windows needs two calls to leave the
  // list.
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
    if (it->resource == resource) {
      m_entries.erase(it);
      return;
    }
}

void CResetNotifyRegistry::Notify(HWND window, void (IDeviceResource::*handler)()) {
  CCriticalLock lock(&m_section);
  // While the flag is set, Register and Unregister return early, so the loop below walks a list
  // that does not change. CD3DVertexBuffer depends on this: its OnDeviceLost unregisters through
  // Release, yet the entry stays and still gets the reset notice.
  m_notifying = 1;
  for (const Entry& e : m_entries)
    if (e.window == window) (e.resource->*handler)();
  m_notifying = 0;
}

void CResetNotifyRegistry::NotifyLost(HWND window) { Notify(window, &IDeviceResource::OnDeviceLost); }
void CResetNotifyRegistry::NotifyReset(HWND window) { Notify(window, &IDeviceResource::OnDeviceReset); }
void CResetNotifyRegistry::NotifyDestroy(HWND window) { Notify(window, &IDeviceResource::OnDeviceDestroy); }

size_t CResetNotifyRegistry::CountOf(IDeviceResource* resource) {
  CCriticalLock lock(&m_section);
  size_t n = 0;
  for (const Entry& e : m_entries) n += e.resource == resource;
  return n;
}

void RegisterDeviceResource(IDeviceResource* resource) {
  CResetNotifyRegistry::GetInstance()->Register(resource, GetCurrentThreadHWnd());
}
void UnregisterDeviceResource(IDeviceResource* resource) { CResetNotifyRegistry::GetInstance()->Unregister(resource); }
void NotifyDeviceLost(HWND window) { CResetNotifyRegistry::GetInstance()->NotifyLost(window); }
void NotifyDeviceReset(HWND window) { CResetNotifyRegistry::GetInstance()->NotifyReset(window); }
void NotifyDeviceDestroy(HWND window) { CResetNotifyRegistry::GetInstance()->NotifyDestroy(window); }
