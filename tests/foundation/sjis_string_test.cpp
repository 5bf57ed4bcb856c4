#include "foundation/sjis_string.h"

#include <gtest/gtest.h>

#include "foundation/os_info.h"

TEST(SjisString, TrailBytesAreNeverTouched) {
  // 0x83 0x2F: a pair whose second byte is "/"; "表" ends in 0x5C.
  EXPECT_EQ(ToBackslashes("a/\x83\x2F/b"), "a\\\x83\x2F\\b");
  EXPECT_EQ(ToForwardSlashes("表\\ソ\\x"), "表/ソ/x");
  EXPECT_EQ(StringToUpper("abc表\x83\x61z"), "ABC表\x83\x61Z");  // the pair's "a" stays
  EXPECT_EQ(StringToLower("ABC\x83\x41Z"), "abc\x83\x41z");
  EXPECT_EQ(RemoveCarriageReturns("a\r\nb\x83\r"), "a\nb\x83\r");
  EXPECT_TRUE(IsSjisLeadByte(0x81));
  EXPECT_TRUE(IsSjisLeadByte(0x9F));
  EXPECT_TRUE(IsSjisLeadByte(0xE0));
  EXPECT_TRUE(IsSjisLeadByte(0xFC));
  EXPECT_FALSE(IsSjisLeadByte(0x80));
  EXPECT_FALSE(IsSjisLeadByte(0xA0));
  EXPECT_FALSE(IsSjisLeadByte(0xFD));
}

TEST(SjisString, CollapseBackslashes) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"\\\\server\\\\share\\\\\\x", "\\\\server\\share\\x"},
      {"a\\\\\\b\\\\", "a\\b\\"},
      {"\\\\\\a", "\\\\a"},
      {"表\\x", "表\\x"},   // the pair's 0x5C does not start a run
      {"表\\\\x", "表\\x"},
  };
  for (const Case& c : cases) EXPECT_EQ(CollapseBackslashes(c.in), c.out) << c.in;
}

TEST(SjisString, Numbers) {
  EXPECT_EQ(StringToInt(""), 0);
  EXPECT_EQ(StringToInt("abc"), 0);
  EXPECT_EQ(StringToInt("12abc"), 12);
  EXPECT_EQ(StringToInt("-7"), -7);
  EXPECT_FLOAT_EQ(StringToFloat("1.5x"), 1.5f);
  EXPECT_FLOAT_EQ(StringToFloat("x"), 0.0f);
  EXPECT_EQ(IntToString(-42), "-42");
  EXPECT_EQ(FormatString("%s=%d\n\n", "a", 1), "a=1\n");
  EXPECT_EQ(FormatString("%d%%", 5), "5%");
}

TEST(SjisString, Rectangles) {
  RECT r{10, 20, 30, 40};
  EXPECT_TRUE(PointInRect(r, POINT{10, 20}));
  EXPECT_FALSE(PointInRect(r, POINT{30, 20}));
  EXPECT_FALSE(PointInRect(r, POINT{10, 40}));
  EXPECT_TRUE(RectsIntersect(r, RECT{29, 39, 50, 50}));
  EXPECT_FALSE(RectsIntersect(r, RECT{30, 20, 50, 50}));
  EXPECT_FALSE(RectsIntersect(r, RECT{15, 25, 15, 35}));  // empty
}

TEST(OsInfo, VersionAndTime) {
  int sp = -1;
  EXPECT_EQ(GetOSVersion(&sp), 9);
  EXPECT_EQ(sp, 3);
  EXPECT_EQ(GetOSVersionCode(), 9);
  EXPECT_TRUE(IsWindowsNT());
  int y, mo, d, h, mi, s;
  ASSERT_TRUE(GetLocalDateTime(y, mo, d, h, mi, s));
  EXPECT_GE(y, 2020);
  EXPECT_GE(mo, 1);
  EXPECT_LE(mo, 12);
}
