// COM initialisation, counted per thread: the first CoInitialize of a thread
// answers S_OK, later ones S_FALSE; each CoUninitialize ends one.
//
// CoCreateInstance makes objects of the classes that the layers of the
// platform register (RegisterClassFactory, usually from a static object in the
// .cpp that defines the class id, so that linking the id links the factory).
// It needs COM initialised on the calling thread.
#pragma once

#include "platform/win32/win_types.h"

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER)

#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)

// REGDB_E_CLASSNOTREG for an unknown class or a context without
// CLSCTX_INPROC_SERVER, CLASS_E_NOAGGREGATION with an outer object,
// CO_E_NOTINITIALIZED before CoInitialize; else the factory's answer.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);

namespace win32 {
// How often the calling thread is initialised (for tests).
int ComInitCount();

// Makes a new object of the class and answers its interface iid in *object
// (null on failure).
typedef HRESULT (*ClassFactory)(REFIID iid, void** object);
// Registers (or replaces) the factory of a class; safe from static objects.
void RegisterClassFactory(const CLSID& clsid, ClassFactory factory);
}  // namespace win32
