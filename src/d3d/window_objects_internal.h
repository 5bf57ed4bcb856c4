// The per-window object lists behind CDirect3D8Manager and CDirectDrawManager
// (private to d3d/): at most one object per window handle, each owned by the
// list from Add to Remove. The caller passes its manager's list and lock;
// Find holds that lock only while it walks the list. Add and Remove are
// serialised by a lock of their own and make or delete the object outside the
// list's lock: a device's constructor and destructor tell the reset registry,
// whose handlers Find the device under the registry's lock, so holding the
// list's lock there would take the two in both orders. DeleteAll (the
// manager's destructor) takes no lock.
#pragma once

#include <list>

#include "foundation/critical_section.h"
#include "foundation/logger.h"
#include "platform/win32/win_types.h"

// Serialises Add and Remove of one kind of object; never destroyed, so a
// Remove from a destructor at exit still finds it.
template <class T>
CCriticalSection& WindowObjectChangeLock() {
  static CCriticalSection* section = new CCriticalSection;
  return *section;
}

template <class T>
bool IsWindowListed(std::list<T*>& objects, CCriticalSection& section, HWND window) {
  CCriticalLock lock(&section);
  for (T* o : objects)
    if (o->GetHWnd() == window) return true;
  return false;
}

// Makes T(window) and lists it. False with duplicateLog written when the
// window is listed already; false when usable(object) says no (the object is
// deleted again).
template <class T, class Usable>
bool AddWindowObject(std::list<T*>& objects, CCriticalSection& section, HWND window, const char* duplicateLog,
                     Usable usable) {
  CCriticalLock change(&WindowObjectChangeLock<T>());
  if (IsWindowListed(objects, section, window)) {
    LogPrintf("%s", duplicateLog);
    return false;
  }
  T* object = new T(window);
  if (!usable(object)) {
    delete object;
    return false;
  }
  CCriticalLock lock(&section);
  objects.push_back(object);
  return true;
}

// The window's object, or null when it is not listed.
template <class T>
T* FindWindowObject(std::list<T*>& objects, CCriticalSection& section, HWND window) {
  CCriticalLock lock(&section);
  for (T* o : objects)
    if (o->GetHWnd() == window) return o;
  return nullptr;
}

// Deletes and unlists the window's object; nothing for an unlisted window.
// The object stays listed while it is deleted, so what its destructor tells
// can still Find it.
template <class T>
void RemoveWindowObject(std::list<T*>& objects, CCriticalSection& section, HWND window) {
  CCriticalLock change(&WindowObjectChangeLock<T>());
  T* object = nullptr;
  {
    CCriticalLock lock(&section);
    for (T* o : objects)
      if (o->GetHWnd() == window) {
        object = o;
        break;
      }
  }
  if (!object) return;
  delete object;
  CCriticalLock lock(&section);
  objects.remove(object);
}

// Deletes what is still listed, after writing leakLog when anything is.
template <class T>
void DeleteWindowObjects(std::list<T*>& objects, const char* leakLog) {
  if (!objects.empty()) {
    LogPrintf("%s", leakLog);
    for (T* o : objects) delete o;
  }
  objects.clear();
}
