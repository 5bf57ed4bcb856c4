#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "app/frame_timer.h"
#include "platform/win32/clock.h"

namespace {

// Runs `frames` frames of the timer on a worker while this thread moves the
// manual clock one millisecond at a time whenever the worker sleeps; answers
// the clock reading after each frame.
std::vector<uint32_t> RunFrames(win32::ManualClock& clock, CFrameTimer& timer, int frames) {
  std::vector<uint32_t> at;
  std::atomic<int> done{0};
  std::thread worker([&] {
    for (int i = 0; i < frames; ++i) {
      timer.WaitNextFrame();
      at.push_back(timeGetTime());
      ++done;
    }
    Sleep(1);  // tells the driver the last frame is over
  });
  for (;;) {
    clock.WaitForTimedWaiters(1);
    bool last = done == frames;
    clock.AdvanceMs(1);
    if (last) break;
  }
  worker.join();
  return at;
}

TEST(FrameTimer, SixtyPerSecondCarriesTheFraction) {
  win32::ManualClock clock(1000);
  CFrameTimer timer;
  EXPECT_EQ(timer.GetFPS(), 60);
  EXPECT_EQ(timer.GetPeriod(), 1092266u);
  auto at = RunFrames(clock, timer, 60);
  std::vector<uint32_t> steps;
  uint32_t prev = 1000;
  for (uint32_t t : at) {
    steps.push_back(t - prev);
    prev = t;
  }
  EXPECT_EQ(std::vector<uint32_t>(steps.begin(), steps.begin() + 9),
            (std::vector<uint32_t>{16, 17, 16, 17, 17, 16, 17, 17, 16}));
  EXPECT_EQ(at.back() - 1000, 999u);  // the truncated period
  EXPECT_FALSE(timer.IsSkipFrame());
}

TEST(FrameTimer, LateFramesSkipAndLongStallsAreForgotten) {
  win32::ManualClock clock(0);
  CFrameTimer timer;
  clock.AdvanceMs(16 + 48);  // 3 periods late
  timer.WaitNextFrame();
  EXPECT_TRUE(timer.IsSkipFrame());
  // The schedule keeps the lateness: the next frame is still late.
  clock.AdvanceMs(17 + 2);
  timer.WaitNextFrame();
  EXPECT_FALSE(timer.IsSkipFrame());
  clock.AdvanceMs(400);  // more than 250 ms: no skip, restart from now
  timer.WaitNextFrame();
  EXPECT_FALSE(timer.IsSkipFrame());
  auto at = RunFrames(clock, timer, 1);
  EXPECT_EQ(at[0], 16u + 48 + 17 + 2 + 400 + 17);
}

TEST(FrameTimer, LongUpdateResyncs) {
  win32::ManualClock clock(0);
  CFrameTimer timer;
  timer.BeginFrame();
  clock.AdvanceMs(31);
  timer.CheckFrameTime();  // below 32 ms: nothing
  clock.AdvanceMs(1);
  timer.CheckFrameTime();  // 32 ms: the schedule restarts from now (32)
  auto at = RunFrames(clock, timer, 1);
  EXPECT_EQ(at[0], 32u + 16);
}

// What restarts the schedule and what keeps it: each row runs its steps from
// a timer built at time 0 (60 per second), then one frame; the row gives the
// time that frame ends.
TEST(FrameTimer, ResyncAndRateChanges) {
  struct Row {
    const char* name;
    std::function<void(win32::ManualClock&, CFrameTimer&)> steps;
    uint32_t frameEnds;
  };
  const Row rows[] = {
      {"untouched", [](auto&, auto&) {}, 16},
      {"the same rate again keeps the schedule", [](auto& c, auto& t) {
         c.AdvanceMs(10);
         t.SetFPS(60);
       },
       16},
      {"a new rate restarts it from now", [](auto& c, auto& t) {
         c.AdvanceMs(10);
         t.SetFPS(30);
       },
       10 + 33},
      {"resync restarts it from now", [](auto& c, auto& t) {
         c.AdvanceMs(10);
         t.Resync();
       },
       10 + 16},
      {"resync drops the carried fraction", [](auto& c, auto& t) {
         RunFrames(c, t, 1);  // ends at 16, a fraction carried
         c.AdvanceMs(4);
         t.Resync();
       },
       16 + 1 + 4 + 16},
      {"resync restarts the update stopwatch", [](auto& c, auto& t) {
         t.BeginFrame();
         c.AdvanceMs(31);
         t.Resync();
         c.AdvanceMs(31);
         t.CheckFrameTime();  // 31 ms since the resync: nothing
       },
       62},
      {"resync at rate 0 does nothing", [](auto& c, auto& t) {
         c.AdvanceMs(10);
         t.SetFPS(0);
         t.Resync();
       },
       16},
  };
  for (const Row& r : rows) {
    win32::ManualClock clock(0);
    CFrameTimer timer;
    r.steps(clock, timer);
    EXPECT_EQ(RunFrames(clock, timer, 1).at(0), r.frameEnds) << r.name;
  }
}

TEST(FrameTimer, ResyncClearsTheSkip) {
  win32::ManualClock clock(0);
  CFrameTimer timer;
  clock.AdvanceMs(16 + 48);
  timer.WaitNextFrame();
  ASSERT_TRUE(timer.IsSkipFrame());
  timer.Resync();
  EXPECT_FALSE(timer.IsSkipFrame());
}

TEST(FrameTimer, RatesOutsideTheRangePaceAtSixty) {
  win32::ManualClock clock(0);
  CFrameTimer timer;
  for (int fps : {-5, 5000, 100000}) {
    timer.SetFPS(fps);
    EXPECT_EQ(timer.GetFPS(), fps);
    EXPECT_EQ(timer.GetPeriod(), 65536000u / 60) << fps;
  }
  timer.SetFPS(30);
  EXPECT_EQ(timer.GetPeriod(), 65536000u / 30);
  timer.SetFPS(0);  // stored, no resync: the pace stays
  EXPECT_EQ(timer.GetFPS(), 0);
  EXPECT_EQ(timer.GetPeriod(), 65536000u / 30);
}

}  // namespace
