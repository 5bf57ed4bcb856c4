#include "files/pack_archive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/pack_archive_cache.h"
#include "files/pack_format.h"
#include "files/path_lookup_cache.h"
#include "foundation/logger.h"
#include "foundation/path_utils.h"
#include "foundation/sjis_string.h"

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
  CPathLookupScope scope;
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

namespace {

// The packed bytes of an entry are read into a buffer each thread keeps (up to
// kKeptPackedBytes), so opening many small entries allocates only their unpacked data.
constexpr size_t kKeptPackedBytes = 1u << 20;

// Set once the thread's buffer is gone (a file opened by a later thread-exit or
// static destructor gets a buffer of its own).
thread_local bool t_ScratchGone = false;

struct PackedScratch {
  uint8_t* bytes = nullptr;
  size_t capacity = 0;
  ~PackedScratch() {
    std::free(bytes);
    bytes = nullptr;
    capacity = 0;
    t_ScratchGone = true;
  }
};

// A buffer of at least size bytes: the thread's own, or a new one the caller frees
// (ownedOut) when the entry is larger than the kept buffer may grow; null when none
// can be had.
uint8_t* GetPackedBuffer(size_t size, uint8_t*& ownedOut) {
  ownedOut = nullptr;
  if (size > kKeptPackedBytes || t_ScratchGone) {
    ownedOut = static_cast<uint8_t*>(std::malloc(size));
    return ownedOut;
  }
  thread_local PackedScratch scratch;
  if (scratch.capacity < size) {
    const size_t grown = std::min(kKeptPackedBytes, std::max({size, scratch.capacity * 2, size_t(64) << 10}));
    std::free(scratch.bytes);
    scratch.capacity = 0;
    scratch.bytes = static_cast<uint8_t*>(std::malloc(grown));
    if (scratch.bytes == nullptr) return nullptr;
    scratch.capacity = grown;
  }
  return scratch.bytes;
}

}  // namespace

bool CCompressFileBase::LoadEntry(CPackArchive& archive, uint32_t offset, uint32_t size, const char* path,
                                  const char* who) {
  uint8_t* owned = nullptr;
  // Room for the blob and 8 spare bytes, as the unpacker has always been given.
  uint8_t* packed = GetPackedBuffer(static_cast<size_t>(size) + 8, owned);
  if (packed == nullptr) {
    LogPrintf("%s メモリ割り当てに失敗！[%s][src_size:%ubyte]", who, path, size);
    Close();
    return false;
  }
  bool ok = archive.ReadAt(offset, packed, size);
  if (ok) {
    m_Blob.SetPacked(packed, size);
    ok = m_Blob.Unpack();
  }
  std::free(owned);
  if (!ok) {
    Close();
    return false;
  }
  m_Data = m_Blob.GetData();
  m_Size = m_Blob.GetUnpackedSize();
  m_Cursor = m_Data;
  m_Position = 0;
  return true;
}

bool FindPackArchive(const std::string& path, std::string& archivePath, std::string& innerName) {
  const std::string full = FullPathOf(path);
  std::string cur = full;
  std::string candidate;
  while (true) {
    const std::string dir = GetParentFolder(cur);
    if (dir == cur) return false;
    // An archive for the program directory itself or anything above it would lie
    // outside the game folder.
    if (!IsLowerPathInsideProgramDirectory(StringToLower(dir))) return false;
    candidate = dir + ".pak";
    if (PathExistsCached(candidate)) break;
    cur = dir;
  }
  archivePath = candidate;
  innerName = full.size() > archivePath.size() - 3 ? full.substr(archivePath.size() - 3) : std::string();
  return true;
}

int CZipArchiveFile::_Load(const char* path) {
  std::string archivePath, innerName;
  if (!FindPackArchive(path, archivePath, innerName)) return 0;
  int failure = 0;
  const std::shared_ptr<CPackArchive> archive =
      OpenPackArchive(archivePath, kPackKindDirectory, "CZipArchiveFile::_Load()", failure);
  if (!archive) return failure;
  const std::string wanted = StringToLower(NormalizeBackslashes(innerName));
  const std::string wantedSlash = ToForwardSlashes(wanted);
  PackEntryLocation location;
  const PackFindResult found =
      FindPackIndexEntry(archive->index, archive->fileSize, wanted, wantedSlash, location, archivePath.c_str());
  if (found != kPackEntryFound) return -1;
  if (!LoadEntry(*archive, location.offset, location.size, path, "CZipArchiveFile::_Load()")) return -1;
  return 1;
}

std::string CZipSingleFile::GetArchivePath(const std::string& path) {
  const std::string full = FullPathOf(path);
  std::string directory, fileName, name, extension;
  SplitPath(full, directory, fileName);
  SplitFileName(full, name, extension);
  std::string digits;
  for (char c : extension) digits += std::to_string(static_cast<int>(static_cast<signed char>(c)));
  return CollapseBackslashes(directory + "\\" + name + digits + ".pak");
}

namespace {

// The single-file archive of path when there is one and it holds that file.
std::shared_ptr<CPackArchive> OpenSingleArchive(const char* path) {
  const std::string archivePath = CZipSingleFile::GetArchivePath(path);
  if (!PathExistsCached(archivePath)) return nullptr;
  int failure = 0;
  std::shared_ptr<CPackArchive> archive =
      OpenPackArchive(archivePath, kPackKindSingle, "CZipSingleFile::Exists()", failure);
  if (!archive) return nullptr;
  std::string directory, fileName;
  SplitPath(FullPathOf(path), directory, fileName);
  if (StringToLower(archive->storedName) != StringToLower(fileName)) return nullptr;
  return archive;
}

}  // namespace

bool CZipSingleFile::Exists(const char* path) {
  return OpenSingleArchive(path) != nullptr;
}

int CZipSingleFile::_Load(const char* path) {
  const std::shared_ptr<CPackArchive> archive = OpenSingleArchive(path);
  if (!archive) return 0;
  return LoadEntry(*archive, archive->single.offset, archive->single.size, path, "CZipSingleFile::_Load()") ? 1 : 0;
}
