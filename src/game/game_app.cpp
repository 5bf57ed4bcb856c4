#include "game/game_app.h"

#include <cstdlib>

#include "app/app_environment.h"
#include "app/script_tool_link.h"
#include "foundation/logger.h"
#include "foundation/named_mutex.h"
#include "foundation/thread_manager.h"
#include "foundation/thread_registry.h"
#include "game/game_main.h"
#include "platform/win32/console_ctrl.h"
#include "platform/win32/message_box.h"
#include "platform/win32/window.h"
#include "sound/direct_sound.h"
#include "sound/movie_audio_sink.h"

namespace {

const unsigned kRandomSeed = 58931;
bool g_Seeded = false;

// Seeds before the entry runs, so every run starts rand() from the same seed.
struct SeedAtStartup {
  SeedAtStartup() { SeedRandomOnce(); }
} g_SeedAtStartup;

// The application a desktop's end request (Ctrl+C, the terminal closed,
// logout or shutdown) quits; set while it runs.
CCriticalSection g_RunningAppLock;
CGameApp* g_pRunningApp = nullptr;

// On the layer's signal thread: a forced quit, so the window thread tears down
// as after the close query and the main object's exit save runs. Before the
// window exists there is nothing to save yet: the default action ends the
// process.
BOOL QuitOnConsoleCtrl(DWORD type) {
  CCriticalLock lock(&g_RunningAppLock);
  if (!g_pRunningApp || !g_pRunningApp->GetHWnd()) return FALSE;
  LogPrintf("CGameApp::QuitOnConsoleCtrl() 終了の要求を受けました。終了します。[type:%u]", unsigned(type));
  g_pRunningApp->Quit();
  return TRUE;
}

void SetRunningApp(CGameApp* app) {
  CCriticalLock lock(&g_RunningAppLock);
  g_pRunningApp = app;
}

}  // namespace

CCriticalSection* GetGlobalLock() {
  // Built on first use; never destroyed, so late users at exit still find it.
  static CCriticalSection* lock = new CCriticalSection;
  return lock;
}

void SeedRandomOnce() {
  CCriticalSection* lock = GetGlobalLock();
  lock->Enter();
  if (!g_Seeded) {
    srand(kRandomSeed);
    g_Seeded = true;
  }
  lock->Leave();
}

void CGameApp::Main() {
  CGameMain game;
  game.Run();
}

void CGameApp::SetupWindowSettings(CWindowSettings& settings) {
  settings.m_Title = GetSettings().GetString("WindowTitle");
  settings.m_Width = GetSettings().GetInt("WindowWidth");
  settings.m_Height = GetSettings().GetInt("WindowHeight");
  settings.m_Style |= WS_MAXIMIZEBOX;
}

bool CGameApp::CanClose() {
  return MessageBoxA(GetCurrentThreadHWnd(), "ゲームを終了します。\nよろしいですか？", "終了確認",
                     MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

int GameWinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand) {
  CAppEnvironment* environment = new CAppEnvironment(instance, previous, commandLine, showCommand);
  GetScriptToolLink()->Detect();
  CSingleInstanceGuard* guard = new CSingleInstanceGuard;
  if (!guard->IsFirstInstance()) {
    GetThreadManager()->StopAll();
    delete guard;
    delete environment;
    return 0;
  }
  CNamedMutex* mutex = new CNamedMutex;
  if (mutex->Create(GetSettings().GetString("AppName")) == 1) {
    EnableLogFile();
    if (GetSettings().GetInt("DebugMode") != 0) EnableLogWindow();
    // Before the window thread starts: the main object's loop base brings up
    // the window's sound device through these hooks, and movies play their
    // sound through the sink from then on.
    InstallSoundDeviceGuardHooks();
    InstallMovieAudioSink();
    {
      CGameApp app;
      SetRunningApp(&app);
      SetConsoleCtrlHandler(&QuitOnConsoleCtrl, TRUE);
      app.Run();
      GetThreadManager()->WaitAll();
      SetConsoleCtrlHandler(&QuitOnConsoleCtrl, FALSE);
      SetRunningApp(nullptr);
    }
  }
  delete mutex;
  delete guard;
  delete environment;
  return 0;
}
