#include "game/game_app.h"

#include <cstdlib>

#include "app/app_environment.h"
#include "app/script_tool_link.h"
#include "foundation/logger.h"
#include "foundation/named_mutex.h"
#include "foundation/thread_manager.h"
#include "foundation/thread_registry.h"
#include "game/game_main.h"
#include "platform/win32/message_box.h"
#include "platform/win32/window.h"

namespace {

const unsigned kRandomSeed = 58931;
bool g_Seeded = false;

// Seeds before the entry runs, so every run starts rand() from the same seed.
struct SeedAtStartup {
  SeedAtStartup() { SeedRandomOnce(); }
} g_SeedAtStartup;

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
    {
      CGameApp app;
      app.Run();
      GetThreadManager()->WaitAll();
    }
  }
  delete mutex;
  delete guard;
  delete environment;
  return 0;
}
