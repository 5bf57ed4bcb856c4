// A fresh temporary folder that is the current directory while the object lives.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// UTF-8 bytes of a u8 literal (host file names), untouched by the Shift-JIS execution set.
inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class TempCurrentDir {
 public:
  TempCurrentDir() {
    char tmpl[] = "/tmp/engine-test-XXXXXX";
    m_path = mkdtemp(tmpl);
    m_old = std::filesystem::current_path();
    std::filesystem::current_path(m_path);
  }
  ~TempCurrentDir() {
    std::filesystem::current_path(m_old);
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  const std::filesystem::path& Path() const { return m_path; }
  // The folder in Windows form (the layer's drive "Z:").
  std::string WindowsPath() const {
    std::string s = "Z:" + m_path.string();
    for (char& c : s) if (c == '/') c = '\\';
    return s;
  }

 private:
  std::filesystem::path m_path;
  std::filesystem::path m_old;
};
