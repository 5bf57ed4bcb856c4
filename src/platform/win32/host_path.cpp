#include "platform/win32/host_path.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win32/code_page.h"
#include "platform/win32/last_error.h"

namespace win32 {
namespace {

std::string FoldCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

// The component of a backslash-separated path that starts at or after *at (the
// separators before it skipped); *at is left past it. Empty at the end. A two-byte
// character is never cut: its trail byte may be 0x5C.
std::string_view NextComponent(std::string_view p, size_t* at) {
  size_t i = *at;
  while (i < p.size() && p[i] == '\\') ++i;
  const size_t begin = i;
  while (i < p.size() && p[i] != '\\') {
    i += (IsSjisLead(static_cast<unsigned char>(p[i])) && i + 1 < p.size()) ? 2 : 1;
  }
  *at = i;
  return p.substr(begin, i - begin);
}

// Splits on backslashes outside two-byte characters; empty parts are dropped.
std::vector<std::string> SplitComponents(std::string_view p) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (std::string_view c = NextComponent(p, &at); !c.empty(); c = NextComponent(p, &at)) {
    parts.emplace_back(c);
  }
  return parts;
}

std::string ToBackslashPath(std::string_view p) {
  std::string r(p);
  for (size_t i = 0; i < r.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(r[i]);
    if (IsSjisLead(c) && i + 1 < r.size()) {
      ++i;
    } else if (c == '/') {
      r[i] = '\\';
    }
  }
  return r;
}

bool EndsWithSeparator(std::string_view p) {
  // The last byte is a separator only when it is not the trail byte of a pair.
  bool last = false;
  for (size_t i = 0; i < p.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (IsSjisLead(c) && i + 1 < p.size()) {
      ++i;
      last = false;
    } else {
      last = (c == '\\');
    }
  }
  return last;
}

// The Windows form of the folder that getcwd last gave, kept: the host is asked
// each time (a change of folder by any means is seen), only the conversion is saved.
struct CurrentDirectoryForm {
  std::mutex mutex;
  std::string host;
  std::string windows;
};

std::string CurrentWindowsDirectory() {
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) return "Z:\\";
  static CurrentDirectoryForm* kept = new CurrentDirectoryForm;  // used by file calls of static destructors
  std::lock_guard<std::mutex> lock(kept->mutex);
  if (kept->windows.empty() || kept->host != buffer) {
    kept->windows = HostToWindowsPath(buffer);
    kept->host = buffer;
  }
  return kept->windows;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char UpperDrive(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

struct PathCache {
  std::mutex mutex;
  std::unordered_map<std::string, std::string> entries;  // dir + '\0' + folded name -> real name
};

PathCache& GetPathCache() {
  static PathCache* cache = new PathCache;  // outlives static destructors that touch files
  return *cache;
}

bool Exists(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// The real spelling of name inside dir, matched case-insensitively.
bool FindComponent(const std::string& dir, const std::string& name, std::string* actual) {
  if (name == "." || name == "..") {
    *actual = name;
    return Exists(Join(dir, name));
  }
  if (Exists(Join(dir, name))) {
    *actual = name;
    return true;
  }
  std::string folded = FoldCase(name);
  std::string key = dir + '\0' + folded;
  PathCache& cache = GetPathCache();
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto it = cache.entries.find(key);
    if (it != cache.entries.end()) {
      if (Exists(Join(dir, it->second))) {
        *actual = it->second;
        return true;
      }
      cache.entries.erase(it);
    }
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool found = false;
  while (struct dirent* e = readdir(d)) {
    if (FoldCase(e->d_name) == folded) {
      *actual = e->d_name;
      found = true;
      break;
    }
  }
  closedir(d);
  if (found) {
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.entries[key] = *actual;
  }
  return found;
}

}  // namespace

bool SjisToUtf8(std::string_view sjis, std::string* out) { return Cp932ToUtf8Exact(sjis, out); }

std::string HostNameToWindows(std::string_view name) { return Utf8ToCp932Escaping(name, "\\"); }

std::string HostToWindowsPath(std::string_view host) {
  // "/" never occurs in an escape nor as a trail byte, so it is the separator.
  std::string r = "Z:";
  for (char c : HostNameToWindows(host)) r += (c == '/') ? '\\' : c;
  if (r == "Z:") r += '\\';
  return r;
}

std::string FullWindowsPath(std::string_view path) {
  std::string p = ToBackslashPath(path);
  std::string prefix;
  std::string rest;
  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    prefix = "\\\\";
    rest = p.substr(2);
  } else if (p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == ':') {
    std::string drive{UpperDrive(p[0]), ':'};
    std::string r = p.substr(2);
    if (!r.empty() && r[0] == '\\') {
      prefix = drive + "\\";
      rest = r;
    } else {
      std::string cwd = CurrentWindowsDirectory();
      if (UpperDrive(cwd[0]) == drive[0]) {
        prefix = drive + "\\";
        rest = cwd.substr(2) + "\\" + r;
      } else {
        prefix = drive + "\\";
        rest = r;
      }
    }
  } else if (!p.empty() && p[0] == '\\') {
    prefix = CurrentWindowsDirectory().substr(0, 2) + "\\";
    rest = p;
  } else {
    std::string cwd = CurrentWindowsDirectory();
    prefix = cwd.substr(0, 2) + "\\";
    rest = cwd.substr(2) + "\\" + p;
  }
  // The components of rest are folded straight into the result: where each kept
  // one starts (its separator included) is remembered, so ".." cuts it off again.
  std::string r = std::move(prefix);
  r.reserve(r.size() + rest.size() + 1);
  size_t kept[64];
  std::vector<size_t> more;  // starts past the first 64
  size_t depth = 0;
  auto push = [&](size_t at) {
    if (depth < 64) {
      kept[depth] = at;
    } else {
      more.push_back(at);
    }
    ++depth;
  };
  auto pop = [&]() {
    --depth;
    if (depth < 64) return kept[depth];
    const size_t at = more.back();
    more.pop_back();
    return at;
  };
  size_t at = 0;
  for (std::string_view c = NextComponent(rest, &at); !c.empty(); c = NextComponent(rest, &at)) {
    if (c == ".") continue;
    if (c == "..") {
      if (depth > 0) r.resize(pop());
      continue;
    }
    push(r.size());
    if (depth > 1) r += '\\';
    r.append(c);
  }
  if (depth > 0 && EndsWithSeparator(p)) r += '\\';
  return r;
}

bool ResolveHostPath(std::string_view path, std::string* host, size_t* missingFrom,
                     size_t* components) {
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::string full = FullWindowsPath(path);
  if (full.size() < 3 || UpperDrive(full[0]) != 'Z' || full[1] != ':') {
    SetLastError(full.size() >= 2 && full[1] == ':' ? ERROR_PATH_NOT_FOUND : ERROR_BAD_PATHNAME);
    return false;
  }
  std::vector<std::string> parts = SplitComponents(std::string_view(full).substr(3));
  std::string cur = "/";
  size_t missing = parts.size();
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string utf8;
    if (!SjisToUtf8(parts[i], &utf8) || utf8.find('/') != std::string::npos) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
    std::string actual;
    if (missing == parts.size() && FindComponent(cur, utf8, &actual)) {
      cur = Join(cur, actual);
    } else {
      if (missing == parts.size()) missing = i;
      cur = Join(cur, utf8);
    }
  }
  *host = cur;
  if (missingFrom) *missingFrom = missing;
  if (components) *components = parts.size();
  return true;
}

bool ExactHostPath(std::string_view path, std::string* host) {
  if (path.empty()) return false;
  const std::string full = FullWindowsPath(path);
  if (full.size() < 3 || UpperDrive(full[0]) != 'Z' || full[1] != ':') return false;
  std::string cur;
  cur.reserve(full.size());
  std::string utf8;
  const std::string_view rest = std::string_view(full).substr(3);
  size_t at = 0;
  for (std::string_view part = NextComponent(rest, &at); !part.empty();
       part = NextComponent(rest, &at)) {
    // ASCII reads the same in both (the escape introducer is 0xFF).
    const bool ascii = std::all_of(part.begin(), part.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && !SjisToUtf8(part, &utf8)) return false;
    const std::string_view name = ascii ? part : std::string_view(utf8);
    if (name.find('/') != std::string_view::npos || name == "." || name == "..") return false;
    cur += '/';
    cur.append(name);
  }
  if (cur.empty()) cur = "/";
  *host = std::move(cur);
  return true;
}

bool ResolveParentExists(std::string_view path, std::string* host, bool* leafExists) {
  size_t missing = 0;
  size_t count = 0;
  if (!ResolveHostPath(path, host, &missing, &count)) return false;
  if (count > 0 && missing + 1 < count) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  *leafExists = (missing == count);
  return true;
}

DWORD ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOSPC: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EIO: return ERROR_GEN_FAILURE;
    default: return ERROR_GEN_FAILURE;
  }
}

void ClearPathCache() {
  PathCache& cache = GetPathCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.entries.clear();
}

}  // namespace win32
