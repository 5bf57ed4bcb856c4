#include "foundation/logger.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"

TEST(Logger, PrintfLinesReachTheListener) {
  LogCapture log;
  LogPrintf("CTest::Run() %s[APIReturnValue:%d]", "Open()に失敗", 5);
  ASSERT_EQ(log.Count(), 1u);
  EXPECT_EQ(log.Lines()[0], "CTest::Run() Open()に失敗[APIReturnValue:5]");
}
