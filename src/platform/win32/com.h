// COM initialisation, counted per thread: the first CoInitialize of a thread
// answers S_OK, later ones S_FALSE; each CoUninitialize ends one.
//
// CoCreateInstance looks the class id up in a process-wide registry of class
// factories: each layer that offers a COM class registers its factory from a
// static object in the file that defines the class id, so any program that
// names the id links the class in. Any thread may create; creation does not
// require CoInitialize on the calling thread.
#pragma once

#include "platform/win32/win_types.h"

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

#define CLSCTX_INPROC_SERVER 0x1u
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)

// Creates an object of the class and answers its interface `iid` in *object.
// Fails with E_POINTER (null object), CLASS_E_NOAGGREGATION (an outer object
// was given: no class here aggregates), REGDB_E_CLASSNOTREG (no factory for the
// class) or what the factory answers (E_NOINTERFACE, E_OUTOFMEMORY ...);
// *object is null after a failure.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);

namespace win32 {
// How often the calling thread is initialised (for tests).
int ComInitCount();

// Makes an object of one class: answers its interface `iid` in *object (null
// on failure). Called with *object already null.
typedef HRESULT (*ClassFactory)(REFIID iid, void** object);
// Registers (or, with null, removes) the factory of a class. Safe during
// static initialisation.
void RegisterClassFactory(REFCLSID clsid, ClassFactory factory);
}  // namespace win32
