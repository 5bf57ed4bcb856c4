// The printf-style logger front. Every subsystem reports failures through
// LogPrintf; WriteLog is the writer behind it.
#pragma once

// Formats like printf and writes one log line.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes one already formatted line.
void WriteLog(const char* text);

// Receives every line written, after the logger's own sinks. Tests use it to
// capture log lines; null removes the listener.
typedef void (*LogListener)(const char* line, void* context);
void SetLogListener(LogListener listener, void* context);
