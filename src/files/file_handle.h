// The file front that code outside this folder opens: a path is read from disk
// when it exists there, otherwise out of a pack archive. Writing always goes to
// a disk file.
#pragma once

#include <cstdint>

#include "files/file.h"

class CFileImpl : public IFile {
 public:
  CFileImpl() = default;
  ~CFileImpl() override;
  CFileImpl(const CFileImpl&) = delete;
  CFileImpl& operator=(const CFileImpl&) = delete;

  bool Create(const char* path, bool truncate) override;
  int Open(const char* path) override;
  void Close() override;
  uint32_t Read(void* buffer, uint32_t size, uint32_t count) override;
  uint32_t Write(const void* buffer, uint32_t size, uint32_t count) override;
  uint32_t GetSize() override;
  bool Seek(int32_t offset, int origin) override;
  uint32_t Tell() override;
  bool Rewind() override;
  bool IsOpen() override;

  // Picks the backing for a full path: 0 disk file, 2 single-file archive,
  // 1 directory archive.
  int CreateBacking(const char* fullPath);

 private:
  IFile* m_Backing = nullptr;
};

class CFileHandle : public IFile {
 public:
  CFileHandle() = default;
  ~CFileHandle() override;
  CFileHandle(const CFileHandle&) = delete;
  CFileHandle& operator=(const CFileHandle&) = delete;

  bool Create(const char* path, bool truncate) override;
  // 1 (true) when opened; a failed open leaves the handle closed.
  int Open(const char* path) override;
  void Close() override;
  uint32_t Read(void* buffer, uint32_t size, uint32_t count) override;
  uint32_t Write(const void* buffer, uint32_t size, uint32_t count) override;
  uint32_t GetSize() override;
  bool Seek(int32_t offset, int origin) override;
  uint32_t Tell() override;
  bool Rewind() override;
  bool IsOpen() override;

 private:
  // Set when the implementation came from the preload thread; Close then hands
  // it back instead of deleting it.
  bool m_Preloaded = false;
  CFileImpl* m_Impl = nullptr;
};
