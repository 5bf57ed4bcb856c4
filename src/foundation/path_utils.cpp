#include "foundation/path_utils.h"

#include <atomic>
#include <cstring>

#include "foundation/logger.h"
#include "foundation/sjis_string.h"
#include "platform/win32/file_api.h"
#include "platform/win32/last_error.h"
#include "platform/win32/shell.h"

namespace {
std::atomic<SettingStringReader> g_settingReader{nullptr};
}

bool IsAbsolutePath(const std::string& p) {
  if (p.size() < 2) return false;
  if (p[0] == '\\' && p[1] == '\\') return true;
  for (size_t i = 0; i < p.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (IsSjisLeadByte(c)) {
      ++i;
    } else if (c == ':') {
      return true;
    }
  }
  return false;
}

std::string GetFullPath(const std::string& p) {
  if (p.empty()) return std::string();
  if (IsAbsolutePath(p)) return CollapseBackslashes(ToBackslashes(p));
  char buffer[MAX_PATH];
  DWORD n = GetFullPathNameA(p.c_str(), MAX_PATH, buffer, nullptr);
  if (n == 0 || n >= MAX_PATH) return std::string();
  return std::string(buffer, n);
}

std::string GetPathDirectory(const std::string& p) {
  std::string q = CollapseBackslashes(ToBackslashes(p));
  size_t cut = std::string::npos;
  bool seenOther = false;
  for (size_t i = 0; i < q.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(q[i]);
    if (IsSjisLeadByte(c)) {
      ++i;
      seenOther = true;
    } else if (c == '\\') {
      if (seenOther && i + 1 != q.size()) cut = i;
    } else {
      seenOther = true;
    }
  }
  return cut == std::string::npos ? q : q.substr(0, cut);
}

void SplitPath(const std::string& p, std::string& directory, std::string& fileName) {
  char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(p.c_str(), drive, dir, name, ext);
  std::string d = dir;
  bool onlySeparators = d.find_first_not_of("\\/") == std::string::npos;
  if (!d.empty() && !onlySeparators) d.pop_back();  // _splitpath's folder always ends in a separator
  directory = std::string(drive) + d;
  fileName = std::string(name) + ext;
}

void SplitFileName(const std::string& p, std::string& name, std::string& extension) {
  char fname[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(p.c_str(), nullptr, nullptr, fname, ext);
  name = fname;
  extension = ext[0] == '.' ? ext + 1 : ext;
}

std::string GetModulePath() {
  char buffer[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::string();
  return GetFullPath(std::string(buffer, n));
}

std::string GetModuleDirectory() {
  char drive[_MAX_DRIVE], dir[_MAX_DIR];
  _splitpath(GetModulePath().c_str(), drive, dir, nullptr, nullptr);
  std::string r = std::string(drive) + dir;
  if (!r.empty() && r.back() == '\\') r.pop_back();
  return r;
}

bool SetCurrentDir(const std::string& p) { return SetCurrentDirectoryA(p.c_str()) != FALSE; }

bool CreateDir(const std::string& p) {
  if (p.empty()) return false;
  if (CreateDirectoryA(p.c_str(), nullptr)) return true;
  return GetLastError() == ERROR_ALREADY_EXISTS;
}

bool MakeDirectories(const std::string& p) {
  std::string parent = GetPathDirectory(p);
  if (!parent.empty() && parent != p) MakeDirectories(parent);
  return CreateDir(p);
}

std::string GetSpecialFolderPath(int csidl) {
  LPITEMIDLIST list = nullptr;
  if (SHGetSpecialFolderLocation(nullptr, csidl, &list) != S_OK || !list) return std::string();
  char buffer[MAX_PATH];
  BOOL ok = SHGetPathFromIDListA(list, buffer);
  LPMALLOC malloc = nullptr;
  if (SHGetMalloc(&malloc) == S_OK && malloc) {
    malloc->Free(list);
    malloc->Release();
  }
  return ok ? std::string(buffer) : std::string();
}

void SetSettingStringReader(SettingStringReader reader) { g_settingReader = reader; }

std::string ReadSettingString(const char* key) {
  SettingStringReader reader = g_settingReader;
  return reader ? reader(key) : std::string();
}

std::string GetUserDataDirectory() {
  const std::string appData = GetSpecialFolderPath(CSIDL_APPDATA);
  if (appData.empty()) {
    // Without the folder the joined path would name the drive's root.
    LogPrintf("GetUserDataDirectory() アプリケーションデータのフォルダが取得できません。");
    return std::string();
  }
  return CollapseBackslashes(appData + "\\" + ReadSettingString("UserDataDirectory"));
}

std::string ShowOpenFileDialog(HWND owner, const std::string& filter, const std::string& defaultExtension,
                               const std::string& initialDirectory, const std::string& initialFileName,
                               const std::string& title) {
  char current[MAX_PATH] = {};
  DWORD n = GetCurrentDirectoryA(MAX_PATH, current);
  char file[MAX_PATH] = {};
  strncpy(file, initialFileName.c_str(), MAX_PATH - 1);
  std::string initialFull = initialDirectory.empty() ? std::string() : GetFullPath(initialDirectory);
  OPENFILENAMEA ofn;
  std::memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrInitialDir = initialFull.empty() ? nullptr : initialFull.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrDefExt = defaultExtension.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  BOOL chosen = GetOpenFileNameA(&ofn);
  if (n > 0 && n < MAX_PATH) SetCurrentDirectoryA(current);
  return chosen ? std::string(file) : std::string();
}

bool IsInsideProgramDirectory(const std::string& path) {
  if (path.empty()) return false;
  char buffer[MAX_PATH];
  const DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr);
  if (n == 0 || n >= MAX_PATH) return false;
  const std::string resolved(buffer, n);
  const std::string root = GetModuleDirectory();
  if (root.empty() || resolved.size() <= root.size() + 1) return false;
  if (StringToLower(resolved.substr(0, root.size())) != StringToLower(root)) return false;
  return resolved[root.size()] == '\\';
}
