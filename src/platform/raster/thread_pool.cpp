#include "platform/raster/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace raster {
namespace {

class Pool {
 public:
  Pool() : m_count(DefaultWorkerCount()) {}

  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads) t.join();
  }

  void SetCount(int count) {
    std::lock_guard<std::mutex> run(m_runMutex);
    m_count = std::max(1, std::min(count, 64));
  }
  int Count() const { return m_count; }

  void Run(int count, const std::function<void(int)>& task) {
    if (count <= 0) return;
    std::unique_lock<std::mutex> run(m_runMutex, std::try_to_lock);
    int helpers = std::min(m_count, count) - 1;
    if (!run.owns_lock() || helpers <= 0) {
      for (int i = 0; i < count; ++i) task(i);
      return;
    }
    EnsureThreads(helpers);
    uint32_t generation;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_task = &task;
      m_taskCount = count;
      m_helpers = helpers;
      generation = (uint32_t)++m_generation;
      m_completed.store(0);
      m_next.store((uint64_t)generation << 32);
    }
    m_wake.notify_all();
    Work(task, count, generation);
    // The run is over when every task has returned, whether or not every
    // helper has woken up (on a busy machine some wake late and then find
    // nothing left to do).
    for (int spin = 0; spin < 2000 && m_completed.load() < count; ++spin) Pause();
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_done.wait(lock, [&] { return m_completed.load() >= count; });
      m_task = nullptr;
    }
  }

 private:
  static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  // Claims and runs tasks of the run tagged generation until none is left.
  // The index counter carries the generation, so a helper still looping
  // after its run has ended never claims an index of the next run.
  void Work(const std::function<void(int)>& task, int count, uint32_t generation) {
    uint64_t v = m_next.load();
    for (;;) {
      if ((uint32_t)(v >> 32) != generation || (int)(uint32_t)v >= count) return;
      if (!m_next.compare_exchange_weak(v, v + 1)) continue;
      task((int)(uint32_t)v);
      if (m_completed.fetch_add(1) + 1 == count) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done.notify_all();
      }
      v = m_next.load();
    }
  }

  void EnsureThreads(int n) {
    while ((int)m_threads.size() < n) {
      int index = (int)m_threads.size();
      m_threads.emplace_back([this, index] { ThreadMain(index); });
    }
  }

  void ThreadMain(int index) {
    pthread_setname_np(pthread_self(), "raster worker");  // CPU time per thread is told apart by it
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
      if (m_stop) return;
      seen = m_generation;
      // A run that ended before this helper woke has no task any more.
      if (index >= m_helpers || !m_task) continue;
      const std::function<void(int)>* task = m_task;
      int count = m_taskCount;
      lock.unlock();
      Work(*task, count, (uint32_t)seen);
      lock.lock();
    }
  }

  std::mutex m_runMutex;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  std::vector<std::thread> m_threads;
  const std::function<void(int)>* m_task = nullptr;
  int m_taskCount = 0;
  std::atomic<uint64_t> m_next{0};
  std::atomic<int> m_completed{0};
  int m_helpers = 0;
  uint64_t m_generation = 0;
  bool m_stop = false;
  int m_count;
};

Pool& GetPool() {
  static Pool pool;
  return pool;
}

}  // namespace

int DefaultWorkerCount() {
  unsigned n = std::thread::hardware_concurrency();
  if (n == 0) n = 1;
  return (int)std::min(n, 8u);
}

void SetWorkerCount(int count) { GetPool().SetCount(count); }
int GetWorkerCount() { return GetPool().Count(); }

void ParallelFor(int count, const std::function<void(int)>& task) { GetPool().Run(count, task); }

}  // namespace raster
