#include "foundation/file_finder.h"

CFileFinder::~CFileFinder() { Close(); }

bool CFileFinder::FindFirst(const std::string& path, WIN32_FIND_DATAA* data) {
  Close();
  HANDLE h = FindFirstFileA(path.c_str(), data);
  if (h == INVALID_HANDLE_VALUE) return false;
  m_Handle = h;
  return true;
}

bool CFileFinder::Exists(const std::string& path) {
  CFileFinder finder;
  WIN32_FIND_DATAA data;
  return finder.FindFirst(path, &data);
}

void CFileFinder::Close() {
  if (m_Handle) {
    FindClose(m_Handle);
    m_Handle = nullptr;
  }
}
