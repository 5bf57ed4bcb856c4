// The engine creates filter graphs on threads that have initialised COM:
// every test of this program runs on such a thread.
#include <gtest/gtest.h>

#include "platform/win32/com.h"

namespace {

class ComEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

}  // namespace
