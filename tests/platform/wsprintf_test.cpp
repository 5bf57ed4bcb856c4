#include "platform/win32/wsprintf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Format(const char* format, ...) {
  char buf[WSPRINTF_LIMIT + 64];
  va_list args;
  va_start(args, format);
  int n = wvsprintfA(buf, format, args);
  va_end(args);
  EXPECT_EQ(static_cast<size_t>(n), std::string(buf).size());
  return buf;
}

}  // namespace

TEST(Wsprintf, Conversions) {
  EXPECT_EQ(Format("%d|%i|%u", -42, 7, 4294967295u), "-42|7|4294967295");
  EXPECT_EQ(Format("[%5d][%-5d][%05d][%.3d]", 42, 42, -42, 5), "[   42][42   ][-0042][005]");
  EXPECT_EQ(Format("%x %X %#x %08X", 255u, 255u, 255u, 0xBEEFu), "ff FF 0xff 0000BEEF");
  EXPECT_EQ(Format("%s|%5s|%-4s|%.2s", "abc", "ab", "ab", "abcdef"), "abc|   ab|ab  |ab");
  EXPECT_EQ(Format("%s", static_cast<const char*>(nullptr)), "(null)");
  EXPECT_EQ(Format("%c%c", 'o', 'k'), "ok");
  EXPECT_EQ(Format("100%%"), "100%");
  EXPECT_EQ(Format("%ld %lu %I64d %I64u", -5L, 6UL, static_cast<int64_t>(-1) << 40, static_cast<uint64_t>(1) << 40),
            "-5 6 -1099511627776 1099511627776");
  EXPECT_EQ(Format("%hd", 70000), "4464");
  // Shift-JIS text passes through unchanged.
  EXPECT_EQ(Format("%sに失敗[APIReturnValue:%d]", "Open()", 5), "Open()に失敗[APIReturnValue:5]");
}

TEST(Wsprintf, NoFloatingPoint) {
  // The type letter is printed and no argument is taken.
  EXPECT_EQ(Format("%f|%d", 1.5, 3), "f|3");
}

TEST(Wsprintf, OutputIsLimitedTo1023Characters) {
  std::string big(3000, 'x');
  std::string r = Format("%s", big.c_str());
  EXPECT_EQ(r.size(), 1023u);
  std::string fmt(1500, 'y');
  EXPECT_EQ(Format(fmt.c_str()).size(), 1023u);
}
