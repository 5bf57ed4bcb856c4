#include "platform/raster/thread_pool.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace raster {
namespace {

// Sleeps while word holds expected (returns at once when it does not, and
// may return early); wakes up to n threads sleeping on word.
void FutexWait(std::atomic<uint32_t>& word, uint32_t expected) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}
void FutexWake(std::atomic<uint32_t>& word, int n) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, n, nullptr, nullptr, 0);
}

uint64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return uint64_t(t.tv_sec) * 1000000000ull + uint64_t(t.tv_nsec);
}

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// How long the calling thread polls for the last tasks of a run (those the
// workers still draw) before it sleeps: about the time a worker takes to wake.
constexpr uint64_t kSpinNs = 20000;

// A run is told apart by its generation, never 0 (a worker's start value)
// nor kStop (the pool ends).
constexpr uint32_t kStop = 0xFFFFFFFFu;

// Set on a thread while it runs tasks of the pool: a run it starts then
// executes on it alone.
thread_local bool t_inRun = false;

class Pool {
 public:
  Pool() : m_count(DefaultWorkerCount()) {}

  ~Pool() {
    for (auto& w : m_workers) {
      w->wake.store(kStop);
      FutexWake(w->wake, 1);
    }
    for (auto& w : m_workers) w->thread.join();
  }

  // A run in progress keeps the helpers it woke.
  void SetCount(int count) { m_count.store(std::max(1, std::min(count, 64))); }
  int Count() const { return m_count.load(); }

  void Run(int count, const std::function<void(int)>& task, int maxThreads) {
    if (count <= 0) return;
    const int helpers = Helpers(count, maxThreads);
    if (!Take(helpers)) {
      for (int i = 0; i < count; ++i) task(i);
      return;
    }
    Join(Launch(count, task, helpers), uint32_t(count), true);
  }

  // A run the caller joins later; the pool keeps the task until then. 0 when
  // the tasks ran here.
  uint32_t Start(int count, std::function<void(int)> task, int maxThreads) {
    if (count <= 0) return 0;
    const int helpers = Helpers(count, maxThreads);
    if (!Take(helpers)) {
      for (int i = 0; i < count; ++i) task(i);
      return 0;
    }
    // The caller goes on with other work: one helper more takes its place.
    m_started = std::move(task);
    return Launch(count, m_started, helpers + 1);
  }

  // Waits for the tasks of the run tagged generation (running what is left
  // of them on the calling thread too when it helps) and frees the pool.
  void Join(uint32_t generation, uint32_t count, bool help) {
    if (help) {
      const bool inRun = t_inRun;
      t_inRun = true;  // a run started from a task runs on this thread
      Work(generation);
      t_inRun = inRun;
    }
    WaitForTasks(count);
    m_started = nullptr;
    m_busy.store(false, std::memory_order_release);
  }

 private:
  int Helpers(int count, int maxThreads) const { return std::min({m_count.load(), count, maxThreads}) - 1; }

  // Whether the calling thread may use the pool's threads and now has them.
  bool Take(int helpers) { return helpers > 0 && !t_inRun && !m_busy.exchange(true, std::memory_order_acquire); }

  // Wakes the helpers of a run of the pool just taken; the run's tag.
  uint32_t Launch(int count, const std::function<void(int)>& task, int helpers) {
    EnsureThreads(helpers);
    if (++m_generation == kStop || m_generation == 0) m_generation = 1;
    const uint32_t generation = m_generation;
    // The task and count are read only by a thread whose claim of this
    // generation succeeded, which orders those reads after these writes;
    // they do not change until every claimed task has returned.
    m_task = &task;
    m_taskCount = count;
    m_completed.store(0, std::memory_order_relaxed);
    m_next.store(uint64_t(generation) << 32 | uint32_t(count), std::memory_order_release);
    // Always the first workers: the others stay asleep, and the ones used
    // stay warm.
    for (int i = 0; i < helpers; ++i) {
      m_workers[i]->wake.store(generation, std::memory_order_release);
      FutexWake(m_workers[i]->wake, 1);
    }
    return generation;
  }

  struct alignas(64) Worker {
    std::atomic<uint32_t> wake{0};  // the generation the worker is asked to join
    std::thread thread;
  };

  // Claims and runs tasks of the run tagged generation until none is left.
  // The claim word holds the generation and the number of tasks not yet
  // claimed, so a worker that wakes after its run has ended claims nothing,
  // whatever run came since.
  void Work(uint32_t generation) {
    uint64_t v = m_next.load(std::memory_order_acquire);
    for (;;) {
      if (uint32_t(v >> 32) != generation || uint32_t(v) == 0) return;
      if (!m_next.compare_exchange_weak(v, v - 1, std::memory_order_acquire, std::memory_order_acquire)) continue;
      const int count = m_taskCount;
      (*m_task)(count - int(uint32_t(v)));
      if (m_completed.fetch_add(1) + 1 == uint32_t(count) && m_callerWaiting.load()) FutexWake(m_completed, 1);
      v = m_next.load(std::memory_order_acquire);
    }
  }

  // The run is over when every task has returned, whether or not every
  // worker asked has woken up (on a busy machine some wake late and then
  // find nothing left to do). Polls briefly, then sleeps until the worker
  // finishing the last task wakes it.
  void WaitForTasks(uint32_t count) {
    if (m_completed.load() >= count) return;
    const uint64_t until = NowNs() + kSpinNs;
    for (int spin = 1; m_completed.load(std::memory_order_relaxed) < count; ++spin) {
      Pause();
      if (spin % 64 == 0 && NowNs() >= until) break;
    }
    for (;;) {
      uint32_t done = m_completed.load();
      if (done >= count) break;
      m_callerWaiting.store(true);
      done = m_completed.load();
      if (done >= count) break;
      FutexWait(m_completed, done);
    }
    m_callerWaiting.store(false);
  }

  void EnsureThreads(int n) {
    while (int(m_workers.size()) < n) {
      m_workers.push_back(std::make_unique<Worker>());
      Worker* w = m_workers.back().get();
      w->thread = std::thread([this, w] { ThreadMain(*w); });
    }
  }

  // Sleeps until asked to join a run, runs its share, sleeps again.
  void ThreadMain(Worker& self) {
    pthread_setname_np(pthread_self(), "raster worker");  // CPU time per thread is told apart by it
    t_inRun = true;  // a run started from a task runs on this thread
    uint32_t seen = 0;
    for (;;) {
      const uint32_t generation = self.wake.load(std::memory_order_acquire);
      if (generation == seen) {
        FutexWait(self.wake, seen);
        continue;
      }
      if (generation == kStop) return;
      seen = generation;
      Work(generation);
    }
  }

  std::atomic<bool> m_busy{false};  // a run uses the workers, until it is joined
  std::function<void(int)> m_started;  // the task of a started run
  std::vector<std::unique_ptr<Worker>> m_workers;
  uint32_t m_generation = 0;
  const std::function<void(int)>* m_task = nullptr;
  int m_taskCount = 0;
  alignas(64) std::atomic<uint64_t> m_next{0};
  alignas(64) std::atomic<uint32_t> m_completed{0};
  std::atomic<bool> m_callerWaiting{false};
  std::atomic<int> m_count;
};

Pool& GetPool() {
  // Never destroyed: a device left to the static destructors flushes its draws
  // through the pool at exit, after a pool made later would be gone. Its
  // workers sleep until the process ends.
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

int DefaultWorkerCount() {
  unsigned n = std::thread::hardware_concurrency();
  if (n == 0) n = 1;
  return (int)std::min(n, 8u);
}

void SetWorkerCount(int count) { GetPool().SetCount(count); }
int GetWorkerCount() { return GetPool().Count(); }

void ParallelFor(int count, const std::function<void(int)>& task, int maxThreads) {
  GetPool().Run(count, task, maxThreads);
}

ParallelRun::ParallelRun(ParallelRun&& other) noexcept
    : m_generation(std::exchange(other.m_generation, 0u)), m_count(other.m_count) {}

ParallelRun& ParallelRun::operator=(ParallelRun&& other) noexcept {
  if (this != &other) {
    Join();
    m_generation = std::exchange(other.m_generation, 0u);
    m_count = other.m_count;
  }
  return *this;
}

void ParallelRun::Join() {
  if (m_generation == 0) return;
  GetPool().Join(std::exchange(m_generation, 0u), uint32_t(m_count), false);
}

ParallelRun StartParallelFor(int count, std::function<void(int)> task, int maxThreads) {
  ParallelRun run;
  run.m_generation = GetPool().Start(count, std::move(task), maxThreads);
  run.m_count = count;
  return run;
}

}  // namespace raster
