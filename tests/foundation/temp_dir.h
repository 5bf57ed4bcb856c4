// A fresh temporary folder that is the current directory while the object lives.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
  // The folder in Windows form (drive "Z:").
  std::string WindowsPath() const {
    std::string s = "Z:" + m_path.string();
    for (char& c : s) if (c == '/') c = '\\';
    return s;
  }

 private:
  std::filesystem::path m_path;
  std::filesystem::path m_old;
};

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string ReadWholeFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
