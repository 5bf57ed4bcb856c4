// Plain disk files: CWin32File wraps the kernel file handle with bounded retries;
// CDiskFile is the IFile over it.
#pragma once

#include <cstdint>

#include "files/file.h"
#include "platform/win32/win_types.h"

class CWin32File {
 public:
  CWin32File() = default;
  virtual ~CWin32File();
  CWin32File(const CWin32File&) = delete;
  CWin32File& operator=(const CWin32File&) = delete;

  bool OpenRead(const char* path, bool queryOnly);
  // truncate: empty the file; otherwise keep it and write at its end.
  bool OpenReadWrite(const char* path, bool truncate);
  void Close();
  // All or nothing, up to ten attempts.
  bool Read(void* buffer, uint32_t bytes);
  // Read from a position: seeks there first (the attempts start from it again).
  bool ReadAt(uint32_t offset, void* buffer, uint32_t bytes);
  bool Write(const void* buffer, uint32_t bytes);
  bool Flush();
  // 0xFFFFFFFF without a handle or on failure.
  uint32_t GetSize();
  // The size, status-change and write times of the open file, read together;
  // false without a handle.
  bool GetSizeAndTimes(uint64_t& size, FILETIME& change, FILETIME& write);
  bool Seek(int32_t distance, int method);
  uint32_t Tell();
  bool Rewind();
  bool IsOpen() const;

 private:
  // The attempts of Read and ReadAt; the position is at start when called.
  bool ReadFrom(uint32_t start, void* buffer, uint32_t bytes);

  HANDLE m_Handle = nullptr;
  bool m_Writable = false;
};

class CDiskFile : public IFile {
 public:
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
  bool Flush() { return m_File.Flush(); }

 private:
  CWin32File m_File;
};
