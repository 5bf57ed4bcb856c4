#include "platform/win32/com.h"

#include <mutex>
#include <vector>

namespace {
thread_local int t_comCount = 0;

struct Registration {
  CLSID clsid;
  win32::ClassFactory factory;
};

struct ClassRegistry {
  std::mutex mutex;
  std::vector<Registration> classes;
};

// Built on first use: factories register from static objects of other files.
ClassRegistry& Registry() {
  static ClassRegistry* registry = new ClassRegistry;  // never destroyed: used at exit too
  return *registry;
}
}  // namespace

HRESULT CoInitialize(LPVOID) { return t_comCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (t_comCount > 0) --t_comCount;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (t_comCount == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  win32::ClassFactory factory = nullptr;
  {
    ClassRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const Registration& c : r.classes)
      if (c.clsid == clsid) factory = c.factory;
  }
  if (!factory) return REGDB_E_CLASSNOTREG;
  return factory(iid, object);
}

namespace win32 {
int ComInitCount() { return t_comCount; }

void RegisterClassFactory(const CLSID& clsid, ClassFactory factory) {
  ClassRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (Registration& c : r.classes) {
    if (c.clsid == clsid) {
      c.factory = factory;
      return;
    }
  }
  r.classes.push_back({clsid, factory});
}
}  // namespace win32
