#include "files/disk_file.h"

#include "platform/win32/file_api.h"

namespace {
constexpr int kAttempts = 10;
}

CWin32File::~CWin32File() {
  Close();
}

bool CWin32File::IsOpen() const {
  return m_Handle != nullptr && m_Handle != INVALID_HANDLE_VALUE;
}

bool CWin32File::OpenRead(const char* path, bool queryOnly) {
  Close();
  HANDLE h = CreateFileA(path, queryOnly ? 0 : GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  m_Handle = h;
  return true;
}

bool CWin32File::OpenReadWrite(const char* path, bool truncate) {
  Close();
  m_Writable = false;
  HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, truncate ? CREATE_ALWAYS : OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  m_Handle = h;
  if (truncate) {
    SetFilePointer(m_Handle, 0, nullptr, FILE_BEGIN);
  } else {
    SetFilePointer(m_Handle, 0, nullptr, FILE_END);
  }
  m_Writable = true;
  return true;
}

void CWin32File::Close() {
  if (IsOpen()) CloseHandle(m_Handle);
  m_Handle = nullptr;
  m_Writable = false;
}

uint32_t CWin32File::GetSize() {
  if (!IsOpen()) return 0xFFFFFFFFu;
  return GetFileSize(m_Handle, nullptr);
}

bool CWin32File::GetSizeAndTimes(uint64_t& size, FILETIME& change, FILETIME& write) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!IsOpen() || !GetFileInformationByHandle(m_Handle, &information)) return false;
  size = (static_cast<uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  change = information.ftCreationTime;
  write = information.ftLastWriteTime;
  return true;
}

bool CWin32File::Seek(int32_t distance, int method) {
  if (!IsOpen()) return false;
  DWORD m;
  switch (method) {
    case 0: m = FILE_BEGIN; break;
    case 1: m = FILE_CURRENT; break;
    case 2: m = FILE_END; break;
    default: return false;
  }
  return SetFilePointer(m_Handle, distance, nullptr, m) != INVALID_SET_FILE_POINTER;
}

uint32_t CWin32File::Tell() {
  if (!IsOpen()) return 0;
  DWORD pos = SetFilePointer(m_Handle, 0, nullptr, FILE_CURRENT);
  return pos == INVALID_SET_FILE_POINTER ? 0 : pos;
}

bool CWin32File::Rewind() {
  if (!IsOpen()) return false;
  return SetFilePointer(m_Handle, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
}

bool CWin32File::Flush() {
  if (!IsOpen()) return false;
  return FlushFileBuffers(m_Handle) != FALSE;
}

bool CWin32File::Read(void* buffer, uint32_t n) {
  if (!IsOpen()) return false;
  return ReadFrom(Tell(), buffer, n);
}

bool CWin32File::ReadAt(uint32_t offset, void* buffer, uint32_t n) {
  if (!IsOpen() || offset > 0x7FFFFFFFu || !Seek(static_cast<int32_t>(offset), 0)) return false;
  return ReadFrom(offset, buffer, n);
}

bool CWin32File::ReadFrom(uint32_t start, void* buffer, uint32_t n) {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    DWORD got = 0;
    if (!ReadFile(m_Handle, p, n, &got, nullptr)) {
      SetFilePointer(m_Handle, static_cast<LONG>(start), nullptr, FILE_BEGIN);
      continue;
    }
    if (got == n) return true;
    if (Tell() == GetSize()) {
      SetFilePointer(m_Handle, static_cast<LONG>(start), nullptr, FILE_BEGIN);
      return false;
    }
    if (got == 0) return false;
    uint32_t done = got;
    bool retry = false;
    while (true) {
      DWORD more = 0;
      if (!ReadFile(m_Handle, p + done, n - done, &more, nullptr)) {
        retry = true;
        break;
      }
      done += more;
      if (done >= n) return true;
      if (Tell() == GetSize()) {
        retry = true;
        break;
      }
      if (more == 0) return false;
    }
    if (retry) SetFilePointer(m_Handle, static_cast<LONG>(start), nullptr, FILE_BEGIN);
  }
  SetFilePointer(m_Handle, static_cast<LONG>(start), nullptr, FILE_BEGIN);
  return false;
}

bool CWin32File::Write(const void* buffer, uint32_t n) {
  if (!IsOpen()) return false;
  const uint32_t start = Tell();
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    uint32_t done = 0;
    bool failed = false;
    while (done < n) {
      DWORD wrote = 0;
      if (!WriteFile(m_Handle, p + done, n - done, &wrote, nullptr) || wrote == 0) {
        failed = true;
        break;
      }
      done += wrote;
    }
    if (!failed) return true;
    SetFilePointer(m_Handle, static_cast<LONG>(start), nullptr, FILE_BEGIN);
  }
  SetFilePointer(m_Handle, static_cast<LONG>(start), nullptr, FILE_BEGIN);
  return false;
}

bool CDiskFile::Create(const char* path, bool truncate) {
  return m_File.OpenReadWrite(path, truncate);
}

int CDiskFile::Open(const char* path) {
  return m_File.OpenRead(path, false) ? 1 : 0;
}

void CDiskFile::Close() {
  m_File.Close();
}

uint32_t CDiskFile::Read(void* buffer, uint32_t size, uint32_t count) {
  if (count == 0 || size == 0) return 0;
  const uint64_t want = static_cast<uint64_t>(size) * count;
  if (want > 0xFFFFFFFFu) return 0;
  if (m_File.Read(buffer, static_cast<uint32_t>(want))) return count;
  const uint32_t pos = m_File.Tell();
  const uint32_t len = m_File.GetSize();
  if (len == 0xFFFFFFFFu || pos > len) return 0;
  if (static_cast<uint64_t>(pos) + want > len) {
    const uint32_t rest = len - pos;
    if (rest == 0) return 0;
    if (m_File.Read(buffer, rest)) return rest / size;
  }
  return 0;
}

uint32_t CDiskFile::Write(const void* buffer, uint32_t size, uint32_t count) {
  if (count == 0 || size == 0) return 0;
  const uint64_t want = static_cast<uint64_t>(size) * count;
  if (want > 0xFFFFFFFFu) return 0;
  return m_File.Write(buffer, static_cast<uint32_t>(want)) ? count : 0;
}

uint32_t CDiskFile::GetSize() {
  return m_File.GetSize();
}

bool CDiskFile::Seek(int32_t offset, int origin) {
  return m_File.Seek(offset, origin);
}

uint32_t CDiskFile::Tell() {
  return m_File.Tell();
}

bool CDiskFile::Rewind() {
  return m_File.Rewind();
}

bool CDiskFile::IsOpen() {
  return m_File.IsOpen();
}
