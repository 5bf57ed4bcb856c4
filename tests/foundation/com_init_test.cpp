#include "foundation/com_init.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/win32/com.h"

TEST(ComInit, CountedPerThread) {
  CoUninitializeThread();  // without an entry: nothing
  EXPECT_EQ(win32::ComInitCount(), 0);
  ASSERT_TRUE(CoInitializeThread());
  ASSERT_TRUE(CoInitializeThread());
  EXPECT_EQ(win32::ComInitCount(), 1);  // CoInitialize ran once
  EXPECT_EQ(GetCoInitializeCount(), 2);
  std::thread([] {
    EXPECT_EQ(GetCoInitializeCount(), 0);  // a separate count
    EXPECT_TRUE(CoInitializeThread());
    EXPECT_EQ(win32::ComInitCount(), 1);
    CoUninitializeThread();
    EXPECT_EQ(win32::ComInitCount(), 0);
  }).join();
  CoUninitializeThread();
  EXPECT_EQ(win32::ComInitCount(), 1);  // still initialised
  CoUninitializeThread();
  EXPECT_EQ(win32::ComInitCount(), 0);
  EXPECT_EQ(GetCoInitializeCount(), 0);
  CoUninitializeThread();
  EXPECT_EQ(win32::ComInitCount(), 0);
}

TEST(ComInit, CounterTablesAndTheRegistry) {
  CPerThreadCounter counter;
  EXPECT_EQ(counter.GetCurrent(), nullptr);
  counter.SetCurrent(5);
  ASSERT_NE(counter.GetCurrent(), nullptr);
  EXPECT_EQ(*counter.GetCurrent(), 5);
  std::thread([&] { EXPECT_EQ(counter.GetCurrent(), nullptr); }).join();
  counter.RemoveCurrent();
  EXPECT_EQ(counter.GetCurrent(), nullptr);
  counter.SetCurrent(1);
  counter.Clear();
  EXPECT_EQ(counter.GetCurrent(), nullptr);
}

namespace {

// A counter table that journals the detach calls it gets.
struct DetachJournal : CPerThreadCounter {
  explicit DetachJournal(std::vector<int32_t>* j) : journal(j) {}
  void SetDetached(int32_t flag) override {
    journal->push_back(flag);
    CPerThreadCounter::SetDetached(flag);
  }
  std::vector<int32_t>* journal;
};

}  // namespace

// Start-up detaches the tables present then; a table made later is not detached,
// and its destructor takes it off the registry, so the next start-up does not
// reach it (the sanitizer build reports the use after free if it does).
TEST(ComInit, StartUpDetachesThePresentTablesOnly) {
  std::vector<int32_t> early, late;
  auto* present = new DetachJournal(&early);
  CPerThreadCounterRegistry::GetInstance()->OnStartup();
  EXPECT_EQ(early, std::vector<int32_t>{1});
  auto* later = new DetachJournal(&late);
  EXPECT_TRUE(late.empty());
  later->SetCurrent(3);
  delete later;
  CPerThreadCounterRegistry::GetInstance()->OnStartup();
  EXPECT_EQ(early, (std::vector<int32_t>{1, 1}));
  EXPECT_TRUE(late.empty());
  // A detached table leaves the registry alone when it dies: take it off first.
  CPerThreadCounterRegistry::GetInstance()->Remove(present);
  delete present;
  CPerThreadCounterRegistry::GetInstance()->OnStartup();
  EXPECT_EQ(early, (std::vector<int32_t>{1, 1}));
}
