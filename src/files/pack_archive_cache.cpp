#include "files/pack_archive_cache.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "files/file_cache_test_hooks.h"
#include "files/file_stamp.h"
#include "files/path_lookup_cache.h"
#include "foundation/logger.h"
#include "foundation/sjis_string.h"

namespace {

// A game has a handful of archives; archives of folders long gone leave the
// table least recently used first.
constexpr size_t kMaxArchives = 32;

struct KeptArchive {
  FileStamp folderStamp;
  FileStamp stamp;
  std::shared_ptr<CPackArchive> archive;
  uint64_t lastUse = 0;
};

struct ArchiveTable {
  std::mutex lock;  // std::mutex: taken a few times an open, where a CCriticalSection costs more
  std::unordered_map<std::string, KeptArchive> archives;  // lower-cased full path
  uint64_t uses = 0;
};

ArchiveTable& GetArchiveTable() {
  static ArchiveTable* table = new ArchiveTable;  // used by file opens during static destruction
  return *table;
}

std::atomic<uint64_t> g_Loads{0};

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

bool CPackArchive::ReadAt(uint32_t offset, void* buffer, uint32_t size) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_File.ReadAt(offset, buffer, size);
}

std::shared_ptr<CPackArchive> OpenPackArchive(const std::string& fullPath, PackKind kind, const char* who,
                                              int& failure) {
  failure = 0;
  const std::string key = StringToLower(fullPath);
  ArchiveTable& table = GetArchiveTable();
  // While the archive's folder keeps its stamp its name still leads to the file
  // kept open, so that file's own stamp (read through the handle) tells the rest.
  const std::string folder = GetParentFolder(fullPath);
  FileStamp folderBefore;
  const bool haveFolder = CPathLookupScope::GetFolderStamp(folder, folderBefore);
  if (haveFolder) {
    std::shared_ptr<CPackArchive> kept;
    FileStamp keptStamp;
    {
      std::lock_guard<std::mutex> lock(table.lock);
      const auto it = table.archives.find(key);
      if (it != table.archives.end() && it->second.folderStamp == folderBefore && it->second.archive->kind == kind) {
        kept = it->second.archive;
        keptStamp = it->second.stamp;
        it->second.lastUse = ++table.uses;
      }
    }
    FileStamp now;
    if (kept && GetFileStamp(kept->m_File, now) && now == keptStamp) return kept;
  }

  ++g_Loads;
  auto archive = std::make_shared<CPackArchive>();
  CWin32File& file = archive->m_File;
  if (!file.OpenRead(fullPath.c_str(), false)) return nullptr;
  FileStamp before;
  const bool stamped = GetFileStamp(file, before);
  archive->fileSize = file.GetSize();
  if (archive->fileSize == 0xFFFFFFFFu) return nullptr;
  if (!ReadArchiveHeader(file, kind, archive->fileSize, fullPath, who, archive->header)) {
    failure = -1;
    return nullptr;
  }
  archive->kind = kind;
  const uint32_t length = archive->header.length;
  if (kind == kPackKindDirectory) {
    std::vector<uint8_t> index(length);
    if (!file.Read(index.data(), length)) return nullptr;
    ParsePackIndex(index.data(), length, archive->index);
  } else {
    std::vector<uint8_t> entry(static_cast<size_t>(length) + 8);
    if (!file.Read(entry.data(), static_cast<uint32_t>(entry.size()))) return nullptr;
    if (!ParseSingleEntry(entry.data(), static_cast<uint32_t>(entry.size()), length, archive->fileSize,
                          archive->storedName, archive->single, fullPath.c_str())) {
      failure = -1;
      return nullptr;
    }
  }

  // Kept only when neither the file nor its folder changed while it was read, and
  // both stamps are settled.
  FileStamp after, folderAfter;
  if (!haveFolder || !stamped || !GetFileStamp(file, after) || after != before || after.size != archive->fileSize ||
      !GetFileStamp(folder, folderAfter) || folderAfter != folderBefore || !IsStampSettled(before) ||
      !IsStampSettled(folderBefore)) {
    return archive;
  }
  std::lock_guard<std::mutex> lock(table.lock);
  if (table.archives.size() >= kMaxArchives && table.archives.find(key) == table.archives.end()) {
    auto oldest = table.archives.begin();
    for (auto it = table.archives.begin(); it != table.archives.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    table.archives.erase(oldest);
  }
  table.archives[key] = KeptArchive{folderBefore, before, archive, ++table.uses};
  return archive;
}

void ClearPackArchives() {
  ArchiveTable& table = GetArchiveTable();
  std::lock_guard<std::mutex> lock(table.lock);
  table.archives.clear();
}

uint64_t GetPackArchiveLoadCount() {
  return g_Loads.load();
}

void ClearFileLayerCaches() {
  ClearPackArchives();
  ClearPathAnswers();
}
