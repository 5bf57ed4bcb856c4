// The debug log window: a LISTBOX window on an application thread of its own,
// the window sink of the process log. Closing it never ends the game; the next
// line logged opens it again.
#pragma once

#include <string>

#include "app/app_base.h"
#include "foundation/debug_log_window.h"

class CDebugLogWindowApp : public CAppBase, public ILogWindowSink {
 public:
  // Built on first use; installs itself as the log's window sink and registers
  // its shutdown hook.
  static CDebugLogWindowApp* GetInstance();
  CDebugLogWindowApp();
  ~CDebugLogWindowApp() override;

  void SetupWindowSettings(CWindowSettings& settings) override;

  void EnsureWindow() override;
  void AddLine(const char* text) override;
  void Clear() override;

  void OnShutdown();

 private:
  bool m_Opening;
};
