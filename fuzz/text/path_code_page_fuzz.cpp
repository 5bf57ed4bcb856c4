// The Shift-JIS conversion of host names and text. Properties:
// - any host bytes come back unchanged through the engine's form (text, one file
//   name with its backslashes, a whole path on drive "Z:");
// - the engine's form of a host name holds no "/" and, for a name, no separator;
// - converting the engine's form again is idempotent: decoding any engine bytes
//   that decode, encoding and decoding gives the same host text, and encoding
//   the decoded text reproduces the encoder's own output.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32/code_page.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/host_path.h"

namespace {

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A byte c outside two-byte characters.
bool HasLooseByte(const std::string& s, char c) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
      ++i;
    } else if (s[i] == c) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  win32::SetDebugOutputSink([](const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string back;

  // Host text and host names.
  const std::string text = win32::Utf8ToCp932(bytes);
  if (!win32::Cp932ToUtf8Exact(text, &back) || back != bytes) __builtin_trap();
  if (win32::Cp932ToUtf8(text) != bytes) __builtin_trap();
  const std::string name = win32::HostNameToWindows(bytes);
  if (!win32::SjisToUtf8(name, &back) || back != bytes) __builtin_trap();
  if (HasLooseByte(name, '\\') || (bytes.find('/') == std::string::npos && HasLooseByte(name, '/'))) {
    __builtin_trap();
  }

  // A whole host path: every "/" becomes "\", nothing else does.
  const std::string host = "/" + bytes;
  const std::string windows = win32::HostToWindowsPath(host);
  if (windows.compare(0, 3, "Z:\\") != 0 || HasLooseByte(windows, '/')) __builtin_trap();
  std::string again;
  for (size_t i = 2; i < windows.size(); ++i) {
    if (IsLead(static_cast<unsigned char>(windows[i])) && i + 1 < windows.size()) {
      again += windows.substr(i++, 2);
    } else {
      again += windows[i] == '\\' ? '/' : windows[i];
    }
  }
  if (!win32::SjisToUtf8(again, &back) || back != host) __builtin_trap();

  // Engine bytes: decoding then encoding settles at once.
  std::string decoded;
  if (win32::Cp932ToUtf8Exact(bytes, &decoded)) {
    const std::string encoded = win32::Utf8ToCp932(decoded);
    if (!win32::Cp932ToUtf8Exact(encoded, &back) || back != decoded) __builtin_trap();
    if (win32::Utf8ToCp932(back) != encoded) __builtin_trap();
  }
  return 0;
}
