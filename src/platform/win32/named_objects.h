// Kernel objects that work between processes: mutexes and file mappings.
//
// A named mutex is a lock file under $XDG_RUNTIME_DIR (or the temp folder): every
// process with a handle holds a shared lock on its first byte (so a creator can
// tell whether the mutex exists elsewhere), the owner holds an exclusive lock on
// its second byte. A named mapping is a POSIX shared-memory object marked the
// same way. Both vanish when the last process closes them, as on Windows.
// Open-file-description locks are used: they belong to the handle, not to the
// process, and are released by the system when a process dies.
#pragma once

#include <string>

#include "platform/win32/win_types.h"

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define SEC_COMMIT 0x08000000u

#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

// Names are one set per user, as a session's names are on Windows. A process
// may take a scope of its own: the names it opens from then on (and those of
// the processes it forks) meet only names of the same scope; what is open
// stays where it was opened. Test programs run side by side take one each, so
// that a name the system fixes (the script tool's block) is not shared between
// them. "" is the user's set.
void SetNamedObjectScope(const std::string& scope);

// With a name that exists (in this or another process) the last error is
// ERROR_ALREADY_EXISTS and the initial-owner request is ignored. A wait on the
// handle (WaitForSingleObject) takes ownership; the owner may wait again.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
// FALSE (ERROR_NOT_OWNER) when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);

// Only mappings of the paging file (file = INVALID_HANDLE_VALUE) exist here. A new
// mapping is zero-filled; an existing one keeps its size and contents and the
// last error is ERROR_ALREADY_EXISTS.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name);
// bytes 0 maps from the offset to the end. The view keeps the mapping alive
// after its handle is closed.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(LPCVOID baseAddress);
