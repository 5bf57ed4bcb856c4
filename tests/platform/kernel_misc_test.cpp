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

// Host text converts losslessly: what code page 932 cannot hold (or would read
// back as another character) becomes 0xFF and six hex digits, and comes back.
TEST(CodePage, HostTextOutsideShiftJisIsEscapedAndComesBack) {
  struct Case {
    std::string host;
    std::string sjis;
  } cases[] = {
      {U8(u8"jos\u00e9"), "jos\xFF" "0000E9"},
      {U8(u8"\u00a5\u203e"), "\xFF" "0000A5\xFF" "00203E"},     // read back as \\ and ~
      {U8(u8"\u2014\u301c\u2016"), "\xFF" "002014\xFF" "00301C\xFF" "002016"},
      {U8(u8"\U0010FFFF\U0001F600"), "\xFF" "10FFFF\xFF" "01F600"},
      {"\xC3", "\xFF" "00DCC3"},                                   // cut sequence
      {"\xC0\xAF", "\xFF" "00DCC0\xFF" "00DCAF"},                 // overlong "/"
      {"\xED\xA0\x80", "\xFF" "00DCED\xFF" "00DCA0\xFF" "00DC80"},  // surrogate
      {"\xFF" "0000E9", "\xFF" "00DCFF0000E9"},                     // an escape's bytes as host text
      {U8(u8"ゲーム\\a"), "ゲーム\\a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sjis);
    EXPECT_EQ(win32::Utf8ToCp932(c.host), c.sjis);
    EXPECT_EQ(win32::Cp932ToUtf8(c.sjis), c.host);
    std::string exact;
    EXPECT_TRUE(win32::Cp932ToUtf8Exact(c.sjis, &exact));
    EXPECT_EQ(exact, c.host);
  }
  // Hex digits in either case; 0xFF without a code point's six digits is no escape.
  EXPECT_EQ(win32::Cp932ToUtf8("a\xFF" "0000e9"), U8(u8"a\u00e9"));
  struct Bad {
    const char* sjis;
    const char* lenient;
  } bad[] = {
      {"\xFF" "00E9", "?00E9"},        {"\xFF" "110000", "?110000"},
      {"\xFF" "00D800", "?00D800"},    {"\xFF" "0000G9x", "?0000G9x"},
      {"a\x82", "a?"},                 {"\x82\xFF" "000041", "?"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.sjis);
    std::string out;
    EXPECT_FALSE(win32::Cp932ToUtf8Exact(b.sjis, &out));
    EXPECT_EQ(win32::Cp932ToUtf8(b.sjis).substr(0, std::string(b.lenient).size()), b.lenient);
  }
  // The separator inside a host name is escaped on request only.
  EXPECT_EQ(win32::Utf8ToCp932Escaping("a\\b", "\\"), "a\xFF" "00005Cb");
}

TEST(DebugOutput, WritesUtf8ToStderr) {
  testing::internal::CaptureStderr();
  OutputDebugStringA("CTest::Run() 終了\r\n");
  OutputDebugStringA(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), U8(u8"CTest::Run() 終了\n"));
  // A sink takes the text instead of stderr, escapes decoded.
  static std::string taken;
  taken.clear();
  win32::SetDebugOutputSink([](const char* utf8) { taken += utf8; });
  testing::internal::CaptureStderr();
  OutputDebugStringA("jos\xFF" "0000E9\r\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  win32::SetDebugOutputSink(nullptr);
  EXPECT_EQ(taken, U8(u8"jos\u00e9\n"));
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
