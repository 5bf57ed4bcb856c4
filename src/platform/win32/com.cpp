#include "platform/win32/com.h"

#include <mutex>
#include <vector>

namespace {

thread_local int t_comCount = 0;

struct ComClass {
  CLSID clsid;
  win32::ComClassFactory factory;
};

std::mutex& ClassesMutex() {
  static std::mutex m;
  return m;
}
std::vector<ComClass>& Classes() {
  static std::vector<ComClass> classes;
  return classes;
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
  win32::ComClassFactory factory = nullptr;
  {
    std::lock_guard<std::mutex> lock(ClassesMutex());
    for (const ComClass& c : Classes())
      if (c.clsid == clsid) factory = c.factory;
  }
  if (!factory) return REGDB_E_CLASSNOTREG;
  HRESULT hr = factory(iid, object);
  if (FAILED(hr)) *object = nullptr;  // whatever a careless factory left there
  return hr;
}

namespace win32 {

int ComInitCount() { return t_comCount; }

void RegisterComClass(const CLSID& clsid, ComClassFactory factory) {
  std::lock_guard<std::mutex> lock(ClassesMutex());
  std::vector<ComClass>& classes = Classes();
  for (auto it = classes.begin(); it != classes.end(); ++it)
    if (it->clsid == clsid) {
      classes.erase(it);
      break;
    }
  if (factory) classes.push_back(ComClass{clsid, factory});
}

}  // namespace win32
