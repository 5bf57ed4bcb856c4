#include "platform/win32/named_objects.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/win32/host_path.h"
#include "platform/win32/last_error.h"
#include "platform/win32/thread.h"
#include "platform/win32/waitable.h"

namespace win32 {
namespace {

// Byte 0: presence (shared by every holder); byte 1: mutex ownership.
constexpr off_t kPresenceByte = 0;
constexpr off_t kOwnerByte = 1;

bool LockByte(int fd, off_t byte, short type, bool wait) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

struct NameScope {
  std::mutex lock;
  std::string scope;
};

NameScope& Scope() {
  static NameScope* scope = new NameScope;
  return *scope;
}

// The name the registries and the shared files know: the user's names stand
// alone, a scope's carry the scope and a zero byte before them.
std::string ScopedName(const char* name) {
  NameScope& s = Scope();
  std::lock_guard<std::mutex> lock(s.lock);
  return s.scope.empty() ? std::string(name) : s.scope + '\0' + name;
}

std::string NameHash(const std::string& name) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[24];
  snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

std::string RuntimeDirectory() {
  for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* dir = getenv(var);
    struct stat st;
    if (dir && dir[0] == '/' && stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && access(dir, W_OK) == 0) return dir;
  }
  return "/tmp";
}

// A named file shared between processes; `created` tells whether no other
// process had it open.
class SharedFile {
 public:
  enum Kind { kLockFile, kSharedMemory };
  SharedFile(Kind kind, const std::string& name) : m_kind(kind) {
    std::string hash = NameHash(name);
    m_path = kind == kLockFile ? RuntimeDirectory() + "/advengine-" + std::to_string(getuid()) + "-mutex-" + hash + ".lock"
                               : "/advengine-" + std::to_string(getuid()) + "-map-" + hash;
  }
  ~SharedFile() { Close(); }

  // Opens (creating when missing) and takes the presence lock. A creator keeps
  // the presence lock exclusive until Publish, so that others wait until it
  // has prepared the contents.
  bool Open() {
    for (int attempt = 0; attempt < 100; ++attempt) {
      int fd = m_kind == kLockFile ? open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)
                                   : shm_open(m_path.c_str(), O_RDWR | O_CREAT, 0600);
      if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
      }
      bool created = LockByte(fd, kPresenceByte, F_WRLCK, false);
      if (!created && !LockByte(fd, kPresenceByte, F_RDLCK, true)) {
        SetLastError(ErrorFromErrno(errno));
        close(fd);
        return false;
      }
      // The last holder may have removed the name between our open and our lock.
      struct stat st;
      if (fstat(fd, &st) == 0 && st.st_nlink == 0) {
        close(fd);
        continue;
      }
      m_fd = fd;
      m_created = created;
      return true;
    }
    SetLastError(ERROR_GEN_FAILURE);
    return false;
  }
  // Lets other openers in (a creator's exclusive presence lock becomes shared).
  void Publish() {
    if (m_created) LockByte(m_fd, kPresenceByte, F_RDLCK, false);
  }
  // Closes; the last holder removes the name.
  void Close() {
    if (m_fd < 0) return;
    if (LockByte(m_fd, kPresenceByte, F_WRLCK, false)) {
      if (m_kind == kLockFile) {
        unlink(m_path.c_str());
      } else {
        shm_unlink(m_path.c_str());
      }
    }
    close(m_fd);
    m_fd = -1;
  }
  int fd() const { return m_fd; }
  bool created() const { return m_created; }

 private:
  Kind m_kind;
  std::string m_path;
  int m_fd = -1;
  bool m_created = false;
};

// --- mutexes ---

class MutexObject;

struct MutexRegistry {
  std::mutex lock;
  std::map<std::string, std::weak_ptr<MutexObject>> byName;
};

MutexRegistry& Mutexes() {
  static MutexRegistry* registry = new MutexRegistry;
  return *registry;
}

class MutexObject : public Waitable {
 public:
  explicit MutexObject(std::string name) : m_name(std::move(name)) {}
  ~MutexObject() override {
    if (!m_name.empty()) {
      MutexRegistry& r = Mutexes();
      std::lock_guard<std::mutex> lock(r.lock);
      auto it = r.byName.find(m_name);
      if (it != r.byName.end() && it->second.expired()) r.byName.erase(it);
    }
    // The file closes with m_file: ownership and presence go with it.
  }
  const char* Kind() const override { return "mutex"; }

  bool OpenNamed() {
    m_file = std::make_unique<SharedFile>(SharedFile::kLockFile, m_name);
    if (!m_file->Open()) return false;
    m_file->Publish();
    return true;
  }
  bool CreatedHere() const { return !m_file || m_file->created(); }

  // Called with WaitLock() held.
  DWORD TryWait() override {
    DWORD self = GetCurrentThreadId();
    if (m_owner == self) {
      ++m_count;
      return WAIT_OBJECT_0;
    }
    if (m_owner != 0) return WAIT_TIMEOUT;
    if (m_file && !LockByte(m_file->fd(), kOwnerByte, F_WRLCK, false)) return WAIT_TIMEOUT;
    m_owner = self;
    m_count = 1;
    return WAIT_OBJECT_0;
  }
  // Another process may release at any time: waiters look again this often.
  DWORD PollMs() const override { return m_file ? 2 : 0; }

  bool Release() {
    std::lock_guard<std::mutex> lock(WaitLock());
    if (m_owner != GetCurrentThreadId() || m_count == 0) return false;
    if (--m_count == 0) {
      m_owner = 0;
      if (m_file) LockByte(m_file->fd(), kOwnerByte, F_UNLCK, false);
      SignalWaiters();
    }
    return true;
  }

 private:
  std::string m_name;
  std::unique_ptr<SharedFile> m_file;  // null for an unnamed mutex
  DWORD m_owner = 0;
  uint32_t m_count = 0;
};

// --- mappings ---

class MappingState;

struct MappingRegistry {
  std::mutex lock;
  std::map<std::string, std::weak_ptr<MappingState>> byName;
  std::map<uintptr_t, std::pair<size_t, std::shared_ptr<MappingState>>> views;
};

MappingRegistry& Mappings() {
  static MappingRegistry* registry = new MappingRegistry;
  return *registry;
}

class MappingState {
 public:
  explicit MappingState(std::string name) : m_name(std::move(name)) {}
  ~MappingState() {
    if (!m_name.empty()) {
      MappingRegistry& r = Mappings();
      std::lock_guard<std::mutex> lock(r.lock);
      auto it = r.byName.find(m_name);
      if (it != r.byName.end() && it->second.expired()) r.byName.erase(it);
    }
    if (m_memfd >= 0) close(m_memfd);
  }
  // Creates or opens; *existed tells whether it was there already.
  bool Open(uint64_t size, bool* existed) {
    if (m_name.empty()) {
      m_memfd = memfd_create("advengine-mapping", MFD_CLOEXEC);
      if (m_memfd < 0 || ftruncate(m_memfd, static_cast<off_t>(size)) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
      }
      m_size = size;
      *existed = false;
      return true;
    }
    m_file = std::make_unique<SharedFile>(SharedFile::kSharedMemory, m_name);
    if (!m_file->Open()) return false;
    if (m_file->created()) {
      // Whatever an earlier holder left is dropped: a new mapping is all zeros.
      if (ftruncate(m_file->fd(), 0) != 0 || ftruncate(m_file->fd(), static_cast<off_t>(size)) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
      }
      m_size = size;
    } else {
      struct stat st;
      if (fstat(m_file->fd(), &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
      }
      m_size = static_cast<uint64_t>(st.st_size);
    }
    m_file->Publish();
    *existed = !m_file->created();
    return true;
  }
  int fd() const { return m_file ? m_file->fd() : m_memfd; }
  uint64_t size() const { return m_size; }

 private:
  std::string m_name;
  std::unique_ptr<SharedFile> m_file;
  int m_memfd = -1;
  uint64_t m_size = 0;
};

class MappingObject : public KernelObject {
 public:
  explicit MappingObject(std::shared_ptr<MappingState> state) : state(std::move(state)) {}
  const char* Kind() const override { return "file mapping"; }
  std::shared_ptr<MappingState> state;
};

}  // namespace
}  // namespace win32

using namespace win32;

void SetNamedObjectScope(const std::string& scope) {
  NameScope& s = Scope();
  std::lock_guard<std::mutex> lock(s.lock);
  s.scope = scope;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  std::shared_ptr<MutexObject> mutex;
  std::shared_ptr<MutexObject> failed;  // dies after the registry lock is left
  bool existed = false;
  if (name && *name) {
    MutexRegistry& r = Mutexes();
    std::string key = ScopedName(name);
    std::lock_guard<std::mutex> lock(r.lock);
    mutex = r.byName[key].lock();
    if (mutex) {
      existed = true;
    } else {
      mutex = std::make_shared<MutexObject>(key);
      if (!mutex->OpenNamed()) {
        DWORD error = GetLastError();
        r.byName.erase(key);
        failed = std::move(mutex);
        SetLastError(error);
        return nullptr;
      }
      existed = !mutex->CreatedHere();
      r.byName[key] = mutex;
    }
  } else {
    mutex = std::make_shared<MutexObject>(std::string());
  }
  if (!existed && initialOwner) {
    std::lock_guard<std::mutex> lock(WaitLock());
    mutex->TryWait();
  }
  HANDLE h = InsertHandle(mutex);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = LookupHandleAs<MutexObject>(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!mutex->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name) {
  uint64_t size = (static_cast<uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
  if (file != INVALID_HANDLE_VALUE || size == 0 || (protect & 0xFFu) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<MappingState> state;
  std::shared_ptr<MappingState> failed;  // dies after the registry lock is left
  bool existed = false;
  if (name && *name) {
    MappingRegistry& r = Mappings();
    std::string key = ScopedName(name);
    std::lock_guard<std::mutex> lock(r.lock);
    state = r.byName[key].lock();
    if (state) {
      existed = true;
    } else {
      state = std::make_shared<MappingState>(key);
      if (!state->Open(size, &existed)) {
        DWORD error = GetLastError();
        r.byName.erase(key);
        failed = std::move(state);
        SetLastError(error);
        return nullptr;
      }
      r.byName[key] = state;
    }
  } else {
    state = std::make_shared<MappingState>(std::string());
    if (!state->Open(size, &existed)) return nullptr;
  }
  HANDLE h = InsertHandle(std::make_shared<MappingObject>(state));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
  auto object = LookupHandleAs<MappingObject>(mapping);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
  uint64_t size = object->state->size();
  if (offset % static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) != 0 || offset >= size ||
      (bytes && bytes > size - offset)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  size_t length = bytes ? bytes : static_cast<size_t>(size - offset);
  int prot = (desiredAccess & FILE_MAP_WRITE) ? PROT_READ | PROT_WRITE : PROT_READ;
  void* view = mmap(nullptr, length, prot, MAP_SHARED, object->state->fd(), static_cast<off_t>(offset));
  if (view == MAP_FAILED) {
    SetLastError(ErrorFromErrno(errno));
    return nullptr;
  }
  MappingRegistry& r = Mappings();
  std::lock_guard<std::mutex> lock(r.lock);
  r.views[reinterpret_cast<uintptr_t>(view)] = {length, object->state};
  return view;
}

BOOL UnmapViewOfFile(LPCVOID baseAddress) {
  std::shared_ptr<MappingState> keep;  // released outside the registry lock
  {
    MappingRegistry& r = Mappings();
    std::lock_guard<std::mutex> lock(r.lock);
    auto it = r.views.find(reinterpret_cast<uintptr_t>(baseAddress));
    if (it == r.views.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    munmap(const_cast<void*>(baseAddress), it->second.first);
    keep = std::move(it->second.second);
    r.views.erase(it);
  }
  return TRUE;
}
