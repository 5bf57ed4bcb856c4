// Collects the log lines written while it lives.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "foundation/logger.h"

class LogCapture {
 public:
  LogCapture() { SetLogListener(&LogCapture::OnLine, this); }
  ~LogCapture() { SetLogListener(nullptr, nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
  }
  size_t Count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines.size();
  }
  // Number of captured lines equal to text.
  size_t CountOf(const std::string& text) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (const auto& l : m_lines) n += (l == text);
    return n;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
  }

 private:
  static void OnLine(const char* line, void* self) {
    auto* c = static_cast<LogCapture*>(self);
    std::lock_guard<std::mutex> lock(c->m_mutex);
    c->m_lines.emplace_back(line);
  }
  mutable std::mutex m_mutex;
  std::vector<std::string> m_lines;
};
