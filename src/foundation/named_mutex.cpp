#include "foundation/named_mutex.h"

#include "foundation/sjis_string.h"
#include "platform/win32/file_api.h"
#include "platform/win32/handle_table.h"
#include "platform/win32/last_error.h"
#include "platform/win32/named_objects.h"
#include "platform/win32/waitable.h"

CNamedMutex::~CNamedMutex() { Close(); }

int CNamedMutex::Create(const std::string& name) {
  Close();
  HANDLE h = CreateMutexA(nullptr, TRUE, name.c_str());
  if (!h) return 0;
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  m_Handle = h;
  return existed ? 2 : 1;
}

DWORD CNamedMutex::Wait(DWORD milliseconds) {
  if (!m_Handle) return WAIT_FAILED;
  return WaitForSingleObject(m_Handle, milliseconds);
}

void CNamedMutex::Close() {
  if (!m_Handle) return;
  ReleaseMutex(m_Handle);
  CloseHandle(m_Handle);
  m_Handle = nullptr;
}

bool CNamedMutexLock::Lock(const std::string& name) {
  switch (m_Mutex.Create(name)) {
    case 1:
      return true;
    case 2:
      m_Mutex.Wait(INFINITE);
      return true;
    default:
      return false;
  }
}

void CNamedMutexLock::Unlock() { m_Mutex.Close(); }

CSingleInstanceGuard::CSingleInstanceGuard() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name = StringToUpper(ToForwardSlashes(std::string(path, n < MAX_PATH ? n : MAX_PATH - 1)));
  m_Handle = CreateMutexA(nullptr, TRUE, name.c_str());
  m_FirstInstance = GetLastError() != ERROR_ALREADY_EXISTS;
}

CSingleInstanceGuard::~CSingleInstanceGuard() {
  if (m_Handle) CloseHandle(m_Handle);
}
