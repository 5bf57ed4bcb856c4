#include "foundation/logger.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "foundation/debug_log_window.h"
#include "platform/win32/wsprintf.h"

namespace {

std::mutex& ListenerMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
LogListener g_listener = nullptr;
void* g_listenerContext = nullptr;

void FormatAndWrite(const char* format, va_list args) {
  char buffer[2048];
  wvsprintfA(buffer, format, args);
  size_t n = strlen(buffer);
  if (n > 0 && buffer[n - 1] == '\n') buffer[n - 1] = '\0';
  WriteLog(buffer);
}

}  // namespace

void(LogPrintf)(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatAndWrite(format, args);
  va_end(args);
}

bool(PrintLog)(const char* format, ...) {
  if (!IsLogWindowEnabled()) return false;
  va_list args;
  va_start(args, format);
  FormatAndWrite(format, args);
  va_end(args);
  return true;
}

void WriteLog(const char* text) {
  std::string line = text ? text : "";
  if (!line.empty() && line.back() == '\n') line.pop_back();
  CDebugLogWindow::WriteLine(line);
  std::lock_guard<std::mutex> lock(ListenerMutex());
  if (g_listener) g_listener(line.c_str(), g_listenerContext);
}

void EnableLogWindow() { CDebugLogWindow::GetInstance()->EnableWindow(); }

void EnableLogFile() { CDebugLogWindow::GetInstance()->EnableFile(); }

bool IsLogWindowEnabled() { return CDebugLogWindow::GetInstance()->IsWindowOn(); }

void ClearLogWindow() { CDebugLogWindow::GetInstance()->ClearWindow(); }

void SetLogListener(LogListener listener, void* context) {
  std::lock_guard<std::mutex> lock(ListenerMutex());
  g_listener = listener;
  g_listenerContext = context;
}
