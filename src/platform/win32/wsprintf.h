// The user32 formatter: printf-like, at most 1024 characters with the terminator,
// no floating-point conversions (a "%f" prints its type letter and takes no argument).
#pragma once

#include <cstdarg>

#include "platform/win32/win_types.h"

// Largest output of wvsprintfA, terminator included.
#define WSPRINTF_LIMIT 1024

// Writes at most WSPRINTF_LIMIT bytes into buffer; returns the characters stored
// (without the terminator).
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args);
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
