#include "platform/win32/handle_table.h"

#include <mutex>
#include <unordered_map>

#include "platform/win32/last_error.h"

namespace win32 {
namespace {

struct Table {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  // Handle values step by 4 as on Windows; they start well above small integers
  // so a stray int is not mistaken for a handle.
  uintptr_t next = 0x1000;
};

Table& GetTable() {
  // Never destroyed: handles may be closed by static destructors at exit.
  static Table* table = new Table;
  return *table;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  if (!object) return nullptr;
  Table& t = GetTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  uintptr_t value = t.next;
  t.next += 4;
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  Table& t = GetTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.objects.end()) return nullptr;
  return it->second;
}

bool RemoveHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> dying;
  Table& t = GetTable();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end()) return false;
    dying = std::move(it->second);
    t.objects.erase(it);
  }
  // The object's destructor runs outside the table lock.
  return true;
}

size_t OpenHandleCount() {
  Table& t = GetTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.objects.size();
}

}  // namespace win32

BOOL CloseHandle(HANDLE handle) {
  if (!win32::RemoveHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
