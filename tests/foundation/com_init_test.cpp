#include "foundation/com_init.h"

#include <gtest/gtest.h>

#include <thread>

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
  // Start-up detaches the live tables; their destructors then skip the registry.
  CPerThreadCounterRegistry::GetInstance()->OnStartup();
  auto* detached = new CPerThreadCounter;
  delete detached;
}
