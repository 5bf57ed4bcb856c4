// One table for every kernel object handed out as a HANDLE (events, mutexes,
// threads, files, file mappings, find handles). CloseHandle works on all of them.
#pragma once

#include <memory>

#include "platform/win32/win_types.h"

namespace win32 {

// Base of every object behind a HANDLE. Objects that can be waited on override
// the wait hooks (see the kernel's wait functions).
class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // A short name for diagnostics ("event", "file", ...).
  virtual const char* Kind() const = 0;
};

// Stores the object and returns a new handle for it. Handles are never null and
// never INVALID_HANDLE_VALUE, and a value is not reused while the process runs.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null (unknown or already closed handle).
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// Typed lookup: null when the handle is unknown or of another kind.
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Removes the handle from the table; the object dies when its last user lets
// go of it. False for an unknown handle.
bool RemoveHandle(HANDLE handle);

// Number of open handles (for leak checks in tests).
size_t OpenHandleCount();

}  // namespace win32

BOOL CloseHandle(HANDLE handle);
