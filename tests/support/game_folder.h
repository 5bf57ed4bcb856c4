// A game folder for file-layer tests: a fresh folder inside the program's own
// directory (archives are only looked for there), made the current directory
// while the object lives, with helpers to write loose files and archives.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pack/pack_writer.h"

class GameFolder {
 public:
  GameFolder() {
    namespace fs = std::filesystem;
    m_ProgramDir = fs::read_symlink("/proc/self/exe").parent_path().string();
    std::string pattern = m_ProgramDir + "/game_XXXXXX";
    char* made = mkdtemp(pattern.data());
    m_Root = made ? made : "";
    m_OldCwd = fs::current_path().string();
    if (!m_Root.empty() && chdir(m_Root.c_str()) != 0) m_Root.clear();
  }
  ~GameFolder() {
    std::error_code ec;
    if (chdir(m_OldCwd.c_str()) != 0) {
    }
    if (!m_Root.empty()) std::filesystem::remove_all(m_Root, ec);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  // Host paths (UTF-8, "/").
  const std::string& Root() const { return m_Root; }
  const std::string& ProgramDir() const { return m_ProgramDir; }
  std::string Host(const std::string& relative) const { return m_Root + "/" + relative; }

  // Writes a loose file (relative host path), making its folders.
  bool WriteFile(const std::string& relative, const std::string& contents) const {
    return WriteBytes(relative, pack::Bytes(contents.begin(), contents.end()));
  }
  bool WriteBytes(const std::string& relative, const pack::Bytes& bytes) const {
    const std::filesystem::path p(Host(relative));
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    return pack::WriteFile(p.string(), bytes);
  }

  // One entry of plain contents for an archive (name in Shift-JIS).
  static pack::Entry Entry(const std::string& name, const std::string& contents) {
    pack::Entry e;
    e.name = name;
    pack::PackBlob(contents.data(), contents.size(), e.blob);
    return e;
  }

 private:
  std::string m_ProgramDir;
  std::string m_Root;
  std::string m_OldCwd;
};
