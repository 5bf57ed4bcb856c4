// The rasterizer's worker pool: every task once whatever the split, runs from
// two threads at once, from inside a task and started to be joined later, and
// threads that sleep while there is nothing to do.
#include "platform/raster/thread_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Leaves the default worker count behind, whatever a test set.
class ThreadPoolTest : public ::testing::Test {
 protected:
  void TearDown() override { raster::SetWorkerCount(raster::DefaultWorkerCount()); }
};

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A few microseconds of work.
void Busy(int i) {
  volatile uint64_t x = uint64_t(i);
  for (int k = 0; k < 2000; ++k) x = x * 6364136223846793005ull + 1442695040888963407ull;
}

// Every index once, and never more threads than the worker count, the
// run's limit or the task count allow.
TEST_F(ThreadPoolTest, EveryIndexRunsOnceOnNoMoreThreadsThanAllowed) {
  for (int workers : {1, 2, 3, 8}) {
    raster::SetWorkerCount(workers);
    for (int limit : {1, 2, 3, 64}) {
      for (int run = 0; run < 60; ++run) {
        const int count = 1 + (run * 7) % 40;
        std::vector<std::atomic<int>> hits(count);
        std::mutex lock;
        std::set<pthread_t> threads;
        raster::ParallelFor(
            count,
            [&](int i) {
              Busy(i);
              hits[i].fetch_add(1);
              std::lock_guard<std::mutex> g(lock);
              threads.insert(pthread_self());
            },
            limit);
        for (int i = 0; i < count; ++i)
          ASSERT_EQ(hits[i].load(), 1) << workers << " workers, limit " << limit << ", run " << run << ", " << i;
        EXPECT_LE(int(threads.size()), std::min({workers, limit, count}))
            << workers << " workers, limit " << limit << ", " << count << " tasks";
      }
    }
  }
}

// Two threads running at once (one of them gets the pool, the other runs on
// its own) and a run started from inside a task (it runs on that thread)
// each do every task once and come back.
TEST_F(ThreadPoolTest, RunsFromTwoThreadsAndFromInsideATaskComplete) {
  raster::SetWorkerCount(8);
  std::atomic<int> wrong{0};
  auto runs = [&] {
    for (int run = 0; run < 300; ++run) {
      const int count = 1 + run % 37;
      std::vector<std::atomic<int>> hits(count);
      raster::ParallelFor(count, [&](int i) {
        hits[i].fetch_add(1);
        if (i == 0) {
          std::atomic<int> inner{0};
          raster::ParallelFor(5, [&](int) { inner.fetch_add(1); });
          if (inner.load() != 5) wrong.fetch_add(1);
        }
      });
      for (int i = 0; i < count; ++i)
        if (hits[i].load() != 1) wrong.fetch_add(1);
    }
  };
  std::thread other(runs);
  runs();
  other.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A started run: the caller goes on (its own runs meanwhile execute on it
// alone), any thread may join, joining or dropping the handle returns after
// every task, and the pool serves the next runs again. With one worker the
// tasks run before StartParallelFor returns.
TEST_F(ThreadPoolTest, AStartedRunGoesOnUntilAnyThreadJoinsIt) {
  raster::SetWorkerCount(8);
  for (int run = 0; run < 200; ++run) {
    const int count = 2 + run % 37;
    std::vector<std::atomic<int>> hits(count);
    raster::ParallelRun started = raster::StartParallelFor(count, [&](int i) {
      Busy(i);
      hits[i].fetch_add(1);
    });
    ASSERT_TRUE(started.Pending());
    const pthread_t caller = pthread_self();
    std::atomic<int> elsewhere{0}, inner{0};
    raster::ParallelFor(9, [&](int) {
      inner.fetch_add(1);
      if (!pthread_equal(pthread_self(), caller)) elsewhere.fetch_add(1);
    });
    ASSERT_EQ(inner.load(), 9);
    EXPECT_EQ(elsewhere.load(), 0) << "a run started while the pool is busy left its thread";
    if (run % 3 == 0) {
      std::thread joiner([&] { started.Join(); });
      joiner.join();
    } else if (run % 3 == 1) {
      started.Join();
    } else {
      raster::ParallelRun moved = std::move(started);
    }
    EXPECT_FALSE(started.Pending());
    for (int i = 0; i < count; ++i) ASSERT_EQ(hits[i].load(), 1) << "run " << run << ", " << i;
  }
  // Task 0 waits (up to 5 s) for a worker to take task 1.
  const pthread_t caller = pthread_self();
  std::atomic<bool> workerRan{false};
  raster::ParallelFor(2, [&](int) {
    if (!pthread_equal(pthread_self(), caller)) {
      workerRan = true;
      return;
    }
    for (int i = 0; i < 5000 && !workerRan.load(); ++i) usleep(1000);
  });
  EXPECT_TRUE(workerRan.load()) << "the pool stayed busy after its started runs";

  raster::SetWorkerCount(1);
  std::atomic<int> done{0};
  raster::ParallelRun alone = raster::StartParallelFor(5, [&](int) { done.fetch_add(1); });
  EXPECT_FALSE(alone.Pending());
  EXPECT_EQ(done.load(), 5);
}

// Once the runs are over the workers sleep: the process takes next to no
// CPU time over 200 ms of idling (a thread left polling would take about
// all of it).
TEST_F(ThreadPoolTest, IdleWorkersTakeNoCpuTime) {
  raster::SetWorkerCount(8);
  for (int run = 0; run < 500; ++run) raster::ParallelFor(38, Busy);
  const double before = ProcessCpuSeconds();
  usleep(200000);
  const double idle = ProcessCpuSeconds() - before;
  EXPECT_LT(idle, 0.02) << "CPU seconds over 0.2 s of idling";
}

// The calling thread sleeps, not polls, while a worker finishes a long task:
// it makes sure a worker took task 1, which lasts 200 ms, and returns from
// task 0 at once.
TEST_F(ThreadPoolTest, TheCallerSleepsWhileAWorkerFinishes) {
  raster::SetWorkerCount(2);
  const pthread_t caller = pthread_self();
  std::atomic<bool> workerBusy{false};
  std::atomic<bool> workerRan{false};
  const double before = ThreadCpuSeconds();
  raster::ParallelFor(2, [&](int) {
    if (pthread_equal(pthread_self(), caller)) {
      // Until the worker has its task (a claim is final; usleep polls cheaply).
      for (int i = 0; i < 5000 && !workerBusy.load(); ++i) usleep(1000);
      return;
    }
    workerBusy = true;
    usleep(200000);
    workerRan = true;
  });
  const double spent = ThreadCpuSeconds() - before;
  ASSERT_TRUE(workerRan.load()) << "no worker took a task within 5 s";
  EXPECT_LT(spent, 0.02) << "CPU seconds of the calling thread over the 200 ms wait";
}

}  // namespace
