// The per-window object lists behind CDirect3D8Manager and CDirectDrawManager
// (private to d3d/): at most one object per window handle, each owned by the
// list from Add to Remove. The caller passes its manager's list and lock;
// Add, Find and Remove hold the lock, DeleteAll (the manager's destructor)
// does not.
#pragma once

#include <list>

#include "foundation/critical_section.h"
#include "foundation/logger.h"
#include "platform/win32/win_types.h"

// Makes T(window) and lists it. False with duplicateLog written when the
// window is listed already; false when usable(object) says no (the object is
// deleted again). The object is made under the lock.
template <class T, class Usable>
bool AddWindowObject(std::list<T*>& objects, CCriticalSection& section, HWND window, const char* duplicateLog,
                     Usable usable) {
  CCriticalLock lock(&section);
  for (T* o : objects)
    if (o->GetHWnd() == window) {
      LogPrintf("%s", duplicateLog);
      return false;
    }
  T* object = new T(window);
  if (!usable(object)) {
    delete object;
    return false;
  }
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
template <class T>
void RemoveWindowObject(std::list<T*>& objects, CCriticalSection& section, HWND window) {
  CCriticalLock lock(&section);
  for (auto it = objects.begin(); it != objects.end(); ++it)
    if ((*it)->GetHWnd() == window) {
      delete *it;
      objects.erase(it);
      return;
    }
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
