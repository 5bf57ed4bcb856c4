// The debugger output: written to stderr, converted from Shift-JIS to UTF-8.
// Any thread may write; each call is written whole.
#pragma once

#include "platform/win32/win_types.h"

void OutputDebugStringA(LPCSTR text);

namespace win32 {

// Where the debugger output goes instead of stderr (the UTF-8 text, line ends as
// LF); null restores stderr. Tests and fuzz targets use it to keep or silence
// the log's copy.
typedef void (*DebugOutputSink)(const char* utf8);
void SetDebugOutputSink(DebugOutputSink sink);

}  // namespace win32
