#include "app/debug_log_window_app.h"

#include "app/app_environment.h"
#include "foundation/singleton.h"
#include "platform/win32/listbox.h"
#include "platform/win32/message_queue.h"

CDebugLogWindowApp* CDebugLogWindowApp::GetInstance() { return CSingleton<CDebugLogWindowApp>::GetInstance(); }

CDebugLogWindowApp::CDebugLogWindowApp() : m_Opening(false) {
  SetQuitOnDestroy(false);
  CAppHookRegistry::GetInstance()->AddShutdownHook(
      new member_function_callback<CDebugLogWindowApp>(this, &CDebugLogWindowApp::OnShutdown));
  CDebugLogWindow::GetInstance()->SetWindowSink(this);
}

CDebugLogWindowApp::~CDebugLogWindowApp() {
  CDebugLogWindow::GetInstance()->SetWindowSink(nullptr);
  CThread::RequestStop();
  CThread::Stop();
}

void CDebugLogWindowApp::SetupWindowSettings(CWindowSettings& s) {
  s.m_WndClass.lpszClassName = "LISTBOX";
  s.m_Title = "デバッグ表示";
  s.m_X = 0;
  s.m_Y = 0;
  s.m_Width = 300;
  s.m_Height = 150;
  s.m_Style = 0x10EF0100;
  s.m_ExStyle = 0;
  s.m_Centre = 0;
}

void CDebugLogWindowApp::OnShutdown() {
  Quit();
  RequestStop();
}

void CDebugLogWindowApp::EnsureWindow() {
  // A line logged while the window is being made (by the window thread
  // itself) must not start it again.
  if (m_Opening || GetHWnd()) return;
  m_Opening = true;
  Run();
  m_Opening = false;
}

void CDebugLogWindowApp::AddLine(const char* text) {
  HWND h = GetHWnd();
  if (!h || m_Opening) return;
  SendMessageA(h, LB_ADDSTRING, 0, (LPARAM)text);
  LRESULT count = SendMessageA(h, LB_GETCOUNT, 0, 0);
  if (count != LB_ERR) SendMessageA(h, LB_SETCURSEL, (WPARAM)(count - 1), 0);
}

void CDebugLogWindowApp::Clear() {
  if (HWND h = GetHWnd()) SendMessageA(h, LB_RESETCONTENT, 0, 0);
}
