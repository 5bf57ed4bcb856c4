#include "foundation/named_mutex.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "foundation/shared_memory.h"
#include "support/child_process.h"

namespace {

std::string UniqueName(const char* what) {
  return std::string("engine-test-") + what + "-" + std::to_string(getpid());
}

}  // namespace

CHILD_ROLE(guard) {
  CSingleInstanceGuard guard;
  child_process::WriteToParent(guard.IsFirstInstance() ? "first" : "second");
  return 0;
}

// Maps the block (waiting while the parent holds it), appends a mark and unmaps.
CHILD_ROLE(shared_write) {
  CSharedMemory memory;
  if (!memory.Create(args[0], 544, 0)) return 2;
  child_process::WriteToParent("mapping");
  char* view = static_cast<char*>(memory.Map());
  if (!view) return 3;
  std::strcat(view, "+child");
  memory.Unmap();
  child_process::WriteToParent("done");
  return 0;
}

TEST(SingleInstanceGuard, RefusesASecondProcess) {
  {
    CSingleInstanceGuard guard;
    EXPECT_TRUE(guard.IsFirstInstance());
    ChildProcess child("guard", {});
    EXPECT_EQ(child.ReadLine(), "second");
    EXPECT_EQ(child.Wait(), 0);
  }
  ChildProcess child("guard", {});
  EXPECT_EQ(child.ReadLine(), "first");  // the guard is gone with its handle
  EXPECT_EQ(child.Wait(), 0);
}

TEST(NamedMutexWrapper, CreateWaitAndLock) {
  std::string name = UniqueName("wrap");
  CNamedMutex a;
  EXPECT_EQ(a.Wait(0), WAIT_FAILED);  // no handle yet
  EXPECT_EQ(a.Create(name), 1);
  int other = -1;
  DWORD waited = 0;
  std::thread([&] {
    CNamedMutex b;
    other = b.Create(name);
    waited = b.Wait(10);
  }).join();
  EXPECT_EQ(other, 2);
  EXPECT_EQ(waited, WAIT_TIMEOUT);
  EXPECT_EQ(a.Create(name), 1);  // Create closes (releases) first
  a.Close();
  EXPECT_EQ(a.Create(""), 1);  // unnamed
  a.Close();

  CNamedMutexLock lock;
  ASSERT_TRUE(lock.Lock(name));
  bool locked = false;
  std::thread t([&] {
    CNamedMutexLock second;
    locked = second.Lock(name);  // waits until the first unlocks
    second.Unlock();
  });
  usleep(30000);
  EXPECT_FALSE(locked);
  lock.Unlock();
  t.join();
  EXPECT_TRUE(locked);
}

TEST(SharedMemory, AccessIsSerialisedBetweenProcesses) {
  std::string name = UniqueName("shared");
  CSharedMemory memory;
  EXPECT_EQ(memory.Map(), nullptr);  // no mapping yet: no mutex taken either
  ASSERT_TRUE(memory.Create(name, 544, 0));
  char* view = static_cast<char*>(memory.Map());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[0], 0);
  std::strcpy(view, "parent");
  ChildProcess child("shared_write", {name});
  EXPECT_EQ(child.ReadLine(), "mapping");
  usleep(100000);
  EXPECT_STREQ(view, "parent");  // the child waits on the block's mutex
  // Mapping again releases the view and the mutex first, then takes them again.
  memory.Unmap();
  EXPECT_EQ(child.ReadLine(), "done");
  EXPECT_EQ(child.Wait(), 0);
  view = static_cast<char*>(memory.Map());
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view, "parent+child");
  // Mapping twice in a row: the first view and the mutex are let go, then taken
  // again, so one Unmap frees the block for others.
  ASSERT_NE(memory.Map(), nullptr);
  memory.Unmap();
  bool other = false;
  std::thread([&] {
    CNamedMutex m;
    m.Create(name + "MutexName");
    other = m.Wait(0) == WAIT_OBJECT_0;
  }).join();
  EXPECT_TRUE(other);
  memory.Close();
  EXPECT_EQ(memory.Map(), nullptr);
}
