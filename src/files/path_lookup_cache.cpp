#include "files/path_lookup_cache.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "files/file_cache_test_hooks.h"
#include "files/file_stamp.h"
#include "foundation/file_finder.h"
#include "foundation/path_utils.h"
#include "foundation/sjis_string.h"

namespace {

// Answers beyond this many are dropped all at once (folders of old game folders
// that tests made and removed never ask again).
constexpr size_t kMaxAnswers = 16384;

struct Answer {
  std::string folder;
  FileStamp stamp;
  bool exists = false;
};

struct AnswerTable {
  std::mutex lock;  // std::mutex: taken a few times an open, where a CCriticalSection costs more
  std::unordered_map<std::string, Answer> answers;  // lower-cased full path
};

AnswerTable& GetAnswerTable() {
  static AnswerTable* table = new AnswerTable;  // used by file opens during static destruction
  return *table;
}

std::atomic<uint64_t> g_DiskLookups{0};

// The outermost scope of the thread (a plain pointer: it outlives nothing).
thread_local CPathLookupScope* t_Outermost = nullptr;

// Normalizing changes nothing. A trail byte equal to "\\" may make a path look
// unnormalized, which only costs the full pass; "/" is never a trail byte.
bool IsNormalized(const std::string& path) {
  return path.find('/') == std::string::npos && path.find("\\\\", 1) == std::string::npos;
}

bool IsAtOrInsideFolder(const std::string& path, const std::string& folder) {
  return StringToLower(path) == StringToLower(folder) || IsInsideFolder(path, folder);
}

// The nearest folder above path that exists, not above root, with its stamp.
bool FindDecidingFolder(const std::string& path, const std::string& root, std::string& folder, FileStamp& stamp) {
  std::string cur = path;
  while (true) {
    const std::string dir = GetParentFolder(cur);
    if (dir == cur || !IsAtOrInsideFolder(dir, root)) return false;
    if (GetFileStamp(dir, stamp) && stamp.isFolder) {
      folder = dir;
      return true;
    }
    cur = dir;
  }
}

}  // namespace

std::string GetParentFolder(const std::string& path) {
  if (!IsNormalized(path)) return GetPathDirectory(path);
  // The cut of GetPathDirectory: the last backslash that follows some other
  // character and is not the last character.
  size_t cut = std::string::npos;
  bool seenOther = false;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsSjisLeadByte(c)) {
      ++i;
      seenOther = true;
    } else if (c == '\\') {
      if (seenOther && i + 1 != path.size()) cut = i;
    } else {
      seenOther = true;
    }
  }
  return cut == std::string::npos ? path : path.substr(0, cut);
}

std::string NormalizeBackslashes(const std::string& path) {
  return IsNormalized(path) ? path : CollapseBackslashes(ToBackslashes(path));
}

std::string FullPathOf(const std::string& path) {
  // GetFullPath of a full path is the normalized path itself.
  return IsAbsolutePath(path) ? NormalizeBackslashes(path) : GetFullPath(path);
}

CPathLookupScope::CPathLookupScope() {
  if (t_Outermost == nullptr) {
    t_Outermost = this;
    m_Outermost = true;
  }
}

CPathLookupScope::~CPathLookupScope() {
  if (m_Outermost) t_Outermost = nullptr;
}

bool CPathLookupScope::GetFolderStamp(const std::string& folder, FileStamp& stamp) {
  CPathLookupScope* scope = t_Outermost;
  if (scope != nullptr) {
    for (const auto& s : scope->m_Stamps) {
      if (s.first == folder) {
        stamp = s.second;
        return true;
      }
    }
  }
  if (!GetFileStamp(folder, stamp)) return false;
  if (scope != nullptr) scope->m_Stamps.emplace_back(folder, stamp);
  return true;
}

bool IsInsideFolder(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.size() <= folder.size() + 1) return false;
  if (StringToLower(path.substr(0, folder.size())) != StringToLower(folder)) return false;
  return path[folder.size()] == '\\';
}

const std::string& GetProgramDirectoryCached() {
  static const std::string directory = GetModuleDirectory();
  return directory;
}

bool IsLowerPathInsideProgramDirectory(const std::string& lowerPath) {
  const std::string& root = GetProgramDirectoryCached();
  static const std::string lowerRoot = StringToLower(root);
  // The lower-cased path starts with the lower-cased root exactly when its first
  // bytes, lower-cased, do (a cut inside a two-byte character keeps a lead byte,
  // which no lower-casing changes).
  return !root.empty() && lowerPath.size() > root.size() + 1 && lowerPath.compare(0, root.size(), lowerRoot) == 0 &&
         lowerPath[root.size()] == '\\';
}

bool PathExistsCached(const std::string& fullPath) {
  const std::string& root = GetProgramDirectoryCached();
  const std::string key = StringToLower(fullPath);
  if (!IsLowerPathInsideProgramDirectory(key) || std::strpbrk(fullPath.c_str(), "*?") != nullptr) {
    return CFileFinder::Exists(fullPath);
  }
  AnswerTable& table = GetAnswerTable();
  Answer kept;
  bool have = false;
  {
    std::lock_guard<std::mutex> lock(table.lock);
    const auto it = table.answers.find(key);
    if (it != table.answers.end()) {
      kept = it->second;
      have = true;
    }
  }
  FileStamp now;
  if (have && CPathLookupScope::GetFolderStamp(kept.folder, now) && now == kept.stamp) return kept.exists;

  // Looked for on disk between two readings of the deciding folder: an answer is
  // kept only when nothing changed in that folder meanwhile.
  ++g_DiskLookups;
  Answer fresh;
  const bool decided = FindDecidingFolder(fullPath, root, fresh.folder, fresh.stamp);
  fresh.exists = CFileFinder::Exists(fullPath);
  if (!decided || !IsStampSettled(fresh.stamp)) return fresh.exists;
  Answer again;
  if (!FindDecidingFolder(fullPath, root, again.folder, again.stamp) || again.folder != fresh.folder ||
      again.stamp != fresh.stamp) {
    return fresh.exists;
  }
  std::lock_guard<std::mutex> lock(table.lock);
  if (table.answers.size() >= kMaxAnswers) table.answers.clear();
  table.answers[key] = fresh;
  return fresh.exists;
}

uint64_t GetPathDiskLookupCount() {
  return g_DiskLookups.load();
}

void ClearPathAnswers() {
  AnswerTable& table = GetAnswerTable();
  std::lock_guard<std::mutex> lock(table.lock);
  table.answers.clear();
}
