#include "platform/win32/debug_output.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/win32/code_page.h"

namespace {
std::atomic<win32::DebugOutputSink> g_sink{nullptr};
}  // namespace

void win32::SetDebugOutputSink(DebugOutputSink sink) { g_sink = sink; }

void OutputDebugStringA(LPCSTR text) {
  if (!text || !*text) return;
  std::string utf8 = win32::Cp932ToUtf8(text);
  // Lines arrive with CR LF; a terminal wants LF.
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    out.push_back(utf8[i]);
  }
  if (win32::DebugOutputSink sink = g_sink.load()) {
    sink(out.c_str());
    return;
  }
  fwrite(out.data(), 1, out.size(), stderr);
  fflush(stderr);
}
