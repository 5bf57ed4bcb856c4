// Read-only files unpacked whole out of "KIVOPACK" archives: an entry of a
// directory archive ("<folder>.pak" standing for the folder) or the one file of a
// single-file archive beside where the file would be. An entry is unpacked whole
// at open; the archive itself stays open between opens, with its index, and the
// lookups that found it are kept too (pack_archive_cache.h, path_lookup_cache.h),
// so opening an entry of a known archive costs a few stats and one read.
#pragma once

#include <cstdint>
#include <string>

#include "files/file.h"
#include "files/packed_buffer.h"

class CPackArchive;

class CCompressFileBase : public IFile {
 public:
  CCompressFileBase() = default;
  ~CCompressFileBase() override;
  CCompressFileBase(const CCompressFileBase&) = delete;
  CCompressFileBase& operator=(const CCompressFileBase&) = delete;

  bool Create(const char* path, bool truncate) override;
  // 1 when loaded; see _Load.
  int Open(const char* path) override;
  void Close() override;
  uint32_t Read(void* buffer, uint32_t size, uint32_t count) override;
  uint32_t Write(const void* buffer, uint32_t size, uint32_t count) override;
  uint32_t GetSize() override { return m_Size; }
  // A position may lie past the end (reads there give 0); a negative one fails.
  bool Seek(int32_t offset, int origin) override;
  uint32_t Tell() override { return m_Position; }
  bool Rewind() override { return Seek(0, 0); }
  bool IsOpen() override { return m_Data != nullptr; }

  virtual int _Load(const char* path) = 0;
  virtual void FreeData();

 protected:
  // Reads size bytes at offset of an open archive and unpacks them as the file's data.
  bool LoadEntry(CPackArchive& archive, uint32_t offset, uint32_t size, const char* path, const char* who);

  uint8_t* m_Data = nullptr;
  uint32_t m_Size = 0;
  uint8_t* m_Cursor = nullptr;
  uint32_t m_Position = 0;
  CPackedBuffer m_Blob;
};

class CZipArchiveFile : public CCompressFileBase {
 public:
  // 1 loaded; -1 the archive was found but the entry is missing, damaged or does
  // not unpack; 0 no usable archive.
  int _Load(const char* path) override;
};

class CZipSingleFile : public CCompressFileBase {
 public:
  // The single-file archive of path exists and holds that file.
  static bool Exists(const char* path);
  int _Load(const char* path) override;
  // The single-file archive name of a path: base name followed by the signed
  // decimal values of the extension's bytes, ".pak".
  static std::string GetArchivePath(const std::string& path);
};

// Finds the directory archive that stands for a folder holding path: the file's
// folder with ".pak" appended, then its parent's, up to (not beyond) the program
// directory. innerName is the path relative to the archive's folder.
bool FindPackArchive(const std::string& path, std::string& archivePath, std::string& innerName);
