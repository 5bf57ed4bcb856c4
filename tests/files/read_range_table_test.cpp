#include "files/read_range_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "files/archive.h"
#include "support/byte_writer.h"

namespace {

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

Ranges RangesOf(const CReadRangeTable& t, const std::string& name) {
  Ranges out;
  for (const auto& e : t.GetEntries()) {
    if (e.name != name) continue;
    for (const auto& r : e.ranges) out.emplace_back(r.first, r.last);
  }
  return out;
}

}  // namespace

TEST(ReadRangeTable, RangesGrowMergeAndSplitInListOrder) {
  struct Step {
    uint32_t id;
    bool on;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    Ranges expected;
  } cases[] = {
      {"5, 7, 6 join into one", {{5, true}, {7, true}, {6, true}}, {{5, 7}}},
      {"7, 5, 6 join into one", {{7, true}, {5, true}, {6, true}}, {{5, 7}}},
      {"extending down", {{5, true}, {4, true}}, {{4, 5}}},
      {"extending up", {{5, true}, {6, true}}, {{5, 6}}},
      {"apart ranges keep their order", {{9, true}, {2, true}}, {{9, 9}, {2, 2}}},
      {"set twice", {{3, true}, {3, true}}, {{3, 3}}},
      {"removing the middle splits to the end", {{5, true}, {6, true}, {7, true}, {6, false}}, {{5, 5}, {7, 7}}},
      {"removing the first id", {{5, true}, {6, true}, {5, false}}, {{6, 6}}},
      {"removing the last id", {{5, true}, {6, true}, {6, false}}, {{5, 5}}},
      {"removing the only id leaves no range", {{10, true}, {10, false}}, {}},
      {"removing an id not read", {{10, true}, {11, false}}, {{10, 10}}},
      {"id 0 and the largest id", {{0, true}, {0xFFFFFFFFu, true}, {1, true}}, {{0, 1}, {0xFFFFFFFFu, 0xFFFFFFFFu}}},
  };
  for (const Case& c : cases) {
    CReadRangeTable t;
    for (const Step& s : c.steps) t.SetRead("a", s.id, s.on);
    EXPECT_EQ(RangesOf(t, "a"), c.expected) << c.what;
  }
}

TEST(ReadRangeTable, QueriesAndEntries) {
  CReadRangeTable t;
  t.SetRead("unknown", 3, false);
  EXPECT_TRUE(t.GetEntries().empty());
  t.SetRead("s", 10, true);
  t.SetRead("s", 10, false);
  ASSERT_EQ(t.GetEntries().size(), 1u);
  EXPECT_FALSE(t.IsRead("s", 10));
  t.SetRead("s", 4, true);
  EXPECT_TRUE(t.IsRead("s", 4));
  EXPECT_FALSE(t.IsRead("S", 4));
  EXPECT_FALSE(t.IsRead("s2", 4));
  EXPECT_FALSE(t.IsFinished("s"));
  t.SetFinished("s", true);
  EXPECT_TRUE(t.IsFinished("s"));
  EXPECT_TRUE(t.IsRead("s", CReadRangeTable::kEndId));
  t.SetFinished("s", false);
  EXPECT_FALSE(t.IsFinished("s"));
}

TEST(ReadRangeTable, StoresCountsNamesAndRanges) {
  CReadRangeTable t;
  t.SetRead("a", 1, true);
  t.SetRead("a", 2, true);
  t.SetRead("a", 9, true);
  t.SetRead("bb", 7, true);
  CMemoryArchive ar(true);
  t.Store(ar);
  ByteWriter w;
  w.U32(2).Str("a").U32(2).U32(1).U32(2).U32(9).U32(9).Str("bb").U32(1).U32(7).U32(7);
  EXPECT_EQ(ar.GetBuffer(), w.Bytes());
  ar.SetStoring(false);
  CReadRangeTable back;
  back.Read(ar);
  EXPECT_EQ(RangesOf(back, "a"), (Ranges{{1, 2}, {9, 9}}));
  EXPECT_EQ(RangesOf(back, "bb"), (Ranges{{7, 7}}));
}

TEST(ReadRangeTable, HostileCountsStopAtTheEndOfTheData) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t entries;
  } cases[] = {
      {"huge entry count", ByteWriter().U32(0xFFFFFFFFu).Str("a").U32(1).U32(3).U32(4).Bytes(), 1},
      {"huge range count", ByteWriter().U32(1).Str("a").U32(0x7FFFFFFFu).U32(3).U32(4).Bytes(), 1},
      {"huge name length", ByteWriter().U32(1).U32(0xFFFFFFF0u).U32(0).Bytes(), 1},
      {"nothing after the count", ByteWriter().U32(5).Bytes(), 0},
      {"huge count with 3 bytes left", ByteWriter().U32(0xFFFFFFFFu).Raw("abc", 3).Bytes(), 1},
      {"huge range count with 3 bytes left", ByteWriter().U32(1).Str("a").U32(0xFFFFFFFFu).Raw("abc", 3).Bytes(), 1},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    CMemoryArchive ar(false);
    ar.GetBuffer() = c.bytes;
    ar.SetStoring(false);
    CReadRangeTable t;
    t.Read(ar);
    EXPECT_EQ(t.GetEntries().size(), c.entries) << c.what;
  }
  CMemoryArchive ar(false);
  ar.GetBuffer() = ByteWriter().U32(1).Str("a").U32(0x7FFFFFFFu).U32(3).U32(4).Bytes();
  ar.SetStoring(false);
  CReadRangeTable t;
  t.Read(ar);
  EXPECT_TRUE(t.IsRead("a", 3));
  EXPECT_EQ(t.GetEntries().front().ranges.size(), 1u);
}
