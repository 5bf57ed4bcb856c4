// The abstract file that every data file is read through.
#pragma once

#include <cstdint>

class IFile {
 public:
  virtual bool Create(const char* path, bool truncate) = 0;
  // Non-zero on success (the archive backings answer 1 for "loaded").
  virtual int Open(const char* path) = 0;
  virtual void Close() = 0;
  // Whole elements read.
  virtual uint32_t Read(void* buffer, uint32_t size, uint32_t count) = 0;
  // Elements written: all or 0.
  virtual uint32_t Write(const void* buffer, uint32_t size, uint32_t count) = 0;
  virtual uint32_t GetSize() = 0;
  // origin: 0 begin, 1 current, 2 end.
  virtual bool Seek(int32_t offset, int origin) = 0;
  virtual uint32_t Tell() = 0;
  virtual bool Rewind() = 0;
  virtual bool IsOpen() = 0;
  virtual ~IFile() = default;
};
