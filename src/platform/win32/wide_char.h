// Wide strings: the engine's Shift-JIS (code page 932) text converted to wide
// characters for the interfaces that take them (the movie graph's paths).
//
// WCHAR is the host's wchar_t, so L"..." literals are wide strings of this
// layer; each unit holds one Unicode code point. Any thread may call.
#pragma once

#include <string>

#include "platform/win32/win_types.h"

typedef wchar_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;

// The system's code page is 932: CP_ACP and 932 name the same conversion.
#define CP_ACP 0u

// Converts `size` bytes of `text` (-1: up to and including its terminator) into
// `wide`, which holds `capacity` units. capacity 0 answers the units needed
// without writing. Bytes that form no character become '?'. Answers the units
// written, or 0 with the last error set: ERROR_INVALID_PARAMETER (unknown code
// page, null text, size 0) or ERROR_INSUFFICIENT_BUFFER (the result does not
// fit: then wide[0] is set to 0, so a caller that ignores the failure holds an
// empty string rather than unterminated units).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int size, LPWSTR wide, int capacity);

#define CP_UTF8 65001u

// Converts `size` units of `wide` (-1: up to and including its terminator)
// into `capacity` bytes of `text`; only CP_UTF8 is known (the engine writes
// host text files in it). capacity 0 answers the bytes needed without writing.
// A unit that is no character (a lone surrogate, beyond U+10FFFF) becomes '?'.
// defaultChar and usedDefault must be null, as Windows asks for CP_UTF8.
// Answers the bytes written, or 0 with the last error set, as
// MultiByteToWideChar does (text[0] is 0 when the result does not fit).
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int size, LPSTR text, int capacity,
                        LPCSTR defaultChar, BOOL* usedDefault);

namespace win32 {

// The Shift-JIS form of a wide string (up to its terminator); a character
// without one becomes the code page layer's reversible escape
// (platform/win32/code_page.h). False only for a unit that is no character (a
// surrogate or beyond U+10FFFF); *sjis is then unspecified.
bool WideToSjis(LPCWSTR wide, std::string* sjis);

}  // namespace win32
