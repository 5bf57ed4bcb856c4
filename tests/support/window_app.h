// A window on the calling thread registered as its application, for the
// device-layer tests and benchmarks (GetCurrentThreadHWnd, GetD3DDevice and
// the window listeners work on it). Header only: benchmarks include it
// without linking test_support. The caller unregisters and destroys.
#pragma once

#include "app/app_base.h"
#include "app/window_base.h"
#include "foundation/thread_registry.h"

// An application that is only a window on the calling thread.
class WindowOnlyApp : public IApp {
 public:
  void Main() override {}
  bool Run() override { return true; }
  void Close() override {}
  void Quit() override {}
  bool IsAlive() override { return true; }
  void RequestStop() override {}
  CWindowBase* GetWindow() override { return &m_Window; }
  HWND GetHWnd() override { return m_Window.GetHWnd(); }
  CTimerThread* GetTimerThread() override { return nullptr; }

  CWindowBase m_Window;
};

// Installs the thread registry's access to applications (the window handle
// and the window's listener chain), then creates the app's window under the
// class name and title and registers the app as the calling thread's. False,
// nothing registered, when the window is not made.
inline bool OpenWindowApp(WindowOnlyApp* app, const char* className, const char* title) {
  static const ThreadAppAccess kAccess = {
      [](IApp* a) { return a->GetHWnd(); },
      [](IApp* a, IWindowMessageListener* l) {
        if (auto* w = a->GetWindow()) w->AddListener(l);
      },
      [](IApp* a, IWindowMessageListener* l) {
        if (auto* w = a->GetWindow()) w->RemoveListener(l);
      },
  };
  SetThreadAppAccess(&kAccess);
  CWindowSettings s;
  s.m_WndClass.lpszClassName = className;
  s.m_Title = title;
  if (!app->m_Window.Create(s)) return false;
  RegisterThreadApp(app, nullptr);
  return true;
}
