// One find handle over FindFirstFileA, closed with the object.
#pragma once

#include <string>

#include "platform/win32/file_api.h"

class CFileFinder {
 public:
  CFileFinder() = default;
  virtual ~CFileFinder();
  CFileFinder(const CFileFinder&) = delete;
  CFileFinder& operator=(const CFileFinder&) = delete;

  // Closes a handle held, then starts a search; false when nothing matches.
  bool FindFirst(const std::string& path, WIN32_FIND_DATAA* data);
  // True when a file or folder matches (wildcards allowed).
  static bool Exists(const std::string& path);
  void Close();

 private:
  HANDLE m_Handle = nullptr;
};
