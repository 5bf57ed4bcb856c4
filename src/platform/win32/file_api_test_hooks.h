// Test hooks of the file layer: what cannot be seen from the files themselves.
#pragma once

#include <cstdint>

namespace win32::test {

// Folders synced to disk so far by MoveFileExA with MOVEFILE_WRITE_THROUGH.
uint64_t DirectorySyncCount();

}  // namespace win32::test
