// Threads over POSIX threads, with Win32 ids, suspend counts and priorities.
//
// Every thread gets a stack of at least 8 MB. A thread created with
// CREATE_SUSPENDED waits at a start gate until ResumeThread brings its suspend
// count to 0. A thread that is already running cannot be suspended:
// SuspendThread then fails. The handle is signalled when the thread ends.
#pragma once

#include <cstdint>

#include "platform/win32/win_types.h"

#define CREATE_SUSPENDED 0x00000004u

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// Starts `start(argument)` on a new thread; answers its handle (0 on failure,
// with errno set) and stores its id in *threadId when given.
uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*),
                         void* argument, unsigned flags, unsigned* threadId);
// Ends the calling thread with the exit code, unwinding its stack.
[[noreturn]] void _endthreadex(unsigned exitCode);

// Answer the previous suspend count, or (DWORD)-1 on failure.
DWORD SuspendThread(HANDLE thread);
DWORD ResumeThread(HANDLE thread);

// Ids are never 0 and never reused while the process runs; threads the layer
// did not create (the main thread) get theirs on first use.
DWORD GetCurrentThreadId();

// Recorded and read back; applied to the system thread as far as allowed.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

#define STILL_ACTIVE 0x00000103u
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

namespace win32 {
// Test hook: while set, _beginthreadex fails as when the system refuses a
// thread.
void SetThreadCreationFailure(bool fail);
}  // namespace win32
