#include "game/game_app.h"

#include <cstdlib>
#include <string>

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

// Why the settings cannot run the game; empty when they can. Without
// "cfg\init.ini" there is no window size and no user data folder.
std::string SettingsFailure() {
  if (!GetSettings().IsLoaded()) return "cfg\\init.ini を読めません。";
  if (GetSettings().GetInt("WindowWidth") <= 0 || GetSettings().GetInt("WindowHeight") <= 0)
    return "cfg\\init.ini に WindowWidth と WindowHeight がありません。";
  return std::string();
}

void ReportStartFailure(const std::string& reason) {
  LogPrintf("GameWinMain() ゲームを起動できません。%s", reason.c_str());
  MessageBoxA(nullptr, ("ゲームを起動できません。\n" + reason).c_str(), "起動エラー", MB_OK | MB_ICONERROR);
}

const int kStartFailed = 1;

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
  const std::string failure = SettingsFailure();
  if (!GetSettings().IsLoaded()) {
    // No log file: without the settings it would land loose in the data folder.
    ReportStartFailure(failure);
    delete guard;
    delete environment;
    return kStartFailed;
  }
  int status = 0;
  CNamedMutex* mutex = new CNamedMutex;
  if (mutex->Create(GetSettings().GetString("AppName")) == 1) {
    EnableLogFile();
    if (GetSettings().GetInt("DebugMode") != 0) EnableLogWindow();
    if (!failure.empty()) {
      ReportStartFailure(failure);
      status = kStartFailed;
    } else {
      // Before the window thread starts: the main object's loop base brings up
      // the window's sound device through these hooks, and movies play their
      // sound through the sink from then on.
      InstallSoundDeviceGuardHooks();
      InstallMovieAudioSink();
      CGameApp app;
      SetRunningApp(&app);
      SetConsoleCtrlHandler(&QuitOnConsoleCtrl, TRUE);
      if (!app.Run()) {
        ReportStartFailure("ウィンドウを作成できません。");
        status = kStartFailed;
      }
      GetThreadManager()->WaitAll();
      SetConsoleCtrlHandler(&QuitOnConsoleCtrl, FALSE);
      SetRunningApp(nullptr);
    }
  }
  delete mutex;
  delete guard;
  delete environment;
  return status;
}
