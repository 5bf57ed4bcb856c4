// The small pool of worker threads that large draws are split across.
#pragma once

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

}  // namespace raster
