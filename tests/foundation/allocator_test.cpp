#include "foundation/allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/message_box.h"

namespace {

std::vector<std::pair<std::string, std::string>> g_reports;
int CaptureBox(HWND, const char* text, const char* caption, UINT type) {
  EXPECT_EQ(type, MB_SYSTEMMODAL | MB_ICONERROR);
  g_reports.emplace_back(text, caption);
  return IDOK;
}

// Answers the leak message boxes and records them.
class LeakReports {
 public:
  LeakReports() {
    g_reports.clear();
    win32::SetMessageBoxPolicy(&CaptureBox);
  }
  ~LeakReports() { win32::SetMessageBoxPolicy(nullptr); }
};

std::vector<std::pair<size_t, uint32_t>> FreeAreas(const CFixedAllocator& a) {
  std::vector<std::pair<size_t, uint32_t>> areas;
  a.ForEachFreeArea([&](size_t offset, uint32_t size) { areas.emplace_back(offset, size); });
  return areas;
}

using Areas = std::vector<std::pair<size_t, uint32_t>>;

}  // namespace

TEST(AllocatorFront, CreatesInitialisesAndDestroysTheManager) {
  void* a = AllocatorNew(0);
  void* b = AllocatorNew(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  ASSERT_NE(GetAllocatorManager(), nullptr);
  EXPECT_TRUE(GetAllocatorManager()->IsInitialized());
  AddAllocatorUser();
  AllocatorDelete(a);
  EXPECT_NE(GetAllocatorManager(), nullptr);  // a user holds it
  EXPECT_EQ(GetAllocatorUserCount(), 1);
  RemoveAllocatorUser();                      // the last user's release destroys it
  EXPECT_EQ(GetAllocatorManager(), nullptr);
  AllocatorDelete(b);                         // no manager: plain free
  void* c = AllocBuffer(16);                  // a new manager
  ASSERT_NE(c, nullptr);
  EXPECT_NE(GetAllocatorManager(), nullptr);
  FreeBuffer(c);
  AllocatorDelete(nullptr);
  EXPECT_EQ(GetAllocatorManager(), nullptr);
}

TEST(FixedSizePool, AllocFreeAndLeaks) {
  LeakReports reports;
  {
    CFixedSizePoolAllocator pool(32, 4);
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i) blocks.push_back(pool.Alloc(1000));
    for (void* b : blocks) ASSERT_NE(b, nullptr);
    EXPECT_EQ(pool.Alloc(1), nullptr);  // full
    EXPECT_EQ(static_cast<char*>(blocks[1]) - static_cast<char*>(blocks[0]), 33);
    EXPECT_TRUE(pool.Free(nullptr));
    int outside = 0;
    EXPECT_FALSE(pool.Free(&outside));
    // An interior pointer of block 0 would clear block 1's used byte: refused.
    EXPECT_FALSE(pool.Free(static_cast<char*>(blocks[0]) + 1));
    EXPECT_FALSE(pool.Free(static_cast<char*>(blocks[1]) - 1));
    EXPECT_EQ(pool.Alloc(1), nullptr);
    EXPECT_TRUE(pool.Free(blocks[2]));
    EXPECT_FALSE(pool.Free(blocks[2]));   // a second free is refused
    EXPECT_EQ(pool.Alloc(1), blocks[2]);  // first free block in index order
    EXPECT_TRUE(pool.Free(blocks[0]));
    EXPECT_TRUE(pool.Free(blocks[3]));
  }
  ASSERT_EQ(g_reports.size(), 2u);  // blocks 1 and 2 still used
  EXPECT_EQ(g_reports[0].second, "CFixedSizePoolAllocator");
  EXPECT_EQ(g_reports[0].first.rfind("MemoryLeak!  :  0x", 0), 0u);
  CFixedSizePoolAllocator empty(32, 0);
  EXPECT_EQ(empty.Alloc(1), nullptr);
}

TEST(FixedArena, PlacementSplitAndMerge) {
  LeakReports reports;
  CFixedSizePoolAllocator nodes(32, 64);
  {
    CFixedAllocator arena(1000, 400, &nodes);
    EXPECT_EQ(FreeAreas(arena), (Areas{{0, 1000}}));
    void* zero = arena.Alloc(0);
    EXPECT_EQ(FreeAreas(arena), (Areas{{5, 995}}));  // 0 bytes take 5
    void* small = arena.Alloc(395);                   // need 399: first fit from the bottom
    EXPECT_EQ(static_cast<char*>(small) - static_cast<char*>(zero), 5);
    EXPECT_EQ(FreeAreas(arena), (Areas{{404, 596}}));
    void* large = arena.Alloc(396);                   // need 400: from the top
    EXPECT_EQ(FreeAreas(arena), (Areas{{404, 196}}));
    EXPECT_EQ(static_cast<char*>(large) - static_cast<char*>(zero), 600 + 4 - 4);
    void* mid = arena.Alloc(96);                      // [404, 504)
    EXPECT_EQ(FreeAreas(arena), (Areas{{504, 96}}));
    EXPECT_TRUE(arena.Free(small));
    EXPECT_TRUE(arena.Free(large));
    EXPECT_EQ(FreeAreas(arena), (Areas{{5, 399}, {504, 496}}));
    // Freeing the block between the two areas merges all three.
    EXPECT_TRUE(arena.Free(mid));
    EXPECT_EQ(FreeAreas(arena), (Areas{{5, 995}}));
    EXPECT_TRUE(arena.Free(zero));
    EXPECT_EQ(FreeAreas(arena), (Areas{{0, 1000}}));
    EXPECT_EQ(arena.Alloc(997), nullptr);
    EXPECT_TRUE(arena.Free(nullptr));
    int outside;
    EXPECT_FALSE(arena.Free(&outside));
    void* inner = arena.Alloc(10);
    void* inner2 = arena.Alloc(10);
    EXPECT_TRUE(arena.Free(inner));  // a hole below inner2
    EXPECT_EQ(FreeAreas(arena), (Areas{{0, 14}, {28, 972}}));
    (void)inner2;  // left in use: the leak check reports 14 bytes
  }
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].first, "MemoryLeak!  :  [Size] 14 byte");
  EXPECT_EQ(g_reports[0].second, "CFixedAllocator");
}

// Only blocks in use are given back; every other pointer into the arena is
// refused and leaves the free list as it was.
TEST(FixedArena, SecondFreesAndInteriorPointersAreRefused) {
  LeakReports reports;
  CFixedSizePoolAllocator nodes(32, 64);
  {
    CFixedAllocator arena(1000, 400, &nodes);
    auto* a = static_cast<uint8_t*>(arena.Alloc(10));   // [0, 14)
    auto* b = static_cast<uint8_t*>(arena.Alloc(20));   // [14, 38)
    auto* c = static_cast<uint8_t*>(arena.Alloc(500));  // [496, 1000): from the top
    ASSERT_NE(c, nullptr);
    // Block contents that look like a header: an interior pointer must not trust them.
    const uint32_t fake = 8;
    std::memcpy(b + 4, &fake, 4);
    ASSERT_TRUE(arena.Free(a));
    const Areas before = FreeAreas(arena);
    EXPECT_EQ(before, (Areas{{0, 14}, {38, 458}}));
    struct Case {
      const char* what;
      void* pointer;
    } cases[] = {
        {"second free", a},
        {"inside a block", b + 8},
        {"one past a block start", b + 1},
        {"inside a free area", static_cast<uint8_t*>(c) - 100},
        {"header at the start of a free area", b + 24},
        {"inside the top block", c + 4},
    };
    for (const Case& k : cases) {
      EXPECT_FALSE(arena.Free(k.pointer)) << k.what;
      EXPECT_EQ(FreeAreas(arena), before) << k.what;
    }
    EXPECT_TRUE(arena.Free(b));
    EXPECT_FALSE(arena.Free(b));
    EXPECT_TRUE(arena.Free(c));
    EXPECT_EQ(FreeAreas(arena), (Areas{{0, 1000}}));
  }
  EXPECT_TRUE(g_reports.empty());
}

TEST(FixedArena, GivingBackWithoutANodeFails) {
  LeakReports reports;
  CFixedSizePoolAllocator nodes(32, 1);  // room for the one free-area node only
  {
    CFixedAllocator arena(1000, 400, &nodes);
    void* a = arena.Alloc(10);
    void* b = arena.Alloc(10);
    ASSERT_NE(b, nullptr);
    // a is not next to the free area above b: it needs a node of its own.
    EXPECT_FALSE(arena.Free(a));
    EXPECT_TRUE(arena.Free(b));  // merges with the area above
    EXPECT_EQ(FreeAreas(arena), (Areas{{14, 986}}));
  }
  EXPECT_EQ(g_reports.size(), 1u);
}

TEST(FixedArena, ProcessWideInstances) {
  CFixedAllocator* arena = GetFixedArena();
  void* p = arena->Alloc(409599 - 4);
  void* q = arena->Alloc(409600 - 4);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(q, nullptr);
  EXPECT_LT(p, q);
  EXPECT_TRUE(arena->Free(q));
  EXPECT_TRUE(arena->Free(p));
  size_t areas = 0;
  arena->ForEachFreeArea([&](size_t, uint32_t size) {
    ++areas;
    EXPECT_EQ(size, 16u * 1024 * 1024);
  });
  EXPECT_EQ(areas, 1u);
}
