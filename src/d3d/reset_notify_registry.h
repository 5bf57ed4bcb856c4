// The process-wide registry of device resources per window. Resources are
// told of a loss, a reset or the device's destruction in the order in which
// they registered (oldest first, for all three notices). Any thread may
// register or unregister; notification runs on the window's drawing thread.
// The registry's lock is re-entrant: a handler that registers or unregisters
// during a notification re-enters it, finds the notifying flag set and
// changes nothing; another thread waits until the notification is over.
// Entries are not owned. No operation reports an error.
#pragma once

#include <list>

#include "d3d/d3d_resource.h"
#include "foundation/critical_section.h"
#include "platform/win32/win_types.h"

template <class T>
class CSingleton;

class CResetNotifyRegistry {
 public:
  static CResetNotifyRegistry* GetInstance();
  // Clears the list without calling any resource.
  virtual ~CResetNotifyRegistry();

  // Appends (resource, window) unless that pair is listed or a notification
  // runs.
  void Register(IDeviceResource* resource, HWND window);
  // Removes the first entry of resource, whatever its window, unless a
  // notification runs; nothing when it is not listed.
  void Unregister(IDeviceResource* resource);
  void NotifyLost(HWND window);
  void NotifyReset(HWND window);
  void NotifyDestroy(HWND window);

  // How many entries name resource (for tests).
  size_t CountOf(IDeviceResource* resource);

 private:
  friend class CSingleton<CResetNotifyRegistry>;
  CResetNotifyRegistry();
  void Notify(HWND window, void (IDeviceResource::*handler)());

  struct Entry {
    IDeviceResource* resource;
    HWND window;
  };
  std::list<Entry> m_entries;
  uint8_t m_notifying;
  CCriticalSection m_section;
};

// Register with, and unregister from, the calling thread's window.
void RegisterDeviceResource(IDeviceResource* resource);
void UnregisterDeviceResource(IDeviceResource* resource);
void NotifyDeviceLost(HWND window);
void NotifyDeviceReset(HWND window);
void NotifyDeviceDestroy(HWND window);
