// COM: initialisation counted per thread (the first CoInitialize of a thread
// answers S_OK, later ones S_FALSE; each CoUninitialize ends one) and object
// creation by class id. Classes are in-process only: a platform library
// registers a factory for each class it provides (RegisterComClass), and
// CoCreateInstance asks that factory for the interface.
#pragma once

#include "platform/win32/win_types.h"

#define CLSCTX_INPROC_SERVER 0x1
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

// Creates an object of the class and answers the interface iid of it in
// *object (null on failure). Fails with CO_E_NOTINITIALIZED on a thread
// without CoInitialize, REGDB_E_CLASSNOTREG for a class nobody registered or
// a context without CLSCTX_INPROC_SERVER, CLASS_E_NOAGGREGATION with an outer
// object, else with what the factory answers.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);

namespace win32 {
// How often the calling thread is initialised (for tests).
int ComInitCount();

// Makes a new object and answers its interface iid (E_NOINTERFACE when it has
// none).
typedef HRESULT (*ComClassFactory)(REFIID iid, void** object);
// A later registration of the same class replaces the earlier one; a null
// factory removes the class. Safe during static initialisation (layers
// register from a static object in the file that defines the class id).
void RegisterComClass(const CLSID& clsid, ComClassFactory factory);
}  // namespace win32
