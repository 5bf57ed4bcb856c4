// The small pool of worker threads that large draws are split across.
#pragma once

#include <cstdint>
#include <functional>

namespace raster {

// Default worker count: min(hardware threads, 8), the calling thread included.
int DefaultWorkerCount();
// Changes the number of threads a parallel run uses (1 runs everything on the
// calling thread). Results never depend on it.
void SetWorkerCount(int count);
int GetWorkerCount();

// Calls task(i) for every i in [0, count), spread over at most maxThreads
// threads (the calling thread and as many of the pool's as the worker count
// allows); returns when every call has returned. Workers sleep between runs
// and only those a run needs are woken. A run started while another thread's
// run is in progress executes on the calling thread alone.
void ParallelFor(int count, const std::function<void(int)>& task, int maxThreads = 64);

// A ParallelFor whose caller goes on while the pool's threads run the tasks
// (as many of them as the worker count allows, the caller's share included).
// Join returns when every task has returned; any thread may join, once (the
// destructor joins a run not joined yet). Until then the pool is busy: runs
// started meanwhile execute on their calling thread alone. When the pool
// cannot take the run (a worker count of 1, a single task, the pool busy, a
// caller inside a task), StartParallelFor runs every task before it returns.
class ParallelRun {
 public:
  ParallelRun() = default;
  ParallelRun(ParallelRun&& other) noexcept;
  ParallelRun& operator=(ParallelRun&& other) noexcept;
  ~ParallelRun() { Join(); }
  bool Pending() const { return m_generation != 0; }
  void Join();

 private:
  friend ParallelRun StartParallelFor(int, std::function<void(int)>, int);
  uint32_t m_generation = 0;
  int m_count = 0;
};
ParallelRun StartParallelFor(int count, std::function<void(int)> task, int maxThreads = 64);

}  // namespace raster
