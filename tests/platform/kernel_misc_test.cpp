#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/win32/code_page.h"
#include "platform/win32/com.h"
#include "platform/win32/debug_output.h"

namespace {

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(CodePage, ShiftJisRoundTripsThroughUtf8) {
  // Engine literals are Shift-JIS bytes.
  const std::string sjis = "ゲームを終了します。";
  EXPECT_EQ(sjis.size(), 20u);
  EXPECT_EQ(win32::Cp932ToUtf8(sjis), U8(u8"ゲームを終了します。"));
  EXPECT_EQ(win32::Utf8ToCp932(U8(u8"ゲームを終了します。")), sjis);
  EXPECT_EQ(win32::Cp932ToUtf8(""), "");
  // A lead byte without its trail byte does not stop the conversion.
  EXPECT_EQ(win32::Cp932ToUtf8("a\x82"), "a?");
}

TEST(DebugOutput, WritesUtf8ToStderr) {
  testing::internal::CaptureStderr();
  OutputDebugStringA("CTest::Run() 終了\r\n");
  OutputDebugStringA(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), U8(u8"CTest::Run() 終了\n"));
}

TEST(Com, InitialisationIsCountedPerThread) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  std::thread other([] {
    EXPECT_EQ(win32::ComInitCount(), 0);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
  });
  other.join();
  EXPECT_EQ(win32::ComInitCount(), 2);
  CoUninitialize();
  CoUninitialize();
  CoUninitialize();  // unbalanced: nothing
  EXPECT_EQ(win32::ComInitCount(), 0);
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

}  // namespace
