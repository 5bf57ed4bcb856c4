// Test hooks of the file layer: what cannot be seen from the files themselves.
#pragma once

#include <cstdint>

namespace win32::test {

// Folders synced to disk so far by MoveFileExA with MOVEFILE_WRITE_THROUGH.
uint64_t DirectorySyncCount();

// Stands in for a read-only folder or a full disk, which a test running as
// root cannot make: files opened for writing inside folder (its path as the
// engine gives it) are refused (bytes < 0, ERROR_ACCESS_DENIED, as a
// read-only folder), or together take at most bytes more, a write past that
// storing what fits and failing with ERROR_DISK_FULL. Renames and deletions
// are not limited. A null or empty folder lifts the limit.
void SetWriteLimit(const char* folder, int64_t bytes);

}  // namespace win32::test
