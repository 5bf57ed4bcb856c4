#include "files/archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byte_writer.h"

namespace {

CMemoryArchive Loading(const std::vector<uint8_t>& bytes) {
  CMemoryArchive a(false);
  a.GetBuffer() = bytes;
  a.SetStoring(false);
  return a;
}

struct Point3 : ISerializable {
  int32_t x = 0, y = 0, z = 0;
  void Serialize(CArchive& ar) override { ar.Transfer(x).Transfer(y).Transfer(z); }
};

}  // namespace

TEST(MemoryArchive, ScalarsAreStoredInMemoryOrderWithoutPadding) {
  CMemoryArchive a(true);
  bool b = true;
  uint8_t u8 = 0xAB;
  char c = 'q';
  int16_t i16 = -2;
  uint16_t u16 = 0x1234;
  int32_t i32 = -5;
  uint32_t u32 = 0xDEADBEEF;
  float f = 1.5f;
  double d = -0.25;
  int64_t i64 = -3;
  uint64_t u64 = 0x0102030405060708ull;
  POINT p{7, -8};
  RECT r{1, 2, 3, 4};
  std::string s = "ab";
  a.Transfer(b).Transfer(u8).Transfer(c).Transfer(i16).Transfer(u16).Transfer(i32).Transfer(u32);
  a.Transfer(f).Transfer(d).Transfer(i64).Transfer(u64).Transfer(p).Transfer(r).Transfer(s);
  ByteWriter w;
  w.Bool(true).U8(0xAB).U8('q').U16(0xFFFE).U16(0x1234).I32(-5).U32(0xDEADBEEF).F32(1.5f).F64(-0.25);
  w.U32(0xFFFFFFFD).U32(0xFFFFFFFF).U32(0x05060708).U32(0x01020304).Pair(7, -8).I32(1).I32(2).I32(3).I32(4);
  w.Str("ab");
  EXPECT_EQ(a.GetBuffer(), w.Bytes());

  CMemoryArchive l = Loading(w.Bytes());
  bool b2 = false;
  uint8_t u82 = 0;
  char c2 = 0;
  int16_t i162 = 0;
  uint16_t u162 = 0;
  int32_t i322 = 0;
  uint32_t u322 = 0;
  float f2 = 0;
  double d2 = 0;
  int64_t i642 = 0;
  uint64_t u642 = 0;
  POINT p2{};
  RECT r2{};
  std::string s2;
  l.Transfer(b2).Transfer(u82).Transfer(c2).Transfer(i162).Transfer(u162).Transfer(i322).Transfer(u322);
  l.Transfer(f2).Transfer(d2).Transfer(i642).Transfer(u642).Transfer(p2).Transfer(r2).Transfer(s2);
  EXPECT_TRUE(b2);
  EXPECT_EQ(u82, 0xAB);
  EXPECT_EQ(c2, 'q');
  EXPECT_EQ(i162, -2);
  EXPECT_EQ(u162, 0x1234);
  EXPECT_EQ(i322, -5);
  EXPECT_EQ(u322, 0xDEADBEEF);
  EXPECT_EQ(f2, 1.5f);
  EXPECT_EQ(d2, -0.25);
  EXPECT_EQ(i642, -3);
  EXPECT_EQ(u642, 0x0102030405060708ull);
  EXPECT_EQ(p2.x, 7);
  EXPECT_EQ(p2.y, -8);
  EXPECT_EQ(r2.bottom, 4);
  EXPECT_EQ(s2, "ab");
  EXPECT_EQ(l.GetRemaining(), 0u);
}

TEST(MemoryArchive, ShortDataReadsAsZerosAndLeavesThePosition) {
  CMemoryArchive a = Loading({0x01, 0x02});
  int32_t v = 99;
  a.Transfer(v);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(a.GetPosition(), 0u);
  // The next 2-byte read still fits.
  uint16_t s = 0;
  a.Transfer(s);
  EXPECT_EQ(s, 0x0201);
  EXPECT_EQ(a.GetPosition(), 2u);
  std::string str = "old";
  a.Transfer(str);
  EXPECT_EQ(str, "");
}

TEST(MemoryArchive, StringWithNulIsSavedWholeAndReadsBackShortened) {
  CMemoryArchive a(true);
  std::string s("ab\0cd", 5);
  a.Transfer(s);
  EXPECT_EQ(a.GetBuffer().size(), 9u);
  a.SetStoring(false);
  std::string back;
  a.Transfer(back);
  EXPECT_EQ(back, "ab");
  EXPECT_EQ(a.GetPosition(), 9u);
}

TEST(MemoryArchive, StringLongerThanTheDataReadsEmptyWithoutAllocating) {
  ByteWriter w;
  w.U32(0xFFFFFFF0u).Raw("abc", 3);
  CMemoryArchive a = Loading(w.Bytes());
  std::string s = "x";
  a.Transfer(s);
  EXPECT_EQ(s, "");
  // The characters did not fit, so the position stays after the length.
  EXPECT_EQ(a.GetPosition(), 4u);
  EXPECT_EQ(a.GetRemaining(), 3u);
}

TEST(MemoryArchive, BoolReadsAnyNonZeroByteAsTrue) {
  CMemoryArchive a = Loading({0x00, 0x01, 0x7F});
  bool v[3] = {true, false, false};
  for (bool& b : v) a.Transfer(b);
  EXPECT_FALSE(v[0]);
  EXPECT_TRUE(v[1]);
  EXPECT_TRUE(v[2]);
}

TEST(MemoryArchive, ObjectsAndNestedArchives) {
  CMemoryArchive inner(true);
  Point3 p;
  p.x = 1;
  p.y = 2;
  p.z = 3;
  inner.Transfer(p);
  CMemoryArchive outer(true);
  int32_t before = 42;
  outer.Transfer(before).Transfer(inner);
  ByteWriter w;
  w.I32(42).U32(12).I32(1).I32(2).I32(3);
  EXPECT_EQ(outer.GetBuffer(), w.Bytes());

  outer.SetStoring(false);
  CMemoryArchive back(false);
  int32_t b = 0;
  outer.Transfer(b).Transfer(back);
  EXPECT_EQ(b, 42);
  EXPECT_FALSE(back.IsStoring());
  Point3 q;
  back.Transfer(q);
  EXPECT_EQ(q.z, 3);

  // A nested count beyond the data gets only the bytes that are there.
  ByteWriter h;
  h.U32(0x7FFFFFFF).U8(9).U8(8);
  CMemoryArchive hostile = Loading(h.Bytes());
  CMemoryArchive n(false);
  hostile.Transfer(n);
  EXPECT_EQ(n.GetBuffer(), (std::vector<uint8_t>{9, 8}));
}

TEST(MemoryArchive, ModesClearAndCopy) {
  CMemoryArchive a(true);
  int32_t v = 5;
  a.Transfer(v).Transfer(v);
  EXPECT_TRUE(a.IsStoring());
  EXPECT_EQ(a.GetPosition(), 0u);
  a.SetStoring(false);
  EXPECT_TRUE(a.IsLoading());
  a.Transfer(v);
  EXPECT_EQ(a.GetPosition(), 4u);
  CMemoryArchive c(false);
  c.CopyFrom(a);
  EXPECT_TRUE(c.IsStoring());
  EXPECT_EQ(c.GetBuffer(), a.GetBuffer());
  EXPECT_EQ(c.GetPosition(), 4u);
  a.SetStoring(true);
  EXPECT_EQ(a.GetPosition(), 8u);
  a.Clear();
  EXPECT_TRUE(a.GetBuffer().empty());
  EXPECT_TRUE(a.IsStoring());
}
