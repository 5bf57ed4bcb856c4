#include "platform/win32/com.h"

#include <mutex>
#include <vector>

namespace {
thread_local int t_comCount = 0;

struct ClassEntry {
  CLSID clsid;
  win32::ClassFactory factory;
};

// Function-local statics: layers register from their own static objects, in
// whatever order the program initialises them.
std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}
std::vector<ClassEntry>& Registry() {
  static std::vector<ClassEntry> entries;
  return entries;
}

win32::ClassFactory FindFactory(REFCLSID clsid) {
  std::lock_guard<std::mutex> lock(RegistryLock());
  for (const ClassEntry& e : Registry()) {
    if (e.clsid == clsid) return e.factory;
  }
  return nullptr;
}
}  // namespace

HRESULT CoInitialize(LPVOID) { return t_comCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (t_comCount > 0) --t_comCount;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD, REFIID iid, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  win32::ClassFactory factory = FindFactory(clsid);
  if (factory == nullptr) return REGDB_E_CLASSNOTREG;
  HRESULT hr = factory(iid, object);
  if (FAILED(hr)) *object = nullptr;
  return hr;
}

namespace win32 {
int ComInitCount() { return t_comCount; }

void RegisterClassFactory(REFCLSID clsid, ClassFactory factory) {
  std::lock_guard<std::mutex> lock(RegistryLock());
  std::vector<ClassEntry>& entries = Registry();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->clsid == clsid) {
      entries.erase(it);
      break;
    }
  }
  if (factory != nullptr) entries.push_back({clsid, factory});
}
}  // namespace win32
