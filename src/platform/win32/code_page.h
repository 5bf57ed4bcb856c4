// Conversions between the engine's Shift-JIS (code page 932) text and the UTF-8
// the system around it uses. Any thread may call them.
//
// Host text is converted losslessly. A character code page 932 cannot hold, or
// whose code page 932 form would read back as another character (U+00A5 and
// U+2014 among them), becomes an escape: the byte 0xFF followed by six
// hexadecimal digits of its code point ("josé" -> "jos" 0xFF "0000E9"). A byte
// of the host text that is not part of valid UTF-8 becomes the escape of U+DC00
// plus the byte (U+DC80 .. U+DCFF, which no UTF-8 text holds). 0xFF is neither
// a Shift-JIS character, nor a lead or trail byte, so engine code that walks the
// text by two-byte characters, splits on backslashes or compares bytes keeps an
// escape whole, and no genuine Shift-JIS text is ever read as one. Reading back,
// an escape turns into its character (or raw byte) again; hexadecimal digits are
// accepted in either case. An 0xFF not followed by six digits of a code point
// (or of U+DC80 .. U+DCFF) is not an escape.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

// The escape introducer and the length of one escape.
inline constexpr unsigned char kCodePageEscape = 0xFF;
inline constexpr size_t kCodePageEscapeSize = 7;

// Shift-JIS (with escapes) -> UTF-8. Bytes that are neither become '?'.
std::string Cp932ToUtf8(std::string_view text);
// Any host bytes -> Shift-JIS with escapes; never fails.
std::string Utf8ToCp932(std::string_view text);

// Like Cp932ToUtf8, but false (out unspecified) when a byte is neither Shift-JIS
// nor part of an escape.
bool Cp932ToUtf8Exact(std::string_view text, std::string* out);
// Like Utf8ToCp932; the characters in alsoEscape (ASCII only) are escaped too,
// so that a host file name holding a backslash keeps it as part of its name.
std::string Utf8ToCp932Escaping(std::string_view text, std::string_view alsoEscape);

}  // namespace win32
