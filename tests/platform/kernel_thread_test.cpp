#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <set>

#include "platform/win32/last_error.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/waitable.h"

namespace {

struct Probe {
  HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD seenId = 0;
  size_t stackSize = 0;
  bool unwound = false;
  ~Probe() { CloseHandle(started); }
};

unsigned Body(void* p) {
  auto* probe = static_cast<Probe*>(p);
  probe->seenId = GetCurrentThreadId();
  pthread_attr_t attr;
  pthread_getattr_np(pthread_self(), &attr);
  pthread_attr_getstacksize(&attr, &probe->stackSize);
  pthread_attr_destroy(&attr);
  SetEvent(probe->started);
  return 7;
}

struct Unwind {
  bool* flag;
  ~Unwind() { *flag = true; }
};

unsigned EndingBody(void* p) {
  auto* probe = static_cast<Probe*>(p);
  Unwind guard{&probe->unwound};
  _endthreadex(42);
}

TEST(KernelThread, RunsSignalsItsHandleAtTheEndAndKeepsTheExitCode) {
  Probe probe;
  unsigned id = 0;
  HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 65536, Body, &probe, 0, &id));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(probe.seenId, id);
  EXPECT_GE(probe.stackSize, size_t(8) << 20);  // small requests still get 8 MB
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // stays signalled
  EXPECT_TRUE(CloseHandle(h));
}

TEST(KernelThread, EndThreadUnwindsAndSetsTheExitCode) {
  Probe probe;
  HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, EndingBody, &probe, 0, nullptr));
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(probe.unwound);
  DWORD code = 0;
  GetExitCodeThread(h, &code);
  EXPECT_EQ(code, 42u);
  CloseHandle(h);
}

TEST(KernelThread, CreatedSuspendedWaitsForItsLastResume) {
  Probe probe;
  HANDLE h = reinterpret_cast<HANDLE>(
      _beginthreadex(nullptr, 0, Body, &probe, CREATE_SUSPENDED, nullptr));
  ASSERT_NE(h, nullptr);
  DWORD code = 0;
  GetExitCodeThread(h, &code);
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(SuspendThread(h), 1u);  // still at the start gate: counts up
  EXPECT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_LOWEST));
  EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_LOWEST);
  EXPECT_EQ(ResumeThread(h), 2u);
  EXPECT_EQ(WaitForSingleObject(probe.started, 0), WAIT_TIMEOUT);
  EXPECT_EQ(ResumeThread(h), 1u);
  EXPECT_EQ(WaitForSingleObject(probe.started, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(ResumeThread(h), 0u);
  // Running (or ended): suspending is not possible.
  SetLastError(0);
  EXPECT_EQ(SuspendThread(h), DWORD(-1));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
  WaitForSingleObject(h, INFINITE);
  EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_LOWEST);
  CloseHandle(h);
}

TEST(KernelThread, IdsAreNeverZeroAndNeverReused) {
  std::set<DWORD> ids;
  DWORD mainId = GetCurrentThreadId();
  EXPECT_NE(mainId, 0u);
  EXPECT_EQ(GetCurrentThreadId(), mainId);
  ids.insert(mainId);
  for (int i = 0; i < 50; ++i) {
    Probe probe;
    HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Body, &probe, 0, nullptr));
    ASSERT_NE(h, nullptr);
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    EXPECT_NE(probe.seenId, 0u);
    EXPECT_TRUE(ids.insert(probe.seenId).second) << "id reused: " << probe.seenId;
  }
}

TEST(KernelThread, CreationFailureAnswersZero) {
  Probe probe;
  unsigned id = 99;
  win32::SetThreadCreationFailure(true);
  uintptr_t h = _beginthreadex(nullptr, 0, Body, &probe, 0, &id);
  win32::SetThreadCreationFailure(false);
  EXPECT_EQ(h, 0u);
  SetLastError(0);
  EXPECT_EQ(ResumeThread(nullptr), DWORD(-1));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
}

}  // namespace
