#include "files/pack_archive.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/disk_file.h"
#include "files/pack_format.h"
#include "foundation/file_finder.h"
#include "foundation/logger.h"
#include "foundation/path_utils.h"
#include "foundation/sjis_string.h"

namespace {

// path lies strictly inside folder (compared without regard to ASCII case).
bool IsInsideFolder(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.size() <= folder.size() + 1) return false;
  if (StringToLower(path.substr(0, folder.size())) != StringToLower(folder)) return false;
  return path[folder.size()] == '\\';
}

}  // namespace

CCompressFileBase::~CCompressFileBase() {
  Close();
}

bool CCompressFileBase::Create(const char*, bool) {
  Close();
  LogPrintf("CCompressFileBase::Create() 圧縮ファイルの作成には対応していません。");
  return false;
}

int CCompressFileBase::Open(const char* path) {
  Close();
  const int r = _Load(path);
  Rewind();
  return r;
}

void CCompressFileBase::Close() {
  FreeData();
  m_Data = nullptr;
  m_Size = 0;
  m_Cursor = nullptr;
  m_Position = 0;
}

void CCompressFileBase::FreeData() {
  m_Blob.FreeUnpacked();
}

uint32_t CCompressFileBase::Write(const void*, uint32_t, uint32_t) {
  LogPrintf("CCompressFileBase::Write() 圧縮ファイル書き出しには対応していません。");
  return 0;
}

uint32_t CCompressFileBase::Read(void* buffer, uint32_t size, uint32_t count) {
  if (count == 0 || size == 0 || m_Data == nullptr) return 0;
  const uint64_t want = static_cast<uint64_t>(size) * count;
  if (want > 0xFFFFFFFFu) return 0;
  if (m_Position >= m_Size) return 0;
  const uint64_t left = m_Size - m_Position;
  if (want <= left) {
    std::memcpy(buffer, m_Data + m_Position, want);
    m_Position += static_cast<uint32_t>(want);
    m_Cursor = m_Data + m_Position;
    return count;
  }
  std::memcpy(buffer, m_Data + m_Position, left);
  m_Position += static_cast<uint32_t>(left);
  m_Cursor = m_Data + m_Position;
  return static_cast<uint32_t>(left / size);
}

bool CCompressFileBase::Seek(int32_t offset, int origin) {
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = m_Position; break;
    case 2: base = m_Size; break;
    default: return false;
  }
  const int64_t target = base + offset;
  if (target < 0 || target > 0xFFFFFFFFll) return false;
  m_Position = static_cast<uint32_t>(target);
  // The cursor never points past the data.
  m_Cursor = m_Data ? m_Data + (m_Position < m_Size ? m_Position : m_Size) : nullptr;
  return true;
}

bool CCompressFileBase::LoadEntry(CWin32File& archive, uint32_t offset, uint32_t size, const char* path,
                                  const char* who) {
  if (!archive.Seek(static_cast<int32_t>(offset), 0) || archive.Tell() != offset) return false;
  uint8_t* packed = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size) + 8));
  if (packed == nullptr) {
    LogPrintf("%s メモリ割り当てに失敗！[%s][src_size:%ubyte]", who, path, size);
    Close();
    return false;
  }
  bool ok = archive.Read(packed, size);
  if (ok) {
    m_Blob.SetPacked(packed, size);
    ok = m_Blob.Unpack();
  }
  if (!ok) {
    std::free(packed);
    Close();
    return false;
  }
  m_Data = m_Blob.GetData();
  m_Size = m_Blob.GetUnpackedSize();
  m_Cursor = m_Data;
  m_Position = 0;
  std::free(packed);
  return true;
}

namespace {

// Reads the header of an archive file expected to be of the given kind and checks
// it against the file's size. A file too short for a header, without the magic or
// of the other kind is logged here, the other faults by CheckPackHeader.
bool ReadArchiveHeader(CWin32File& archive, PackKind kind, uint32_t fileSize, const std::string& archivePath,
                       const char* who, PackHeader& header) {
  uint8_t bytes[kPackHeaderSize];
  if (fileSize < kPackHeaderSize || !archive.Read(bytes, kPackHeaderSize) ||
      !ParsePackHeader(bytes, kPackHeaderSize, header) || header.kind != kind) {
    LogPrintf("%s アーカイブのヘッダが不正です。[%s][file:%u]", who, archivePath.c_str(), fileSize);
    return false;
  }
  return CheckPackHeader(header, fileSize, archivePath.c_str());
}

}  // namespace

bool FindPackArchive(const std::string& path, std::string& archivePath, std::string& innerName) {
  const std::string full = GetFullPath(path);
  const std::string root = GetModuleDirectory();
  std::string cur = full;
  std::string candidate;
  while (true) {
    const std::string dir = GetPathDirectory(cur);
    if (dir == cur) return false;
    // An archive for the program directory itself or anything above it would lie
    // outside the game folder.
    if (!IsInsideFolder(dir, root)) return false;
    candidate = dir + ".pak";
    if (CFileFinder::Exists(candidate)) break;
    cur = dir;
  }
  archivePath = candidate;
  innerName = full.size() > archivePath.size() - 3 ? full.substr(archivePath.size() - 3) : std::string();
  return true;
}

int CZipArchiveFile::_Load(const char* path) {
  std::string archivePath, innerName;
  if (!FindPackArchive(path, archivePath, innerName)) return 0;
  CWin32File archive;
  if (!archive.OpenRead(archivePath.c_str(), false)) return 0;
  const std::string wanted = StringToLower(CollapseBackslashes(ToBackslashes(innerName)));
  const std::string wantedSlash = ToForwardSlashes(wanted);
  const uint32_t fileSize = archive.GetSize();
  if (fileSize == 0xFFFFFFFFu) return 0;
  PackHeader header;
  if (!ReadArchiveHeader(archive, kPackKindDirectory, fileSize, archivePath, "CZipArchiveFile::_Load()", header)) {
    return -1;
  }
  std::vector<uint8_t> index(header.length);
  if (!archive.Read(index.data(), header.length)) return 0;
  PackEntryLocation location;
  const PackFindResult found = FindPackIndexEntry(index.data(), header.length, fileSize, wanted, wantedSlash,
                                                  location, archivePath.c_str());
  if (found != kPackEntryFound) return -1;
  index.clear();
  if (!LoadEntry(archive, location.offset, location.size, path, "CZipArchiveFile::_Load()")) return -1;
  return 1;
}

std::string CZipSingleFile::GetArchivePath(const std::string& path) {
  const std::string full = GetFullPath(path);
  std::string directory, fileName, name, extension;
  SplitPath(full, directory, fileName);
  SplitFileName(full, name, extension);
  std::string digits;
  for (char c : extension) digits += std::to_string(static_cast<int>(static_cast<signed char>(c)));
  return CollapseBackslashes(directory + "\\" + name + digits + ".pak");
}

namespace {

// Opens the single-file archive of path and reads its header and entry. False
// when there is none or it does not hold that file.
bool ReadSingleArchive(const char* path, CWin32File& archive, PackEntryLocation& location) {
  const std::string archivePath = CZipSingleFile::GetArchivePath(path);
  if (!CFileFinder::Exists(archivePath)) return false;
  if (!archive.OpenRead(archivePath.c_str(), false)) return false;
  const uint32_t fileSize = archive.GetSize();
  if (fileSize == 0xFFFFFFFFu) return false;
  PackHeader header;
  if (!ReadArchiveHeader(archive, kPackKindSingle, fileSize, archivePath, "CZipSingleFile::Exists()", header)) {
    return false;
  }
  std::vector<uint8_t> entry(static_cast<size_t>(header.length) + 8);
  if (!archive.Read(entry.data(), static_cast<uint32_t>(entry.size()))) return false;
  std::string stored;
  if (!ParseSingleEntry(entry.data(), static_cast<uint32_t>(entry.size()), header.length, fileSize, stored,
                        location, archivePath.c_str())) {
    return false;
  }
  std::string directory, fileName;
  SplitPath(GetFullPath(path), directory, fileName);
  return StringToLower(stored) == StringToLower(fileName);
}

}  // namespace

bool CZipSingleFile::Exists(const char* path) {
  CWin32File archive;
  PackEntryLocation location;
  return ReadSingleArchive(path, archive, location);
}

int CZipSingleFile::_Load(const char* path) {
  CWin32File archive;
  PackEntryLocation location;
  if (!ReadSingleArchive(path, archive, location)) return 0;
  return LoadEntry(archive, location.offset, location.size, path, "CZipSingleFile::_Load()") ? 1 : 0;
}
