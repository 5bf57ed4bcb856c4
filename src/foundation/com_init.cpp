#include "foundation/com_init.h"

#include <algorithm>

#include "foundation/singleton.h"
#include "platform/win32/com.h"
#include "platform/win32/thread.h"

namespace {

CPerThreadCounter& ComCounter() {
  static CPerThreadCounter counter;
  return counter;
}

CCriticalSection& ComSection() {
  static CCriticalSection section;
  return section;
}

// Built by start-up, before the program entry.
struct ComStatics {
  ComStatics() {
    ComSection();
    ComCounter();
  }
} g_comStatics;

}  // namespace

CPerThreadCounter::CPerThreadCounter() { CPerThreadCounterRegistry::GetInstance()->Add(this); }

CPerThreadCounter::~CPerThreadCounter() {
  Clear();
  if (!m_Detached) CPerThreadCounterRegistry::GetInstance()->Remove(this);
}

int32_t* CPerThreadCounter::GetCurrent() {
  CCriticalLock lock(&m_Section);
  uint32_t id = GetCurrentThreadId();
  for (Entry& e : m_Entries) {
    if (e.threadId == id) return e.value;
  }
  return nullptr;
}

void CPerThreadCounter::SetCurrent(int32_t value) {
  CCriticalLock lock(&m_Section);
  uint32_t id = GetCurrentThreadId();
  for (Entry& e : m_Entries) {
    if (e.threadId == id) {
      *e.value = value;
      return;
    }
  }
  m_Entries.push_back(Entry{id, new int32_t(value)});
}

void CPerThreadCounter::RemoveCurrent() {
  CCriticalLock lock(&m_Section);
  uint32_t id = GetCurrentThreadId();
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    if (it->threadId == id) {
      delete it->value;
      m_Entries.erase(it);
      return;
    }
  }
}

void CPerThreadCounter::Clear() {
  CCriticalLock lock(&m_Section);
  for (Entry& e : m_Entries) delete e.value;
  m_Entries.clear();
}

void CPerThreadCounter::SetDetached(int32_t flag) {
  CCriticalLock lock(&m_Section);
  m_Detached = flag;
}

CPerThreadCounterRegistry* CPerThreadCounterRegistry::GetInstance() {
  return CSingleton<CPerThreadCounterRegistry>::GetInstance();
}

void CPerThreadCounterRegistry::Add(IPerThreadCounter* counter) {
  CCriticalLock lock(&m_Section);
  m_Counters.push_back(counter);
}

void CPerThreadCounterRegistry::Remove(IPerThreadCounter* counter) {
  CCriticalLock lock(&m_Section);
  auto it = std::find(m_Counters.begin(), m_Counters.end(), counter);
  if (it != m_Counters.end()) m_Counters.erase(it);
}

void CPerThreadCounterRegistry::OnStartup() {
  CCriticalLock lock(&m_Section);
  for (IPerThreadCounter* c : m_Counters) c->SetDetached(1);
}

bool CoInitializeThread() {
  CCriticalLock lock(&ComSection());
  CPerThreadCounter& counter = ComCounter();
  if (!counter.GetCurrent()) counter.SetCurrent(0);
  int32_t value = *counter.GetCurrent();
  if (value == 0) {
    HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr)) {  // S_FALSE (already initialised here) counts as success
      counter.RemoveCurrent();
      return false;
    }
  }
  counter.SetCurrent(value + 1);
  return true;
}

void CoUninitializeThread() {
  CCriticalLock lock(&ComSection());
  CPerThreadCounter& counter = ComCounter();
  int32_t* current = counter.GetCurrent();
  if (!current) return;
  int32_t value = *current - 1;
  counter.SetCurrent(value);
  if (value <= 0) {
    CoUninitialize();
    counter.RemoveCurrent();
  }
}

int32_t GetCoInitializeCount() {
  int32_t* current = ComCounter().GetCurrent();
  return current ? *current : 0;
}
