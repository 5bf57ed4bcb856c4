// The way every singleton of the program is built: on first use, under its
// own creation lock, which is itself made once under GetSingletonLock().
//
//   CThreadManager* CThreadManager::GetInstance() {
//     return CSingleton<CThreadManager>::GetInstance();
//   }
//
// A class with a private constructor declares `friend class CSingleton<T>;`.
// Both the creation lock and the object die at exit in reverse order of
// creation, so a singleton dies before sections made before it.
#pragma once

#include "foundation/critical_section.h"

template <class T>
class CSingleton {
 public:
  static T* GetInstance() {
    CCriticalSection* section;
    {
      CCriticalLock global(&GetSingletonLock());
      static CCriticalSection s_section;
      section = &s_section;
    }
    CCriticalLock lock(section);
    static T s_object;
    return &s_object;
  }
};
