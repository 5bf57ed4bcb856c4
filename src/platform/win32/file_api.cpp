#include "platform/win32/file_api.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/code_page.h"
#include "platform/win32/file_api_test_hooks.h"
#include "platform/win32/host_path.h"
#include "platform/win32/last_error.h"

namespace win32 {
namespace {

class FileObject : public KernelObject {
 public:
  FileObject(int fd, bool canRead, bool canWrite, bool limited)
      : fd(fd), canRead(canRead), canWrite(canWrite), limited(limited) {}
  ~FileObject() override { close(fd); }
  const char* Kind() const override { return "file"; }
  const int fd;
  const bool canRead;
  const bool canWrite;
  // Made in the folder of the test's write limit.
  const bool limited;
};

// The test's write limit (file_api_test_hooks.h): the folder, and the bytes
// left to write there (negative: the folder refuses new files).
struct WriteLimit {
  std::mutex mutex;
  std::string folder;
  int64_t left = 0;
};
WriteLimit& GetWriteLimit() {
  static WriteLimit limit;
  return limit;
}

bool InLimitedFolder(const std::string& host, bool* refused) {
  WriteLimit& l = GetWriteLimit();
  std::lock_guard<std::mutex> lock(l.mutex);
  *refused = l.left < 0;
  return !l.folder.empty() && host.size() > l.folder.size() && host.compare(0, l.folder.size(), l.folder) == 0 &&
         host[l.folder.size()] == '/';
}

class FindObject : public KernelObject {
 public:
  const char* Kind() const override { return "find"; }
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

std::shared_ptr<FileObject> LookupFile(HANDLE h) {
  auto f = LookupHandleAs<FileObject>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

void SetErrno(int err) { SetLastError(ErrorFromErrno(err)); }

bool IsDirectory(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FILETIME ToFileTime(const struct timespec& ts) {
  // 100 ns intervals since 1601-01-01.
  uint64_t t = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull +
               static_cast<uint64_t>(ts.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

void FillFromStat(const std::string& host, const struct stat& st, WIN32_FIND_DATAA* data) {
  std::memset(data, 0, sizeof *data);
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!S_ISDIR(st.st_mode) && access(host.c_str(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
  data->dwFileAttributes = attributes;
  data->ftCreationTime = ToFileTime(st.st_ctim);
  data->ftLastAccessTime = ToFileTime(st.st_atim);
  data->ftLastWriteTime = ToFileTime(st.st_mtim);
  if (!S_ISDIR(st.st_mode)) {
    uint64_t size = static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
  }
}

bool FillFindData(const std::string& host, const std::string& sjisName, WIN32_FIND_DATAA* data) {
  struct stat st;
  if (stat(host.c_str(), &st) != 0 && lstat(host.c_str(), &st) != 0) return false;
  if (sjisName.size() >= MAX_PATH) return false;
  FillFromStat(host, st, data);
  std::memcpy(data->cFileName, sjisName.c_str(), sjisName.size() + 1);
  return true;
}

char FoldByte(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Splits a Shift-JIS string into characters (a two-byte pair is one character).
std::vector<std::string> Characters(const std::string& s) {
  std::vector<std::string> chars;
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
      chars.push_back(s.substr(i, 2));
      ++i;
    } else {
      chars.push_back(std::string(1, FoldByte(s[i])));
    }
  }
  return chars;
}

// Windows wildcard match, letters compared without case.
bool WildcardMatch(const std::string& pattern, const std::string& name) {
  std::vector<std::string> p = Characters(pattern == "*.*" ? std::string("*") : pattern);
  std::vector<std::string> n = Characters(name);
  size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == "*") {
      star = pi++;
      mark = ni;
    } else if (pi < p.size() && (p[pi] == "?" || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == "*") ++pi;
  return pi == p.size();
}

// Position just after the last separator outside two-byte characters (0 if none).
size_t AfterLastSeparator(const char* s) {
  size_t after = 0;
  for (size_t i = 0; s[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsSjisLead(c) && s[i + 1]) {
      ++i;
    } else if (c == '\\' || c == '/') {
      after = i + 1;
    }
  }
  return after;
}

struct CommandLine {
  std::mutex mutex;
  bool set = false;
  std::string text;
};

CommandLine& GetCommandLineStore() {
  static CommandLine* store = new CommandLine;
  return *store;
}

std::string BuildCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string sjis = Utf8ToCp932(args[i]);
    if (i) line += ' ';
    bool quote = sjis.empty() || sjis.find_first_of(" \t") != std::string::npos;
    if (quote) line += '"';
    line += sjis;
    if (quote) line += '"';
  }
  return line;
}

void CopyBounded(const std::string& s, char* out, size_t capacity) {
  if (!out || capacity == 0) return;
  size_t n = std::min(s.size(), capacity - 1);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

}  // namespace

void SetCommandLineFromArgs(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
  CommandLine& store = GetCommandLineStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  store.text = BuildCommandLine(args);
  store.set = true;
}

void SetCommandLine(const char* commandLine) {
  CommandLine& store = GetCommandLineStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  store.text = commandLine ? commandLine : "";
  store.set = true;
}

}  // namespace win32

using namespace win32;

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*securityAttributes*/, DWORD creationDisposition,
                   DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string host;
  bool exists = false;
  if (!ResolveParentExists(fileName, &host, &exists)) return INVALID_HANDLE_VALUE;
  bool canRead = (desiredAccess & (GENERIC_READ | GENERIC_ALL)) != 0;
  bool canWrite = (desiredAccess & (GENERIC_WRITE | GENERIC_ALL)) != 0;
  int flags = O_CLOEXEC | (canWrite ? (canRead ? O_RDWR : O_WRONLY) : O_RDONLY);
  switch (creationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!canWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  if (exists && IsDirectory(host)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (exists && creationDisposition == CREATE_NEW) {
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
  }
  bool refused = false;
  const bool limited = canWrite && InLimitedFolder(host, &refused);
  if (limited && refused) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  int fd = open(host.c_str(), flags, 0644);
  if (fd < 0) {
    int err = errno;
    SetLastError(err == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(err));
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h = InsertHandle(std::make_shared<FileObject>(fd, canRead, canWrite, limited));
  bool reportExisting =
      exists && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
  SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED /*overlapped*/) {
  if (read) *read = 0;
  auto f = LookupFile(file);
  if (!f) return FALSE;
  if (!f->canRead) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD done = 0;
  char* p = static_cast<char*>(buffer);
  while (done < toRead) {
    ssize_t n = ::read(f->fd, p + done, toRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErrno(errno);
      if (read) *read = done;
      return FALSE;
    }
    if (n == 0) break;  // end of file
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED /*overlapped*/) {
  if (written) *written = 0;
  auto f = LookupFile(file);
  if (!f) return FALSE;
  if (!f->canWrite) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (f->limited) {
    WriteLimit& l = GetWriteLimit();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (int64_t(toWrite) > l.left) {
      // The disk is full: what fits is written, the rest is refused.
      const DWORD fits = DWORD(std::max<int64_t>(l.left, 0));
      const ssize_t n = fits ? ::write(f->fd, buffer, fits) : 0;
      l.left -= std::max<ssize_t>(n, 0);
      if (written) *written = DWORD(std::max<ssize_t>(n, 0));
      SetLastError(ERROR_DISK_FULL);
      return FALSE;
    }
    l.left -= toWrite;
  }
  DWORD done = 0;
  const char* p = static_cast<const char*>(buffer);
  while (done < toWrite) {
    ssize_t n = ::write(f->fd, p + done, toWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErrno(errno);
      if (written) *written = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
  auto f = LookupFile(file);
  if (!f) return INVALID_SET_FILE_POINTER;
  int64_t move = distanceHigh
                     ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                            static_cast<uint32_t>(distance))
                     : static_cast<int64_t>(distance);
  int64_t base = 0;
  switch (moveMethod) {
    case FILE_BEGIN: base = 0; break;
    case FILE_CURRENT: base = lseek(f->fd, 0, SEEK_CUR); break;
    case FILE_END: {
      struct stat st;
      base = fstat(f->fd, &st) == 0 ? st.st_size : -1;
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
  }
  if (base < 0) {
    SetErrno(errno);
    return INVALID_SET_FILE_POINTER;
  }
  int64_t target = base + move;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  if (lseek(f->fd, target, SEEK_SET) < 0) {
    SetErrno(errno);
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(target);
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  auto f = LookupFile(file);
  if (!f) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(f->fd, &st) != 0) {
    SetErrno(errno);
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL GetFileTime(HANDLE file, LPFILETIME creationTime, LPFILETIME lastAccessTime, LPFILETIME lastWriteTime) {
  auto f = LookupFile(file);
  if (!f) return FALSE;
  struct stat st;
  if (fstat(f->fd, &st) != 0) {
    SetErrno(errno);
    return FALSE;
  }
  if (creationTime) *creationTime = ToFileTime(st.st_ctim);
  if (lastAccessTime) *lastAccessTime = ToFileTime(st.st_atim);
  if (lastWriteTime) *lastWriteTime = ToFileTime(st.st_mtim);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
  auto f = LookupFile(file);
  if (!f) return FALSE;
  if (!information) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat st;
  if (fstat(f->fd, &st) != 0) {
    SetErrno(errno);
    return FALSE;
  }
  BY_HANDLE_FILE_INFORMATION& out = *information;
  out = BY_HANDLE_FILE_INFORMATION{};
  if (S_ISDIR(st.st_mode)) {
    out.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  } else {
    out.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) out.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    out.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    out.nFileSizeLow = static_cast<DWORD>(size);
  }
  out.ftCreationTime = ToFileTime(st.st_ctim);
  out.ftLastAccessTime = ToFileTime(st.st_atim);
  out.ftLastWriteTime = ToFileTime(st.st_mtim);
  out.dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  out.nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  const uint64_t index = static_cast<uint64_t>(st.st_ino);
  out.nFileIndexHigh = static_cast<DWORD>(index >> 32);
  out.nFileIndexLow = static_cast<DWORD>(index);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto f = LookupFile(file);
  if (!f) return FALSE;
  if (fsync(f->fd) != 0) {
    SetErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName) {
  std::string host;
  bool exists = false;
  if (!fileName || !ResolveParentExists(fileName, &host, &exists)) return FALSE;
  if (!exists) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (IsDirectory(host)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlink(host.c_str()) != 0) {
    SetErrno(errno);
    return FALSE;
  }
  return TRUE;
}

namespace {

std::atomic<uint64_t> g_directorySyncs{0};

std::string ParentDirectory(const std::string& host) {
  const size_t cut = host.rfind('/');
  return cut == std::string::npos || cut == 0 ? std::string("/") : host.substr(0, cut);
}

bool SyncDirectory(const std::string& host) {
  const int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    SetErrno(errno);
    return false;
  }
  const bool ok = fsync(fd) == 0;
  if (!ok) SetErrno(errno);
  close(fd);
  if (ok) ++g_directorySyncs;
  return ok;
}

}  // namespace

namespace win32::test {
uint64_t DirectorySyncCount() { return g_directorySyncs.load(); }

void SetWriteLimit(const char* folder, int64_t bytes) {
  std::string host;
  if (folder && *folder) {
    bool exists = false;
    if (!ResolveParentExists(folder, &host, &exists)) host.clear();
    while (host.size() > 1 && host.back() == '/') host.pop_back();
  }
  WriteLimit& l = GetWriteLimit();
  std::lock_guard<std::mutex> lock(l.mutex);
  l.folder = host;
  l.left = bytes;
}
}  // namespace win32::test

BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
  std::string from, to;
  bool fromExists = false, toExists = false;
  if (!existing || !target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!ResolveParentExists(existing, &from, &fromExists)) return FALSE;
  if (!fromExists) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (!ResolveParentExists(target, &to, &toExists)) return FALSE;
  bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
  if (toExists && from != to) {
    if (!replace) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    if (IsDirectory(to)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  int r;
  if (replace) {
    r = rename(from.c_str(), to.c_str());
  } else {
    // No replacement even if the target appears between the check and the rename.
    r = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (r != 0 && errno == EINVAL) r = rename(from.c_str(), to.c_str());
  }
  if (r != 0) {
    int err = errno;
    SetLastError(err == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(err));
    return FALSE;
  }
  if (flags & MOVEFILE_WRITE_THROUGH) {
    // A rename lives in the folder's entries: syncing the folder keeps the new
    // name across a power loss.
    const std::string toDir = ParentDirectory(to);
    const std::string fromDir = ParentDirectory(from);
    if (!SyncDirectory(toDir) || (fromDir != toDir && !SyncDirectory(fromDir))) return FALSE;
  }
  return TRUE;
}

BOOL MoveFileA(LPCSTR existing, LPCSTR target) { return MoveFileExA(existing, target, 0); }

BOOL GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS infoLevel, LPVOID fileInformation) {
  if (!fileName || !*fileName || !fileInformation || infoLevel != GetFileExInfoStandard ||
      std::strpbrk(fileName, "*?") != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A path spelled as on disk is one stat; otherwise each component is matched.
  std::string host;
  struct stat st;
  if (!ExactHostPath(fileName, &host) || stat(host.c_str(), &st) != 0) {
    bool exists = false;
    if (!ResolveParentExists(fileName, &host, &exists)) return FALSE;
    if (!exists || (stat(host.c_str(), &st) != 0 && lstat(host.c_str(), &st) != 0)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
  }
  WIN32_FIND_DATAA data;
  FillFromStat(host, st, &data);
  auto* out = static_cast<LPWIN32_FILE_ATTRIBUTE_DATA>(fileInformation);
  out->dwFileAttributes = data.dwFileAttributes;
  out->ftCreationTime = data.ftCreationTime;
  out->ftLastAccessTime = data.ftLastAccessTime;
  out->ftLastWriteTime = data.ftLastWriteTime;
  out->nFileSizeHigh = data.nFileSizeHigh;
  out->nFileSizeLow = data.nFileSizeLow;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

void GetSystemTimeAsFileTime(LPFILETIME systemTime) {
  if (!systemTime) return;
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  *systemTime = ToFileTime(ts);
}

HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData) {
  if (!fileName || !*fileName || !findData) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string path(fileName);
  size_t cut = AfterLastSeparator(fileName);
  std::string pattern = path.substr(cut);
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<FindObject>();
  if (pattern.find_first_of("*?") == std::string::npos) {
    std::string host;
    bool exists = false;
    if (!ResolveParentExists(path, &host, &exists)) return INVALID_HANDLE_VALUE;
    if (!exists) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    std::string real = host.substr(host.rfind('/') + 1);
    const std::string sjis = HostNameToWindows(real);
    WIN32_FIND_DATAA data;
    if (!FillFindData(host, sjis, &data)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    find->entries.push_back(data);
  } else {
    std::string dirPart = cut ? path.substr(0, cut) : std::string(".");
    std::string host;
    size_t missing = 0, count = 0;
    if (!ResolveHostPath(dirPart, &host, &missing, &count)) return INVALID_HANDLE_VALUE;
    if (missing != count || !IsDirectory(host)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    DIR* d = opendir(host.c_str());
    if (!d) {
      SetErrno(errno);
      return INVALID_HANDLE_VALUE;
    }
    std::vector<std::pair<std::string, std::string>> names;  // folded sjis, sjis
    while (struct dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (host == "/" && (name == "." || name == "..")) continue;
      const std::string sjis = HostNameToWindows(name);
      if (!WildcardMatch(pattern, sjis)) continue;
      std::string folded;
      for (char c : sjis) folded += FoldByte(c);
      names.emplace_back(folded, sjis);
    }
    closedir(d);
    // Folders list "." and ".." first, then names in case-insensitive order.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
      auto rank = [](const std::string& s) { return s == "." ? 0 : s == ".." ? 1 : 2; };
      if (rank(a.second) != rank(b.second)) return rank(a.second) < rank(b.second);
      return a.first < b.first;
    });
    for (const auto& n : names) {
      std::string utf8;
      if (!SjisToUtf8(n.second, &utf8)) continue;
      WIN32_FIND_DATAA data;
      if (FillFindData(host == "/" ? "/" + utf8 : host + "/" + utf8, n.second, &data)) {
        find->entries.push_back(data);
      }
    }
    if (find->entries.empty()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  }
  *findData = find->entries[0];
  find->next = 1;
  SetLastError(ERROR_SUCCESS);
  return InsertHandle(find);
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA findData) {
  auto f = LookupHandleAs<FindObject>(find);
  if (!f || !findData) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (f->next >= f->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *findData = f->entries[f->next++];
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  if (!LookupHandleAs<FindObject>(find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  RemoveHandle(find);
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES /*securityAttributes*/) {
  std::string host;
  bool exists = false;
  if (!pathName || !*pathName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (!ResolveParentExists(pathName, &host, &exists)) return FALSE;
  if (exists) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (mkdir(host.c_str(), 0755) != 0) {
    int err = errno;
    SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err));
    return FALSE;
  }
  return TRUE;
}

BOOL SetCurrentDirectoryA(LPCSTR pathName) {
  std::string host;
  size_t missing = 0, count = 0;
  if (!pathName || !*pathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!ResolveHostPath(pathName, &host, &missing, &count)) return FALSE;
  if (missing != count) {
    SetLastError(missing + 1 < count ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (chdir(host.c_str()) != 0) {
    int err = errno;
    SetLastError(err == ENOTDIR ? ERROR_DIRECTORY : ErrorFromErrno(err));
    return FALSE;
  }
  return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  // Never ends in a separator but at the root ("Z:\\"); a last byte 0x5C below it
  // is the trail byte of a double-byte character, and stays.
  const std::string cwd = FullWindowsPath(".");
  if (!buffer || bufferLength <= cwd.size()) return static_cast<DWORD>(cwd.size() + 1);
  std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
  return static_cast<DWORD>(cwd.size());
}

DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  std::string full = FullWindowsPath(fileName);
  if (!buffer || bufferLength <= full.size()) return static_cast<DWORD>(full.size() + 1);
  std::memcpy(buffer, full.c_str(), full.size() + 1);
  if (filePart) {
    size_t after = AfterLastSeparator(buffer);
    *filePart = buffer[after] ? buffer + after : nullptr;
  }
  return static_cast<DWORD>(full.size());
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  if (module) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string exe(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  if (n < 0) {
    SetErrno(errno);
    return 0;
  }
  exe.resize(static_cast<size_t>(n));
  std::string path = HostToWindowsPath(exe);
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  CopyBounded(path, fileName, size);
  if (path.size() >= size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

LPSTR GetCommandLineA() {
  CommandLine& store = GetCommandLineStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  if (!store.set) {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    while (start < raw.size()) {
      size_t end = raw.find('\0', start);
      if (end == std::string::npos) end = raw.size();
      args.push_back(raw.substr(start, end - start));
      start = end + 1;
    }
    store.text = BuildCommandLine(args);
    store.set = true;
  }
  return store.text.data();
}

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  std::string p = path ? path : "";
  std::string d;
  size_t pos = 0;
  if (p.size() >= 2 && p[1] == ':' && !IsSjisLead(static_cast<unsigned char>(p[0]))) {
    d = p.substr(0, 2);
    pos = 2;
  }
  size_t dirEnd = pos;   // one past the last separator
  size_t lastDot = std::string::npos;
  for (size_t i = pos; i < p.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (IsSjisLead(c) && i + 1 < p.size()) {
      ++i;
    } else if (c == '\\' || c == '/') {
      dirEnd = i + 1;
    } else if (c == '.') {
      lastDot = i;
    }
  }
  std::string directory = p.substr(pos, dirEnd - pos);
  std::string name, extension;
  if (lastDot != std::string::npos && lastDot >= dirEnd) {
    name = p.substr(dirEnd, lastDot - dirEnd);
    extension = p.substr(lastDot);
  } else {
    name = p.substr(dirEnd);
  }
  CopyBounded(d, drive, _MAX_DRIVE);
  CopyBounded(directory, dir, _MAX_DIR);
  CopyBounded(name, fname, _MAX_FNAME);
  CopyBounded(extension, ext, _MAX_EXT);
}
