#include "foundation/critical_section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/event.h"
#include "foundation/singleton.h"
#include "platform/win32/waitable.h"
#include "support/log_capture.h"

namespace {

const char* const kSectionUnbalanced =
    "CCriticalSection::Leave() Enter()されていないのにLeave()が呼び出された。";
const char* const kSectionNotOwner =
    "CCriticalSection::Leave() Enter()していないスレッドからLeave()が呼び出された。";
const char* const kSectionDestroyedEntered =
    "CCriticalSection::~CCriticalSection() Leave()されていないまま解放されようとしている。";
const char* const kLockNull = "CCriticalLock::CCriticalLock() 無効なクリティカルセクションが渡された。";
const char* const kLockUnbalanced = "CCriticalLock::Leave() Enter()されていないのにLeaveが呼び出された。";

TEST(CriticalSection, LockLeavesEverythingItStillHolds) {
  LogCapture log;
  CCriticalSection cs;
  cs.Enter();
  {
    CCriticalLock lock(&cs);
    lock.Enter();
    lock.Enter();
    EXPECT_EQ(lock.GetLockCount(), 3);
    EXPECT_EQ(cs.GetEnterCount(), 4);
    // The owner's "Leave, wait, Enter" pattern.
    lock.Leave();
    lock.Enter();
  }
  EXPECT_EQ(cs.GetEnterCount(), 1);
  cs.Leave();
  EXPECT_EQ(cs.GetEnterCount(), 0);
  EXPECT_EQ(log.Count(), 0u);
}

TEST(CriticalSection, MisuseIsLoggedAndTolerated) {
  LogCapture log;
  {
    CCriticalSection cs;
    cs.Leave();
    EXPECT_EQ(cs.GetEnterCount(), 0);
    EXPECT_EQ(log.CountOf(kSectionUnbalanced), 1u);
  }
  log.Clear();
  {
    CCriticalLock lock(nullptr);
    EXPECT_EQ(lock.GetLockCount(), 1);
    lock.Enter();
    lock.Leave();
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.CountOf(kLockNull), 1u);
  }
  EXPECT_EQ(log.Count(), 1u);  // the balanced destruction logs nothing
  log.Clear();
  {
    CCriticalSection cs;
    CCriticalLock lock(&cs);
    lock.Leave();
    lock.Leave();
    EXPECT_EQ(log.CountOf(kLockUnbalanced), 1u);
    EXPECT_EQ(cs.GetEnterCount(), 0);
  }
  EXPECT_EQ(log.Count(), 1u);
}

TEST(CriticalSection, DestroyedWhileEnteredLeavesAsOftenAsCounted) {
  LogCapture log;
  auto* cs = new CCriticalSection;
  cs->Enter();
  cs->Enter();
  delete cs;
  ASSERT_EQ(log.Count(), 1u);
  EXPECT_EQ(log.Lines()[0], kSectionDestroyedEntered);
}

TEST(CriticalSection, LeaveFromANonOwnerIsLoggedAndIgnored) {
  LogCapture log;
  CCriticalSection cs;
  cs.Enter();
  std::thread other([&] { cs.Leave(); });
  other.join();
  EXPECT_EQ(cs.GetEnterCount(), 1);
  EXPECT_EQ(log.CountOf(kSectionNotOwner), 1u);
  // The owner still holds it: another thread cannot get in.
  std::atomic<bool> entered{false};
  std::thread taker([&] {
    CCriticalLock lock(&cs);
    entered = true;
  });
  EXPECT_FALSE(entered.load());
  cs.Leave();
  taker.join();
  EXPECT_TRUE(entered.load());
  EXPECT_EQ(cs.GetEnterCount(), 0);
}

TEST(CriticalSection, DestroyedByANonOwnerDoesNotLeaveForIt) {
  LogCapture log;
  auto* cs = new CCriticalSection;
  // A thread that ends still holding the section.
  std::thread owner([&] { cs->Enter(); });
  owner.join();
  delete cs;
  EXPECT_EQ(log.CountOf(kSectionDestroyedEntered), 1u);
  EXPECT_EQ(log.CountOf(kSectionNotOwner), 1u);
  EXPECT_EQ(log.Count(), 2u);
}

TEST(Event, IsSetFollowsSetAndResetNotWaits) {
  CEvent e;
  EXPECT_NE(e.GetHandle(), nullptr);
  EXPECT_FALSE(e.IsSet());
  e.Set();
  EXPECT_EQ(e.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(e.Wait(0), WAIT_TIMEOUT);  // auto-reset
  EXPECT_TRUE(e.IsSet());
  e.Reset();
  EXPECT_FALSE(e.IsSet());
  e.Close();
  EXPECT_EQ(e.GetHandle(), nullptr);
  EXPECT_EQ(e.Wait(0), WAIT_FAILED);
  e.Create();
  EXPECT_NE(e.GetHandle(), nullptr);
  EXPECT_EQ(e.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, ManualResetStaysSignalledUntilReset) {
  CManualResetEvent e;
  e.Set();
  EXPECT_EQ(e.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(e.Wait(INFINITE), WAIT_OBJECT_0);
  e.Reset();
  EXPECT_EQ(e.Wait(0), WAIT_TIMEOUT);
  e.Create();
  e.Set();
  EXPECT_EQ(e.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(e.Wait(0), WAIT_OBJECT_0);
}

TEST(Event, WaitWakesOnASetFromAnotherThread) {
  CEvent go, done;
  std::thread worker([&] {
    go.Wait(INFINITE);
    done.Set();
  });
  go.Set();
  EXPECT_EQ(done.Wait(INFINITE), WAIT_OBJECT_0);
  worker.join();
}

struct Counted {
  Counted() {
    ++constructed;
    // Widen the window in which a second caller could slip in.
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  }
  static std::atomic<int> constructed;
};
std::atomic<int> Counted::constructed{0};

TEST(Singleton, RacingFirstCallsBuildOneObject) {
  CManualResetEvent go;
  std::atomic<int> ready{0};
  Counted* seen[8] = {};
  std::thread threads[8];
  for (int i = 0; i < 8; ++i) {
    threads[i] = std::thread([&, i] {
      ++ready;
      go.Wait(INFINITE);
      seen[i] = CSingleton<Counted>::GetInstance();
    });
  }
  while (ready.load() < 8) std::this_thread::yield();
  go.Set();
  for (auto& t : threads) t.join();
  EXPECT_EQ(Counted::constructed.load(), 1);
  for (Counted* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(&GetSingletonLock(), &GetSingletonLock());
  EXPECT_EQ(GetSingletonLock().GetEnterCount(), 0);
}

}  // namespace
