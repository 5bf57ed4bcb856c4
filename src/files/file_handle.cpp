#include "files/file_handle.h"

#include <string>

#include "files/disk_file.h"
#include "files/pack_archive.h"
#include "files/path_lookup_cache.h"
#include "files/preload_thread.h"
#include "foundation/logger.h"
#include "foundation/path_utils.h"

CFileImpl::~CFileImpl() {
  Close();
}

bool CFileImpl::Create(const char* path, bool truncate) {
  Close();
  CDiskFile* file = new CDiskFile;
  m_Backing = file;
  if (!file->Create(GetFullPath(path ? path : "").c_str(), truncate)) {
    LogPrintf("error：ファイルの作成に失敗しました。<%s> [CFileImpl::Create()]", path ? path : "");
    Close();
    return false;
  }
  return true;
}

int CFileImpl::Open(const char* path) {
  Close();
  if (path == nullptr || path[0] == '\0') return 0;
  const std::string full = FullPathOf(path);
  CPathLookupScope scope;
  CreateBacking(full.c_str());
  const int r = m_Backing->Open(full.c_str());
  if (r == 1) return 1;
  Close();
  return 0;
}

int CFileImpl::CreateBacking(const char* fullPath) {
  delete m_Backing;
  m_Backing = nullptr;
  if (PathExistsCached(fullPath)) {
    m_Backing = new CDiskFile;
    return 0;
  }
  if (CZipSingleFile::Exists(fullPath)) {
    m_Backing = new CZipSingleFile;
    return 2;
  }
  m_Backing = new CZipArchiveFile;
  return 1;
}

void CFileImpl::Close() {
  delete m_Backing;
  m_Backing = nullptr;
}

uint32_t CFileImpl::Read(void* buffer, uint32_t size, uint32_t count) {
  return m_Backing ? m_Backing->Read(buffer, size, count) : 0;
}

uint32_t CFileImpl::Write(const void* buffer, uint32_t size, uint32_t count) {
  return m_Backing ? m_Backing->Write(buffer, size, count) : 0;
}

uint32_t CFileImpl::GetSize() {
  return m_Backing ? m_Backing->GetSize() : 0;
}

bool CFileImpl::Seek(int32_t offset, int origin) {
  return m_Backing ? m_Backing->Seek(offset, origin) : false;
}

uint32_t CFileImpl::Tell() {
  return m_Backing ? m_Backing->Tell() : 0;
}

bool CFileImpl::Rewind() {
  return m_Backing ? m_Backing->Rewind() : false;
}

bool CFileImpl::IsOpen() {
  return m_Backing ? m_Backing->IsOpen() : false;
}

CFileHandle::~CFileHandle() {
  Close();
}

bool CFileHandle::Create(const char* path, bool truncate) {
  Close();
  m_Impl = new CFileImpl;
  return m_Impl->Create(path, truncate);
}

int CFileHandle::Open(const char* path) {
  Close();
  m_Impl = new CFileImpl;
  if (m_Impl->Open(path) != 0) return 1;
  Close();
  return 0;
}

void CFileHandle::Close() {
  if (m_Impl != nullptr) {
    if (m_Preloaded) {
      GetPreloadThread()->Release(m_Impl);
    } else {
      delete m_Impl;
    }
  }
  m_Impl = nullptr;
  m_Preloaded = false;
}

uint32_t CFileHandle::Read(void* buffer, uint32_t size, uint32_t count) {
  return m_Impl ? m_Impl->Read(buffer, size, count) : 0;
}

uint32_t CFileHandle::Write(const void* buffer, uint32_t size, uint32_t count) {
  return m_Impl ? m_Impl->Write(buffer, size, count) : 0;
}

uint32_t CFileHandle::GetSize() {
  return m_Impl ? m_Impl->GetSize() : 0;
}

bool CFileHandle::Seek(int32_t offset, int origin) {
  return m_Impl ? m_Impl->Seek(offset, origin) : false;
}

uint32_t CFileHandle::Tell() {
  return m_Impl ? m_Impl->Tell() : 0;
}

bool CFileHandle::Rewind() {
  return m_Impl ? m_Impl->Rewind() : false;
}

bool CFileHandle::IsOpen() {
  return m_Impl ? m_Impl->IsOpen() : false;
}
