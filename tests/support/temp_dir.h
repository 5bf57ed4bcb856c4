// A temporary folder that is removed with everything in it when the object dies.
#pragma once

#include <cstdlib>
#include <filesystem>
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
