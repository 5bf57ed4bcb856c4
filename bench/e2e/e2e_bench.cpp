// Frames of the demo game's busiest scene at 800 x 600 on the software
// device: the rainy street of the story's ninth step (script 004: the rain
// layer, the characters, the message window, the story's transitions), read
// on by a click every 60 frames so messages and transitions keep running.
// The anchor is a frame of the title screen (its sky, logo and up to 1500
// sparkles) in the same run. A second game, started after the first, stops on
// the noise over the same street (script 005) and draws it without a click.
//
// The iterations alternate between a rasterizer pool of one thread
// (everything on the window thread: the frame on one core) and the default
// pool (all cores, or E2E_BENCH_POOL threads when set), so both see the same
// mix of scenes. E2E_BENCH_SPLIT sets the rasterizer's share of work per
// thread (picoseconds; 1 splits every frame over the whole pool, as the
// rasterizer once did), to compare a split frame's CPU time in one run. Per frame (turn of
// the game's loop) and pool: the real time (ms, and frames per second) and
// the CPU time (ms) of every thread of the game summed ("cpu_ms"), of the
// window thread, of the rasterizer's workers, of the other threads of the
// game (its sound, timer and loader threads) and of the harness's clock
// driver (which moves the manual clock a step at a time and wakes the
// threads whose timed wait it ends), apart. The
// benchmark's own thread is left out. The Time column is the mean over both
// pools; read the counters, or the table printed at the end. On a busy
// machine the game skips drawing some frames (presented_of_10 below 10) and
// the figures mean little: run it a few times on a quiet one.
//
// The program copies the game folder beside itself and runs again from
// there, so the game finds its data. E2E_PERF_CONTROL (see PerfControl) lets
// a profiler take the timed frames alone. The clock is the manual one, moved a
// frame at a time while the loop sleeps, so no time goes to waiting.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <pthread.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/raster/rasterizer.h"
#include "platform/raster/thread_pool.h"
#include "platform/win32/clock.h"
#include "story_play.h"

namespace {

using namespace e2e;

double Seconds(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU seconds so far of the window thread, of the rasterizer's workers (the
// threads the pool names "raster worker"), of the harness's clock driver and
// of the whole process but the benchmark's thread (exited threads included).
struct CpuTimes {
  double window = 0, raster = 0, driver = 0, all = 0;
};

clockid_t g_WindowThreadClock = CLOCK_THREAD_CPUTIME_ID;

CpuTimes ReadCpuTimes() {
  CpuTimes t;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      const std::string task = std::string("/proc/self/task/") + e->d_name;
      std::ifstream stat(task + "/schedstat");  // on-CPU nanoseconds first
      double ns = 0;
      if (!(stat >> ns)) continue;
      std::string comm;
      std::getline(std::ifstream(task + "/comm"), comm);
      if (comm.rfind("raster", 0) == 0) t.raster += ns * 1e-9;
      if (comm == "clock driver") t.driver += ns * 1e-9;
    }
    closedir(dir);
  }
  t.window = Seconds(g_WindowThreadClock);
  t.all = Seconds(CLOCK_PROCESS_CPUTIME_ID) - Seconds(CLOCK_THREAD_CPUTIME_ID);
  return t;
}

// Sums over the frames drawn with one pool size.
struct PoolFigures {
  int workers = 1;
  int64_t frames = 0;
  double wall = 0, all = 0, window = 0, raster = 0, driver = 0;
  // The game's own threads besides the window thread and the workers.
  double Other() const { return all - window - raster - driver; }
  double Ms(double seconds) const { return 1000.0 * seconds / double(frames ? frames : 1); }
  double Fps() const { return double(frames) / (wall > 0 ? wall : 1); }
};

struct Result {
  std::string name;
  PoolFigures pools[2];
};
std::vector<Result> g_Results;

Play* g_Play = nullptr;

// With E2E_PERF_CONTROL naming the control fifo of a `perf record
// --control=fifo:<path> -D -1`, the profile takes the timed frames only, not
// the play up to them.
void PerfControl(const char* command) {
  if (const char* path = std::getenv("E2E_PERF_CONTROL"))
    if (FILE* f = std::fopen(path, "w")) {
      std::fprintf(f, "%s\n", command);
      std::fclose(f);
    }
}

void RunFrames(benchmark::State& state, const char* name, bool read) {
  Play& p = *g_Play;
  Result result{name, {}};
  result.pools[0].workers = 1;
  result.pools[1].workers = raster::DefaultWorkerCount();
  if (const char* pool = std::getenv("E2E_BENCH_POOL")) result.pools[1].workers = std::max(1, std::atoi(pool));
  if (const char* split = std::getenv("E2E_BENCH_SPLIT")) raster::SetWorkPerThread(std::atoll(split));
  int64_t iteration = 0;
  PerfControl("enable");
  for (auto _ : state) {
    // A click takes a few frames: the clicks fall on both pools in turn.
    PoolFigures& pool = result.pools[(iteration + iteration / 60) % 2];
    raster::SetWorkerCount(pool.workers);
    const CpuTimes c0 = ReadCpuTimes();
    const int f0 = p.FrameNumber();
    const double w0 = Seconds(CLOCK_MONOTONIC);
    if (read && iteration % 60 == 59) p.Click(kReadX, kReadY);
    else p.Next();
    const double wall = Seconds(CLOCK_MONOTONIC) - w0;
    const CpuTimes c1 = ReadCpuTimes();
    pool.wall += wall;
    pool.all += c1.all - c0.all;
    pool.window += c1.window - c0.window;
    pool.raster += c1.raster - c0.raster;
    pool.driver += c1.driver - c0.driver;
    pool.frames += p.FrameNumber() - f0;
    ++iteration;
    state.SetIterationTime(wall);
  }
  PerfControl("disable");
  raster::SetWorkerCount(raster::DefaultWorkerCount());
  raster::SetWorkPerThread(0);
  // Frames drawn and presented, counted on a short recorded run after the
  // timed frames (recording every device call would weigh on their time).
  d3d8::TakeRecordedCalls();
  d3d8::StartRecording();
  p.Frames(10);
  d3d8::StopRecording();
  int presents = 0;
  for (const d3d8::RecordedCall& c : d3d8::TakeRecordedCalls()) presents += c.method == "Present";
  state.counters["presented_of_10"] = presents;
  for (const PoolFigures& f : result.pools) {
    const std::string pool = "pool" + std::to_string(f.workers) + "_";
    state.counters[pool + "fps"] = f.Fps();
    state.counters[pool + "wall_ms"] = f.Ms(f.wall);
    state.counters[pool + "cpu_ms"] = f.Ms(f.all);
    state.counters[pool + "cpu_ms_window"] = f.Ms(f.window);
    state.counters[pool + "cpu_ms_raster"] = f.Ms(f.raster);
    state.counters[pool + "cpu_ms_other"] = f.Ms(f.Other());
    state.counters[pool + "cpu_ms_clock_driver"] = f.Ms(f.driver);
  }
  g_Results.push_back(result);
}

// The figures of every run, one line per scene and pool.
void PrintTable() {
  std::printf("\n%-18s %5s %8s %8s %8s %8s %8s %8s %8s\n", "per frame", "pool", "fps", "wall_ms", "cpu_ms",
              "window", "raster", "other", "driver");
  for (const Result& r : g_Results)
    for (const PoolFigures& f : r.pools)
      std::printf("%-18s %5d %8.1f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f\n", r.name.c_str(), f.workers, f.Fps(),
                  f.Ms(f.wall), f.Ms(f.all), f.Ms(f.window), f.Ms(f.raster), f.Ms(f.Other()), f.Ms(f.driver));
  std::fflush(stdout);
}

void BM_TitleFrame(benchmark::State& state) { RunFrames(state, "TitleFrame", false); }

// From the title to the rain of script 004 (the benchmarks run in order, the
// title's first), outside the timed frames.
bool g_InStory = false;
void BM_BusiestSceneFrame(benchmark::State& state) {
  Play& p = *g_Play;
  if (!g_InStory) {
    p.Press(kReturn);
    p.Frames(40);
    p.Click(kStartX, kStartY);
    p.Frames(10);
    p.Click(kFromTheBeginningX, kFromTheBeginningY);
    g_InStory = p.UntilScene(16, 400) && ReadUntil(p, [&] { return Step(p) == 10; }, 300);
    p.Frames(60);
    p.SendShot("bench_busiest", p.Shot());  // into E2E_FRAME_DIR, when set
  }
  if (!g_InStory) {
    state.SkipWithError("the story never reached the rain");
    return;
  }
  RunFrames(state, "BusiestSceneFrame", true);
}

// The noise over the rainy street (script 005, its first message shown and
// waiting): the full-screen noise picture drawn at twice its size each
// frame, nothing else moving. No clicks. It runs in a second game of its own
// (the busiest scene reads on past it).
void BM_NoiseSceneFrame(benchmark::State& state) {
  Play& p = *g_Play;
  CScriptPlayer* player = p.Game() ? p.Game()->m_pScriptPlayer[0] : nullptr;
  auto inNoise = [&] {
    return player && player->GetScriptName().find("005") != std::string::npos && TextShown(p);
  };
  p.Press(kReturn);
  p.Frames(40);
  p.Click(kStartX, kStartY);
  p.Frames(10);
  p.Click(kFromTheBeginningX, kFromTheBeginningY);
  if (!p.UntilScene(16, 400) || !(player = p.Game()->m_pScriptPlayer[0]) || !ReadUntil(p, inNoise, 300)) {
    state.SkipWithError("the story never reached the noise");
    return;
  }
  p.Frames(30);
  p.SendShot("bench_noise", p.Shot());
  RunFrames(state, "NoiseSceneFrame", false);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("E2E_BENCH_RUN")) {
    // Beside the game's data, then run again from there.
    static DemoFolder folder;
    setenv("XDG_DATA_HOME", (folder.Dir() / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder.Dir() / "run").c_str(), 1);
    const std::string program = folder.Program().string();
    // One game for the title and the busiest scene, one for the noise.
    for (const char* part : {"1", "2"}) {
      setenv("E2E_BENCH_RUN", part, 1);
      pid_t pid = fork();
      if (pid == 0) {
        execv(program.c_str(), argv);
        _exit(127);
      }
      int status = 0;
      waitpid(pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    return 0;
  }
  const bool noisePart = std::string(std::getenv("E2E_BENCH_RUN")) == "2";
  benchmark::Initialize(&argc, argv);
  int result = 0;
  Play::Get().SetClockStepMs(1);
  // Sleeping threads run only when their time comes, as on the real clock.
  win32::ManualClock::SetWakeOnlyDue(true);
  Play::Get().Run([&result, noisePart](Play& p) {
    g_Play = &p;
    pthread_getcpuclockid(p.WindowThread(), &g_WindowThreadClock);
    p.Frames(200);
    p.Press(kReturn);
    if (!p.UntilScene(9, 1200)) return void(result = 1);
    p.Frames(100);
    if (noisePart) {
      benchmark::RegisterBenchmark("NoiseSceneFrame", BM_NoiseSceneFrame)->UseManualTime()->Iterations(300);
    } else {
      benchmark::RegisterBenchmark("TitleFrame", BM_TitleFrame)->UseManualTime()->Iterations(300);
      benchmark::RegisterBenchmark("BusiestSceneFrame", BM_BusiestSceneFrame)->UseManualTime()->Iterations(300);
    }
    benchmark::RunSpecifiedBenchmarks();
    PrintTable();
  });
  benchmark::Shutdown();
  return result;
}
