// Critical sections and events.
#pragma once

#include <pthread.h>

#include <atomic>

#include "platform/win32/win_types.h"

// A recursive in-process lock. The owner may enter again; it is free again
// after as many leaves as enters.
struct CRITICAL_SECTION {
  pthread_mutex_t mutex;
  std::atomic<DWORD> OwningThread;  // 0 while free
  LONG RecursionCount;              // changed by the owner only
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
// A leave by a thread that does not own the section is ignored.
void LeaveCriticalSection(LPCRITICAL_SECTION section);

namespace win32 {
// True when the calling thread owns the section.
bool IsCriticalSectionOwned(const CRITICAL_SECTION* section);
}  // namespace win32

// Events are unnamed (a name is ignored) and local to the process. A manual-
// reset event stays signalled until ResetEvent; an auto-reset event releases
// one waiter and clears itself. A signal with no waiter stays pending.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                    LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
