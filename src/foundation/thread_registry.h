// Which thread belongs to which application window. Each entry is made by a
// window thread registering its application or main-loop object; worker
// threads attach themselves to the entry of the thread that created them, so
// any of them finds the window it works for (GetCurrentThreadHWnd).
//
// The registry lives below the application layer and cannot see CAppBase.
// It keeps IApp and IMainLoop as opaque pointers and reaches the two things
// it needs of an application (its window handle, its window's listener
// chain) through a ThreadAppAccess table, which the application layer
// installs once with SetThreadAppAccess before it registers an application
// (for example in CAppBase's constructor):
//
//   static const ThreadAppAccess kAccess = {
//     [](IApp* app) { return app->GetHWnd(); },
//     [](IApp* app, IWindowMessageListener* l) { if (auto* w = app->GetWindow()) w->AddListener(l); },
//     [](IApp* app, IWindowMessageListener* l) { if (auto* w = app->GetWindow()) w->RemoveListener(l); },
//   };
//   SetThreadAppAccess(&kAccess);
//
// Until it is installed, applications have no window.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/critical_section.h"
#include "platform/win32/win_types.h"

class IApp;
class IMainLoop;
class IWindowMessageListener;
template <class T>
class CSingleton;

struct ThreadAppAccess {
  // The application's window handle; null when it has no window object.
  HWND (*GetHWnd)(IApp* app);
  // Add the listener to, or remove it from, the listener chain of the
  // application's window object; nothing when it has none.
  void (*AddWindowListener)(IApp* app, IWindowMessageListener* listener);
  void (*RemoveWindowListener)(IApp* app, IWindowMessageListener* listener);
};
// The table must stay valid while the process runs; null uninstalls it.
void SetThreadAppAccess(const ThreadAppAccess* access);

class CThreadRegistry {
 public:
  static CThreadRegistry* GetInstance();
  virtual ~CThreadRegistry() = default;

  HWND GetCurrentThreadHWnd();
  IApp* GetThreadApp(HWND hwnd);
  void RegisterThreadApp(IApp* app, HWND hwnd);
  void RegisterThreadMainLoop(IMainLoop* loop, HWND hwnd);
  void UnregisterThreadApp(IApp* app);
  void UnregisterThreadMainLoop(IMainLoop* loop);
  void AttachWorkerThread(uint32_t ownerThreadId);
  void AddWindowListener(IWindowMessageListener* listener, HWND hwnd);
  void RemoveWindowListener(IWindowMessageListener* listener, HWND hwnd);

 private:
  friend class CSingleton<CThreadRegistry>;
  CThreadRegistry() = default;

  struct Entry {
    uint32_t ownerThreadId;
    IApp* app;
    IMainLoop* mainLoop;
    std::vector<uint32_t> workerThreadIds;
  };
  // Under m_Section.
  Entry* FindByThread(uint32_t threadId);
  Entry* FindByHWnd(HWND hwnd);
  Entry* Find(HWND hwnd);  // by window, or by the calling thread when null

  std::vector<Entry> m_Entries;  // in insertion order
  CCriticalSection m_Section;
};

CThreadRegistry* GetThreadRegistry();

// The registry's operations on the singleton.
HWND GetCurrentThreadHWnd();
IApp* GetThreadApp(HWND hwnd);
void RegisterThreadApp(IApp* app, HWND hwnd);
void RegisterThreadMainLoop(IMainLoop* loop, HWND hwnd);
void UnregisterThreadApp(IApp* app);
void UnregisterThreadMainLoop(IMainLoop* loop);
void AttachWorkerThread(uint32_t ownerThreadId);
void AddWindowListener(IWindowMessageListener* listener, HWND hwnd);
void RemoveWindowListener(IWindowMessageListener* listener, HWND hwnd);
