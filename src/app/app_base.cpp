#include "app/app_base.h"

#include <atomic>

#include "foundation/logger.h"
#include "foundation/thread_manager.h"
#include "foundation/thread_registry.h"
#include "platform/win32/clock.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sync.h"

namespace {

// One close query at a time in the process: a second WM_CLOSE that arrives
// while the first query's message box runs its own loop is swallowed.
std::atomic<bool> g_CloseQueryOpen{false};

const ThreadAppAccess kAppAccess = {
    [](IApp* app) -> HWND { return app ? app->GetHWnd() : nullptr; },
    [](IApp* app, IWindowMessageListener* l) {
      if (CWindowBase* w = app ? app->GetWindow() : nullptr) w->AddListener(l);
    },
    [](IApp* app, IWindowMessageListener* l) {
      if (CWindowBase* w = app ? app->GetWindow() : nullptr) w->RemoveListener(l);
    },
};

}  // namespace

// ---- CAppBase ------------------------------------------------------------------

CAppBase::CAppBase() : m_pWindow(nullptr), m_QuitForced(0), m_QuitOnDestroy(1) {
  SetThreadAppAccess(&kAppAccess);
}

CAppBase::~CAppBase() {
  CThread::RequestStop();
  // The window thread is waited for before its window object goes: it may
  // still be using it.
  CThread::Stop();
  DestroyWindowObject();
  m_TimerThread.Stop();
}

void CAppBase::Main() {
  while (IsAlive()) WaitStop(16);
}

bool CAppBase::Run() {
  if (!Start(0)) return false;
  if (m_CreateWndEvent.Wait(10000) == WAIT_TIMEOUT)
    LogPrintf("CAppBase::Run() m_CreateWndEventがタイムアウトした");
  return GetWindow() != nullptr;
}

void CAppBase::Close() { PostMessageA(GetHWnd(), WM_CLOSE, 0, 0); }

void CAppBase::Quit() {
  m_QuitForced = 1;
  PostMessageA(GetHWnd(), WM_CLOSE, 0, 0);
}

bool CAppBase::IsAlive() {
  PumpMessages();
  return IsRunning();
}

void CAppBase::PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void CAppBase::CreateWindowObject() {
  DestroyWindowObject();
  m_pWindow = new CWindowBase;
}

void CAppBase::DestroyWindowObject() {
  delete m_pWindow;
  m_pWindow = nullptr;
}

void CAppBase::ThreadProc() {
  if (!m_TimerThread.IsRunning()) m_TimerThread.Start(0);
  CreateWindowObject();
  m_QuitForced = 0;
  RegisterThreadApp(this, nullptr);
  AddWindowListener(this, nullptr);
  {
    CWindowSettings settings;
    OnPreCreateWindow();
    SetupWindowSettings(settings);
    if (!m_pWindow->Create(settings)) {
      RemoveWindowListener(this, nullptr);
      DestroyWindowObject();
      LogPrintf("CAppBase::ThreadProc() ウィンドウ作成に失敗しました");
      m_CreateWndEvent.Set();
      m_TimerThread.RequestStop();
      // Without a window nothing would ever end the other threads (the log
      // window's among them), and the entry would wait for them forever.
      if (m_QuitOnDestroy) GetThreadManager()->StopAll();
      UnregisterThreadApp(this);
      return;
    }
  }
  BringWindowToTop(GetHWnd());
  m_CreateWndEvent.Set();
  Main();
  OnPostMain();
  m_pWindow->Destroy();
  PumpMessages();
  m_TimerThread.RequestStop();
  if (m_QuitOnDestroy) GetThreadManager()->StopAll();
  CThread::RequestStop();
  RemoveWindowListener(this, nullptr);
  UnregisterThreadApp(this);
}

int32_t CAppBase::OnMessage(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_DESTROY) {
    if (m_QuitOnDestroy) PostQuitMessage(0);
    return 0;
  }
  if (msg != WM_CLOSE) return 0;
  if (m_QuitForced) {
    RequestStop();
    return 1;
  }
  CCriticalLock lock(&m_Lock);
  bool expected = false;
  if (g_CloseQueryOpen.compare_exchange_strong(expected, true)) {
    bool yes = CanClose();
    g_CloseQueryOpen = false;
    if (yes) RequestStop();
  }
  return 1;
}

// ---- CFullScreenApp --------------------------------------------------------------

CFullScreenApp::~CFullScreenApp() {
  CThread::RequestStop();
  CThread::Stop();
}

void CFullScreenApp::CreateWindowObject() {
  DestroyWindowObject();
  m_pWindow = new CAppWindow(this);
}

// ---- CMainLoopBase ---------------------------------------------------------------

namespace {
std::atomic<const SoundDeviceGuardHooks*> g_SoundHooks{nullptr};
}

void SetSoundDeviceGuardHooks(const SoundDeviceGuardHooks* hooks) { g_SoundHooks = hooks; }

CMainLoopBase::CMainLoopBase()
    : m_pApp(nullptr),
      m_hWnd(nullptr),
      m_FullScreen16(0),
      m_FullScreen24(0),
      m_FullScreen32(0),
      m_hSoundDeviceWnd(nullptr) {
  RegisterThreadMainLoop(this, nullptr);
  Bind();
  m_hSoundDeviceWnd = GetCurrentThreadHWnd();
  if (const SoundDeviceGuardHooks* h = g_SoundHooks.load())
    if (h->Initialize) h->Initialize(m_hSoundDeviceWnd);
  if (m_pApp && m_pApp->GetWindow()) {
    CWindowBase* w = m_pApp->GetWindow();
    m_FullScreen16 = w->CanFullScreen(16);
    m_FullScreen24 = w->CanFullScreen(24);
    m_FullScreen32 = w->CanFullScreen(32);
  }
}

CMainLoopBase::~CMainLoopBase() {
  UnregisterThreadMainLoop(this);
  if (const SoundDeviceGuardHooks* h = g_SoundHooks.load())
    if (h->Finalize) h->Finalize(m_hSoundDeviceWnd);
}

void CMainLoopBase::Bind() {
  m_pApp = GetThreadApp(nullptr);
  m_hWnd = GetCurrentThreadHWnd();
}

void CMainLoopBase::Main() {
  while (IsAlive()) Sleep(20);
}

void CMainLoopBase::Run() {
  Bind();
  Main();
}

void CMainLoopBase::Close() {
  if (m_pApp) m_pApp->Close();
}

void CMainLoopBase::Quit() {
  if (m_pApp) m_pApp->Quit();
}

bool CMainLoopBase::IsAlive() { return m_pApp && m_pApp->IsAlive(); }

void CMainLoopBase::RequestStop() {
  if (m_pApp) m_pApp->RequestStop();
}

bool CMainLoopBase::SetDisplayMode(int depth) {
  CWindowBase* w = m_pApp ? m_pApp->GetWindow() : nullptr;
  return w && w->SetDisplayMode(depth);
}

bool CMainLoopBase::CanFullScreen(int depth) {
  switch (depth) {
    case 0: return true;
    case 16: return m_FullScreen16 != 0;
    case 24: return m_FullScreen24 != 0;
    case 32: return m_FullScreen32 != 0;
  }
  return false;
}

bool CMainLoopBase::IsFullScreen() {
  CWindowBase* w = m_pApp ? m_pApp->GetWindow() : nullptr;
  return w && w->IsFullScreen();
}

int32_t CMainLoopBase::GetDisplayDepth() {
  CWindowBase* w = m_pApp ? m_pApp->GetWindow() : nullptr;
  return w ? w->GetDisplayDepth() : 0;
}
