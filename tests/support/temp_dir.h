// Temporary folders for tests, removed with everything in them when the object dies.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "engine_test_XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    m_Path = made ? made : "";
  }
  ~TempDir() {
    std::error_code ec;
    if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, or a path below it (relative, with "/").
  const std::string& Path() const { return m_Path; }
  std::string Path(const std::string& relative) const { return m_Path + "/" + relative; }

 private:
  std::string m_Path;
};

// UTF-8 bytes of a u8 literal (host file names), untouched by the Shift-JIS execution set.
inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// A fresh temporary folder that is the current directory while the object lives.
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
