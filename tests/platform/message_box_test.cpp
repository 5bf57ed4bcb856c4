#include "platform/win32/message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_text, g_caption;
UINT g_type = 0;

int AnswerNo(HWND, const char* text, const char* caption, UINT type) {
  g_text = text;
  g_caption = caption;
  g_type = type;
  return IDNO;
}

TEST(MessageBox, WithoutADisplayTheFirstButtonAnswersAndTheTextIsLogged) {
  // The tests run with SDL_VIDEODRIVER=offscreen.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  struct Case {
    UINT type;
    int answer;
  } cases[] = {{MB_OK, IDOK},           {MB_OKCANCEL | MB_ICONERROR, IDOK},
               {MB_YESNO, IDYES},       {MB_YESNOCANCEL | MB_ICONQUESTION, IDYES},
               {MB_RETRYCANCEL, IDRETRY}, {MB_ABORTRETRYIGNORE, IDABORT}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "ゲームを終了します。\nよろしいですか？", "終了確認", c.type), c.answer);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(reinterpret_cast<const char*>(u8"[終了確認] ゲームを終了します。\nよろしいですか？")),
              std::string::npos)
        << err;
  }
}

TEST(MessageBox, ATestPolicyAnswers) {
  win32::SetMessageBoxPolicy(&AnswerNo);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "本文", "題", MB_YESNO | MB_ICONINFORMATION), IDNO);
  testing::internal::GetCapturedStderr();
  win32::SetMessageBoxPolicy(nullptr);
  EXPECT_EQ(g_text, "本文");  // handed on as Shift-JIS
  EXPECT_EQ(g_caption, "題");
  EXPECT_EQ(g_type, MB_YESNO | MB_ICONINFORMATION);
}

}  // namespace
