#include "foundation/logger.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex& ListenerMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
LogListener g_listener = nullptr;
void* g_listenerContext = nullptr;

}  // namespace

void LogPrintf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  WriteLog(buffer);
}

// Until the file and window sinks exist, lines go to stderr only.
void WriteLog(const char* text) {
  std::lock_guard<std::mutex> lock(ListenerMutex());
  fprintf(stderr, "%s\n", text);
  if (g_listener) g_listener(text, g_listenerContext);
}

void SetLogListener(LogListener listener, void* context) {
  std::lock_guard<std::mutex> lock(ListenerMutex());
  g_listener = listener;
  g_listenerContext = context;
}
