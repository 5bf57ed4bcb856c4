// String helpers over Shift-JIS (code page 932) byte strings. A lead byte and the
// byte after it form one character; that second byte is never taken for a
// separator or a letter.
#pragma once

#include <string>

#include "foundation/log_format.h"
#include "platform/win32/win_types.h"

bool IsSjisLeadByte(unsigned char b);

// ASCII letters only; two-byte characters are copied unchanged.
std::string StringToLower(const std::string& s);
std::string StringToUpper(const std::string& s);

// "/" -> "\" and "\" -> "/", outside two-byte characters.
std::string ToBackslashes(const std::string& s);
std::string ToForwardSlashes(const std::string& s);
// Removes a backslash that directly follows another one, except at position 1
// (a leading pair, as in a network path, stays).
std::string CollapseBackslashes(const std::string& s);
std::string RemoveCarriageReturns(const std::string& s);

// wvsprintfA rules (at most 1023 characters); one trailing newline is dropped. The
// format must be a string literal of conversions wvsprintfA knows (log_format.h).
std::string(FormatString)(const char* format, ...) __attribute__((format(printf, 1, 2)));
#define FormatString(format, ...) (FormatString)(CheckedLogFormat(format) __VA_OPT__(, ) __VA_ARGS__)
std::string IntToString(int n);
// "%d" / "%f" conversions; 0 for an empty text or one that does not begin with a number.
int32_t StringToInt(const std::string& s);
float StringToFloat(const std::string& s);

// left <= x < right and top <= y < bottom.
bool PointInRect(const RECT& rect, const POINT& point);
// The two rectangles overlap in a non-empty rectangle.
bool RectsIntersect(const RECT& a, const RECT& b);
