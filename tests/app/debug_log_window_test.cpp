#include <gtest/gtest.h>

#include "app/app_environment.h"
#include "app/debug_log_window_app.h"
#include "app_fixture.h"
#include "foundation/logger.h"
#include "platform/win32/listbox.h"

namespace {

std::string LastLine(HWND h) {
  LRESULT n = SendMessageA(h, LB_GETCOUNT, 0, 0);
  if (n <= 0) return "";
  char buf[2048];
  SendMessageA(h, LB_GETTEXT, (WPARAM)(n - 1), (LPARAM)buf);
  return buf;
}

TEST(DebugLogWindow, LinesReachTheListBoxAndClosingReopens) {
  CDebugLogWindowApp* log = CDebugLogWindowApp::GetInstance();
  testing::internal::CaptureStderr();
  EnableLogWindow();
  HWND h = log->GetHWnd();
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(win32::test::HasSdlWindow(h));
  char title[64];
  GetWindowTextA(h, title, sizeof title);
  EXPECT_STREQ(title, "デバッグ表示");
  WriteLog("100% done");
  EXPECT_EQ(LastLine(h), "100% done");
  EXPECT_EQ(SendMessageA(h, LB_GETCURSEL, 0, 0), SendMessageA(h, LB_GETCOUNT, 0, 0) - 1);
  EXPECT_TRUE(PrintLog("debug %d", 7));
  EXPECT_EQ(LastLine(h), "debug 7");
  ClearLogWindow();
  EXPECT_EQ(SendMessageA(h, LB_GETCOUNT, 0, 0), 0);

  // The close box ends only the log window's thread; the next line opens it again.
  win32::test::InjectCloseBox(h);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(h); }));
  // The close stops the loop before the window thread lets go of its window
  // object; a line reopens the window only once the old one is let go of.
  ASSERT_TRUE(WaitFor([&] { return !log->IsRunning() && log->GetHWnd() == nullptr; }));
  WriteLog("again");
  HWND h2 = log->GetHWnd();
  ASSERT_NE(h2, nullptr);
  EXPECT_NE(h2, h);
  EXPECT_EQ(LastLine(h2), "again");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("100% done\n"), std::string::npos);

  // The shutdown hook closes the window and stops its thread.
  CAppHookRegistry::GetInstance()->RunShutdownHooks();
  GetThreadManager()->WaitAll();
  EXPECT_FALSE(IsWindow(h2));
  // Later lines of this process must not open the window again.
  CDebugLogWindow::GetInstance()->SetWindowSink(nullptr);
}

}  // namespace
