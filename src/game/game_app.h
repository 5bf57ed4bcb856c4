// The game application and the program's entry sequence.
//
// GameWinMain runs on the main thread: environment, script-tool detection, the
// two single-instance mutexes, the log file (and log window with "DebugMode"),
// the sound hooks (the window's sound device, the movies' sound output), the
// application, its window thread, then it waits until no registered
// thread runs and tears down in reverse order. A second instance ends at once
// and silently with 0. Settings that cannot run the game (no "cfg\init.ini",
// no window size) or a window that cannot be made are logged, shown in a
// message box and end with 1 (without the settings no log file is opened: it
// would land loose in the data folder); every other run ends with 0. While the application runs, Ctrl+C, a closed
// terminal, logout and shutdown (SIGINT, SIGHUP, SIGTERM) quit it without the
// close query, so the exit save runs as on any other way out.
//
// CGameApp::Main runs on the window thread and builds the game's main object
// there; CanClose asks the player before the window closes.
#pragma once

#include "app/app_base.h"
#include "foundation/critical_section.h"

class CGameApp : public CFullScreenApp {
 public:
  void Main() override;
  // Title, client width and height from "cfg\init.ini" ("WindowTitle",
  // "WindowWidth", "WindowHeight"; absent keys give "" and 0, with no
  // fall-back), and a maximise box.
  void SetupWindowSettings(CWindowSettings& settings) override;
  // "ゲームを終了します。\nよろしいですか？": true on Yes.
  bool CanClose() override;
};

int GameWinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);

// The process-wide lock behind the one-time initialisations.
CCriticalSection* GetGlobalLock();
// srand(58931), once per process (a static initialiser calls it first).
void SeedRandomOnce();
