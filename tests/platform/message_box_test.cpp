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

namespace {

// The buttons' labels follow the user's language; Enter presses the first
// button, Escape Cancel, else No, else the last.
TEST(MessageBox, ButtonsAreLabelledInTheUsersLanguageAndKeyed) {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = getenv(names[i]);
    had[i] = v != nullptr;
    saved[i] = v ? v : "";
  }
  auto yes = [] { return win32::MessageBoxButtons(MB_YESNO)[0].label; };
  struct Locale {
    const char* name;
    const char* all;
    const char* messages;
    const char* lang;
    bool japanese;
  } locales[] = {
      {"LANG Japanese", "", nullptr, "ja_JP.UTF-8", true},
      {"LC_MESSAGES before LANG", nullptr, "ja_JP.UTF-8", "C.UTF-8", true},
      {"LC_ALL before both", "en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", false},
      {"nothing set", nullptr, nullptr, nullptr, false},
  };
  for (const Locale& l : locales) {
    SCOPED_TRACE(l.name);
    const char* values[] = {l.all, l.messages, l.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i])
        setenv(names[i], values[i], 1);
      else
        unsetenv(names[i]);
    }
    EXPECT_EQ(yes(), l.japanese ? reinterpret_cast<const char*>(u8"はい") : "Yes");
    EXPECT_EQ(win32::MessageBoxButtons(MB_YESNO)[1].label, l.japanese ? reinterpret_cast<const char*>(u8"いいえ") : "No");
  }
  struct Keys {
    UINT type;
    std::vector<int> ids;
    int escape;
  } keys[] = {
      {MB_OK, {IDOK}, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_YESNO, {IDYES, IDNO}, IDNO},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDCANCEL},
      {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
  };
  for (const Keys& k : keys) {
    SCOPED_TRACE(k.type);
    const std::vector<win32::MessageBoxButton> b = win32::MessageBoxButtons(k.type);
    ASSERT_EQ(b.size(), k.ids.size());
    for (size_t i = 0; i < b.size(); ++i) {
      EXPECT_EQ(b[i].id, k.ids[i]);
      EXPECT_EQ(b[i].enter, i == 0);
      EXPECT_EQ(b[i].escape, b[i].id == k.escape);
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i])
      setenv(names[i], saved[i].c_str(), 1);
    else
      unsetenv(names[i]);
  }
}

}  // namespace
