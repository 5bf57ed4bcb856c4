#include "foundation/event.h"

#include "platform/win32/waitable.h"

CEvent::CEvent() : m_Handle(nullptr), m_Signalled(0) {
  Close();
  m_Handle = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

CEvent::~CEvent() {
  if (m_Handle) CloseHandle(m_Handle);
}

void CEvent::Set() {
  CCriticalLock lock(&m_Section);
  SetEvent(m_Handle);
  m_Signalled = 1;
}

void CEvent::Reset() {
  CCriticalLock lock(&m_Section);
  ResetEvent(m_Handle);
  m_Signalled = 0;
}

DWORD CEvent::Wait(DWORD ms) { return WaitForSingleObject(m_Handle, ms); }

bool CEvent::IsSet() {
  CCriticalLock lock(&m_Section);
  return m_Signalled != 0;
}

void CEvent::Create() {
  Close();
  m_Handle = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

void CEvent::Close() {
  if (m_Handle) CloseHandle(m_Handle);
  m_Handle = nullptr;
}

// The base constructor made an auto-reset event; replace it with a manual one
// so a stop request stays visible to every later wait.
CManualResetEvent::CManualResetEvent() { Create(); }

void CManualResetEvent::Create() {
  Close();
  m_Handle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}
