// The application object: it owns the window thread, the window object, the
// timer service thread and the event by which the starting thread learns that
// the window exists. Run (on the main thread) starts the window thread; the
// window thread creates the window, runs Main and tears down. A WM_CLOSE of
// the window becomes a stop of the window thread, after an optional query.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/message_listener.h"
#include "app/window_base.h"
#include "app/window_settings.h"
#include "foundation/critical_section.h"
#include "foundation/event.h"
#include "foundation/thread.h"
#include "foundation/timer_thread.h"

class IApp {
 public:
  virtual void Main() = 0;
  virtual bool Run() = 0;
  virtual void Close() = 0;
  virtual void Quit() = 0;
  virtual bool IsAlive() = 0;
  virtual void RequestStop() = 0;
  virtual CWindowBase* GetWindow() = 0;
  virtual HWND GetHWnd() = 0;
  virtual CTimerThread* GetTimerThread() = 0;
  virtual ~IApp() = default;
};

class CAppBase : public IApp, public IWindowMessageListener, public CThread {
 public:
  CAppBase();
  ~CAppBase() override;

  void Main() override;
  bool Run() override;
  void Close() override;
  void Quit() override;
  bool IsAlive() override;
  void RequestStop() override { CThread::RequestStop(); }
  CWindowBase* GetWindow() override { return m_pWindow; }
  HWND GetHWnd() override { return m_pWindow ? m_pWindow->GetHWnd() : nullptr; }
  CTimerThread* GetTimerThread() override { return &m_TimerThread; }

  virtual void SetQuitOnDestroy(bool on) { m_QuitOnDestroy = on; }
  virtual bool GetQuitOnDestroy() { return m_QuitOnDestroy != 0; }
  virtual void OnPreCreateWindow() {}
  virtual void SetupWindowSettings(CWindowSettings&) {}
  virtual void OnExtraHook() {}
  virtual void OnPostMain() {}
  virtual bool CanClose() { return true; }
  virtual void PumpMessages();
  virtual void CreateWindowObject();
  virtual void DestroyWindowObject();

  // The window thread.
  void ThreadProc() override;
  int32_t OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  CWindowBase* m_pWindow;
  CTimerThread m_TimerThread;
  CEvent m_CreateWndEvent;
  // Written by any thread (Quit), read by the window thread.
  std::atomic<uint8_t> m_QuitForced;
  std::atomic<uint8_t> m_QuitOnDestroy;
  CCriticalSection m_Lock;
};

// An application whose window can switch between windowed and full-screen
// display.
class CFullScreenApp : public CAppBase {
 public:
  ~CFullScreenApp() override;
  void CreateWindowObject() override;
  virtual void OnDisplayModeChanged(int /*depth*/) {}
};

class IMainLoop {
 public:
  virtual void Main() = 0;
  virtual void Run() = 0;
  virtual void Close() = 0;
  virtual void Quit() = 0;
  virtual bool IsAlive() = 0;
  virtual void RequestStop() = 0;
  virtual IApp* GetApp() = 0;
  virtual HWND GetHWnd() = 0;
  virtual bool SetDisplayMode(int depth) = 0;
  virtual bool CanFullScreen(int depth) = 0;
  virtual bool IsFullScreen() = 0;
  virtual int32_t GetDisplayDepth() = 0;
  virtual ~IMainLoop() = default;
};

// The sound layer brings up the DirectSound device of a window for the life of
// a loop object (its device guard); it installs these once. Without them the
// loop object has no sound device.
struct SoundDeviceGuardHooks {
  void (*Initialize)(HWND hwnd);
  void (*Finalize)(HWND hwnd);
};
void SetSoundDeviceGuardHooks(const SoundDeviceGuardHooks* hooks);

// The base of the game's top-level loop object; built on the window thread
// after the application and its window are registered for it.
class CMainLoopBase : public IMainLoop {
 public:
  CMainLoopBase();
  ~CMainLoopBase() override;

  void Main() override;
  void Run() override;
  void Close() override;
  void Quit() override;
  bool IsAlive() override;
  void RequestStop() override;
  IApp* GetApp() override { return m_pApp; }
  HWND GetHWnd() override { return m_hWnd; }
  bool SetDisplayMode(int depth) override;
  bool CanFullScreen(int depth) override;
  bool IsFullScreen() override;
  int32_t GetDisplayDepth() override;

 protected:
  void Bind();

  IApp* m_pApp;
  HWND m_hWnd;
  uint8_t m_FullScreen16;
  uint8_t m_FullScreen24;
  uint8_t m_FullScreen32;
  // The window whose sound device this object holds (null: none).
  HWND m_hSoundDeviceWnd;
};
