#include "foundation/shared_memory.h"

#include "platform/win32/handle_table.h"
#include "platform/win32/named_objects.h"

CSharedMemory::~CSharedMemory() { Close(); }

bool CSharedMemory::Create(const std::string& name, DWORD sizeLow, DWORD sizeHigh) {
  Close();
  HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, sizeHigh, sizeLow,
                                name.c_str());
  if (!h) return false;
  m_Mapping = h;
  m_Name = name;
  return true;
}

void* CSharedMemory::Map() {
  Unmap();
  if (!m_Mapping) return nullptr;
  m_Lock.Lock(m_Name + "MutexName");
  m_View = MapViewOfFile(m_Mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  return m_View;
}

void CSharedMemory::Unmap() {
  if (m_View) UnmapViewOfFile(m_View);
  m_View = nullptr;
  m_Lock.Unlock();
}

void CSharedMemory::Close() {
  Unmap();
  if (m_Mapping) CloseHandle(m_Mapping);
  m_Mapping = nullptr;
  m_Name.clear();
}
