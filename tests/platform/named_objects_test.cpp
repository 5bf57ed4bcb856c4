#include "platform/win32/named_objects.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/win32/handle_table.h"
#include "platform/win32/last_error.h"
#include "platform/win32/waitable.h"
#include "support/child_process.h"

namespace {

std::string UniqueName(const char* what) {
  return std::string("engine-test-") + what + "-" + std::to_string(getpid()) + "-" +
         std::to_string(reinterpret_cast<uintptr_t>(&what) & 0xFFFF);
}

}  // namespace

// Creates the named mutex owned, reports whether it existed, releases it when
// told, and ends when the parent closes its pipe.
CHILD_ROLE(hold_mutex) {
  HANDLE h = CreateMutexA(nullptr, TRUE, args[0].c_str());
  child_process::WriteToParent(GetLastError() == ERROR_ALREADY_EXISTS ? "existed" : "created");
  std::string order = child_process::ReadFromParent();
  if (order == "die") _exit(3);  // ends owning it, without closing anything
  if (order == "release") {
    child_process::WriteToParent(ReleaseMutex(h) ? "released" : "not released");
  }
  child_process::ReadFromParent();
  CloseHandle(h);
  return 0;
}

// Opens the named mapping, reports what it holds and writes a reply into it.
CHILD_ROLE(use_mapping) {
  HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, 544, args[0].c_str());
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  char* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!view) return 2;
  child_process::WriteToParent(std::string(existed ? "existed " : "created ") + view);
  std::strcpy(view + 100, "reply from the child");
  UnmapViewOfFile(view);
  CloseHandle(m);
  return 0;
}

TEST(NamedMutex, OwnershipWithinAProcess) {
  std::string name = UniqueName("mutex");
  HANDLE a = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE b = CreateMutexA(nullptr, TRUE, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The owner may take it again; it is free after as many releases.
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  DWORD otherResult = 0;
  BOOL otherRelease = TRUE;
  std::thread([&] {
    otherRelease = ReleaseMutex(a);
    otherResult = WaitForSingleObject(a, 20);
  }).join();
  EXPECT_FALSE(otherRelease);
  EXPECT_EQ(otherResult, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(a));
  EXPECT_TRUE(ReleaseMutex(a));
  EXPECT_FALSE(ReleaseMutex(a));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  std::thread([&] {
    otherResult = WaitForSingleObject(b, 1000);
    ReleaseMutex(b);
  }).join();
  EXPECT_EQ(otherResult, WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(a));
  EXPECT_TRUE(CloseHandle(b));
  // Gone with its last handle: created anew.
  HANDLE c = CreateMutexA(nullptr, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(c);
  // Unnamed mutexes are independent of each other.
  HANDLE u = CreateMutexA(nullptr, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(u, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(u));
  CloseHandle(u);
}

TEST(NamedMutex, ExcludesAnotherProcess) {
  std::string name = UniqueName("xmutex");
  ChildProcess child("hold_mutex", {name});
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.ReadLine(), "created");
  HANDLE h = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);  // the child owns it
  DWORD waited = WAIT_FAILED;
  std::thread waiter([&] { waited = WaitForSingleObject(h, INFINITE); });
  child.Send("release");
  EXPECT_EQ(child.ReadLine(), "released");
  waiter.join();
  EXPECT_EQ(waited, WAIT_OBJECT_0);
  child.CloseInput();
  EXPECT_EQ(child.Wait(), 0);
  CloseHandle(h);  // not released: closing the last handle ends the mutex
  HANDLE again = CreateMutexA(nullptr, TRUE, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(again);
}

TEST(NamedMutex, ADeadOwnerFreesTheMutex) {
  std::string name = UniqueName("dead");
  ChildProcess child("hold_mutex", {name});
  ASSERT_EQ(child.ReadLine(), "created");
  HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
  child.Send("die");
  EXPECT_EQ(child.Wait(), 3);
  DWORD r = WaitForSingleObject(h, 5000);
  EXPECT_TRUE(r == WAIT_OBJECT_0 || r == WAIT_ABANDONED);
  ReleaseMutex(h);
  CloseHandle(h);
}

TEST(FileMapping, SharedWithAnotherProcess) {
  std::string name = UniqueName("map");
  HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, 544, name.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  char* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  for (int i = 0; i < 544; ++i) ASSERT_EQ(view[i], 0) << i;  // zero-filled
  std::strcpy(view, "hello");
  {
    ChildProcess child("use_mapping", {name});
    EXPECT_EQ(child.ReadLine(), "existed hello");
    EXPECT_EQ(child.Wait(), 0);
  }
  EXPECT_STREQ(view + 100, "reply from the child");
  // The view keeps the mapping alive after its handle is closed.
  CloseHandle(m);
  HANDLE again = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 544, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_FALSE(UnmapViewOfFile(view));
  CloseHandle(again);
  // With every handle and view gone, a new mapping of that name starts zeroed.
  ChildProcess child("use_mapping", {name});
  EXPECT_EQ(child.ReadLine(), "created ");
  EXPECT_EQ(child.Wait(), 0);
}

// The same name in two scopes is two objects; back in the first scope the
// name finds what is still open there.
TEST(NamedObjects, AScopeKeepsItsNamesApart) {
  std::string name = UniqueName("scope");
  HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str());
  ASSERT_NE(m, nullptr);
  char* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  view[0] = 7;
  HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(mutex, nullptr);

  SetNamedObjectScope("another");
  HANDLE other = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  char* otherView = static_cast<char*>(MapViewOfFile(other, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(otherView, nullptr);
  EXPECT_EQ(otherView[0], 0);
  HANDLE otherMutex = CreateMutexA(nullptr, TRUE, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // A forked process shares the scope it was forked in.
  pid_t pid = fork();
  if (pid == 0) {
    HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str());
    bool shared = GetLastError() == ERROR_ALREADY_EXISTS;
    char* v = static_cast<char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    _exit(shared && v && v[0] == 0 ? 0 : 1);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  SetNamedObjectScope("");
  HANDLE again = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE againMutex = CreateMutexA(nullptr, TRUE, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  for (HANDLE h : {m, mutex, other, otherMutex, again, againMutex}) CloseHandle(h);
  UnmapViewOfFile(view);
  UnmapViewOfFile(otherView);
}

TEST(FileMapping, RefusedArguments) {
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, "x"), nullptr);
  HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 4096, 0), nullptr);
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 8192), nullptr);
  EXPECT_EQ(MapViewOfFile(nullptr, FILE_MAP_ALL_ACCESS, 0, 0, 0), nullptr);
  void* v = MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  EXPECT_NE(v, nullptr);
  UnmapViewOfFile(v);
  CloseHandle(m);
}
