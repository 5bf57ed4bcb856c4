// Conversions between the engine's Shift-JIS (code page 932) text and the
// UTF-8 the system around it uses.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

// Bytes that do not convert become '?'.
std::string Cp932ToUtf8(std::string_view text);
std::string Utf8ToCp932(std::string_view text);

}  // namespace win32
