// The process-wide log. Every subsystem reports failures through LogPrintf;
// debug-only lines go through PrintLog. Each line is written to the sinks that
// are on: the log file "log.txt" in the user data directory, written as UTF-8
// host text (with a copy to the debugger output) and, in developer mode, the debug log window.
#pragma once

#include "foundation/log_format.h"

// Formats with wvsprintfA rules (at most 1023 characters; one trailing line feed
// is dropped) and writes one log line. The format must be a string literal that
// wvsprintfA knows (see log_format.h): anything else does not compile.
void(LogPrintf)(const char* format, ...) __attribute__((format(printf, 1, 2)));
#define LogPrintf(format, ...) (LogPrintf)(CheckedLogFormat(format) __VA_OPT__(, ) __VA_ARGS__)

// Like LogPrintf, but only while the log window is enabled (false otherwise,
// without formatting).
bool(PrintLog)(const char* format, ...) __attribute__((format(printf, 1, 2)));
#define PrintLog(format, ...) (PrintLog)(CheckedLogFormat(format) __VA_OPT__(, ) __VA_ARGS__)

// Writes one finished line unchanged (it is not a format); one trailing line
// feed is dropped.
void WriteLog(const char* text);

// Turns the window sink on. The window itself is opened by the application
// base; until it exists only the flag is set (PrintLog then writes).
void EnableLogWindow();
// Turns the file sink on and opens "log.txt" (keeping its ten newest sessions).
void EnableLogFile();
bool IsLogWindowEnabled();
// Empties the log window (builds the log object on first use).
void ClearLogWindow();

// Receives every line written, after the logger's own sinks. Tests use it to
// capture log lines; null removes the listener.
typedef void (*LogListener)(const char* line, void* context);
void SetLogListener(LogListener listener, void* context);
