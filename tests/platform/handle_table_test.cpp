#include "platform/win32/handle_table.h"

#include <gtest/gtest.h>

#include "platform/win32/last_error.h"

namespace {

struct Probe : win32::KernelObject {
  explicit Probe(bool* dead) : dead(dead) {}
  ~Probe() override { *dead = true; }
  const char* Kind() const override { return "probe"; }
  bool* dead;
};

TEST(HandleTable, CloseRemovesAndDestroysAndUnknownHandleFails) {
  bool dead = false;
  size_t before = win32::OpenHandleCount();
  HANDLE h = win32::InsertHandle(std::make_shared<Probe>(&dead));
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(win32::OpenHandleCount(), before + 1);
  EXPECT_NE(win32::LookupHandleAs<Probe>(h), nullptr);

  EXPECT_TRUE(CloseHandle(h));
  EXPECT_TRUE(dead);
  EXPECT_EQ(win32::LookupHandle(h), nullptr);
  EXPECT_EQ(win32::OpenHandleCount(), before);

  SetLastError(0);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(nullptr));
}

TEST(HandleTable, ValuesAreNotReused) {
  bool d1 = false, d2 = false;
  HANDLE a = win32::InsertHandle(std::make_shared<Probe>(&d1));
  CloseHandle(a);
  HANDLE b = win32::InsertHandle(std::make_shared<Probe>(&d2));
  EXPECT_NE(a, b);
  CloseHandle(b);
}

}  // namespace
