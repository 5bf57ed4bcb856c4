#include "platform/raster/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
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
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_task = &task;
      m_taskCount = count;
      m_next.store(0);
      m_active = helpers;
      m_helpers = helpers;
      ++m_generation;
    }
    m_wake.notify_all();
    Work(task, count);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return m_active == 0; });
    m_task = nullptr;
  }

 private:
  void Work(const std::function<void(int)>& task, int count) {
    for (;;) {
      int i = m_next.fetch_add(1);
      if (i >= count) break;
      task(i);
    }
  }

  void EnsureThreads(int n) {
    while ((int)m_threads.size() < n) {
      int index = (int)m_threads.size();
      m_threads.emplace_back([this, index] { ThreadMain(index); });
    }
  }

  void ThreadMain(int index) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
      if (m_stop) return;
      seen = m_generation;
      if (index >= m_helpers) continue;
      const std::function<void(int)>* task = m_task;
      int count = m_taskCount;
      lock.unlock();
      Work(*task, count);
      lock.lock();
      if (--m_active == 0) m_done.notify_all();
    }
  }

  std::mutex m_runMutex;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  std::vector<std::thread> m_threads;
  const std::function<void(int)>* m_task = nullptr;
  int m_taskCount = 0;
  std::atomic<int> m_next{0};
  int m_active = 0;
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
