// The path model of the layer. The engine passes Shift-JIS (code page 932) paths
// with backslashes; the host file system takes UTF-8 paths with "/". Windows paths
// live on drive "Z:", which stands for the host's root. Each component is matched
// case-insensitively (ASCII letters), as Windows does, and the matches are cached.
// Host names reach the engine losslessly: what code page 932 cannot hold travels
// as the escapes of code_page.h, and a backslash inside a host name is escaped
// too, so every host path the layer hands out names the same host file again.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/win_types.h"

namespace win32 {

// Code page 932 (escapes included) -> UTF-8. False when a byte is neither
// Shift-JIS nor part of an escape; out is then unspecified.
bool SjisToUtf8(std::string_view sjis, std::string* out);
// One host file name (any bytes) in Shift-JIS, lossless; never fails.
std::string HostNameToWindows(std::string_view name);

// Lead byte of a two-byte Shift-JIS character.
inline bool IsSjisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The full Windows form of a path, as GetFullPathNameA makes it: "/" becomes "\",
// relative paths are joined to the current directory, "." and ".." are folded and
// runs of separators become one. A trailing separator is kept. Never touches disk.
std::string FullWindowsPath(std::string_view path);

// A host (UTF-8) path in Windows form on drive "Z:" ("/a/b" -> "Z:\a\b"), each
// component as HostNameToWindows makes it. ResolveHostPath of the result names
// the same host path.
std::string HostToWindowsPath(std::string_view host);

// Resolves a Windows path to a host path. Each existing component is replaced by
// its real spelling on disk; from the first component that does not exist on, the
// rest is kept as given. False (with the last error set: ERROR_PATH_NOT_FOUND,
// ERROR_INVALID_NAME, ERROR_INVALID_DRIVE) when the path cannot name a host file.
// *missingFrom receives the index of the first missing component (or the component
// count when all exist), *components the component count.
bool ResolveHostPath(std::string_view path, std::string* host, size_t* missingFrom = nullptr,
                     size_t* components = nullptr);

// The host path that a Windows path names when every component is spelled as on
// disk, made without looking at the disk (one host call can then test it, where
// ResolveHostPath makes one a component). False when the path cannot name a
// host file.
bool ExactHostPath(std::string_view path, std::string* host);

// Resolves a path and sets the last error for a host call that needs the final
// component to exist (ERROR_FILE_NOT_FOUND) or only its parent (ERROR_PATH_NOT_FOUND).
// Returns false when the parent directory is missing.
bool ResolveParentExists(std::string_view path, std::string* host, bool* leafExists);

// The Win32 error code for an errno value.
DWORD ErrorFromErrno(int err);

// Forgets every cached component match (tests that rename folders behind the
// layer's back call it; the layer revalidates cached entries anyway).
void ClearPathCache();

}  // namespace win32
