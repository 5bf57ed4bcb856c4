// Frames of the demo game's busiest scene at 800 x 600 on the software
// device: the rainy street of the story's ninth step (script 004: the rain
// layer, the characters, the message window, the story's transitions), read
// on by a click every 60 frames so messages and transitions keep running.
// Per frame: the real time (frames per second), the CPU time of the whole
// process (the rasterizer's threads on every core) and of the game's window
// thread alone (one core). The anchor is a frame of the title screen (its
// sky, logo and up to 1500 sparkles) in the same run.
//
// The program copies the game folder beside itself and runs again from
// there, so the game finds its data. The clock is the manual one, moved a
// frame at a time while the loop sleeps, so no time goes to waiting.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "story_play.h"

namespace {

using namespace e2e;

double Seconds(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

Play* g_Play = nullptr;
clockid_t g_WindowThreadClock = CLOCK_THREAD_CPUTIME_ID;

void RunFrames(benchmark::State& state, bool read) {
  Play& p = *g_Play;
  double wall = 0, all = 0, one = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const double w0 = Seconds(CLOCK_MONOTONIC), a0 = Seconds(CLOCK_PROCESS_CPUTIME_ID),
                 o0 = Seconds(g_WindowThreadClock);
    if (read && frames % 60 == 59) p.Click(kReadX, kReadY);
    else p.Next();
    wall += Seconds(CLOCK_MONOTONIC) - w0;
    all += Seconds(CLOCK_PROCESS_CPUTIME_ID) - a0;
    one += Seconds(g_WindowThreadClock) - o0;
    ++frames;
    state.SetIterationTime(Seconds(CLOCK_MONOTONIC) - w0);
  }
  // Frames drawn and presented, counted on a short recorded run after the
  // timed frames (recording every device call would weigh on their time).
  d3d8::TakeRecordedCalls();
  d3d8::StartRecording();
  p.Frames(10);
  d3d8::StopRecording();
  int presents = 0;
  for (const d3d8::RecordedCall& c : d3d8::TakeRecordedCalls()) presents += c.method == "Present";
  state.counters["presented_of_10"] = presents;
  state.counters["fps"] = frames / (wall > 0 ? wall : 1);
  state.counters["cpu_ms_all_cores"] = 1000.0 * all / double(frames ? frames : 1);
  state.counters["cpu_ms_window_thread"] = 1000.0 * one / double(frames ? frames : 1);
}

void BM_TitleFrame(benchmark::State& state) { RunFrames(state, false); }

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
  RunFrames(state, true);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("E2E_BENCH_RUN")) {
    // Beside the game's data, then run again from there.
    static DemoFolder folder;
    setenv("XDG_DATA_HOME", (folder.Dir() / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder.Dir() / "run").c_str(), 1);
    setenv("E2E_BENCH_RUN", "1", 1);
    const std::string program = folder.Program().string();
    pid_t pid = fork();
    if (pid == 0) {
      execv(program.c_str(), argv);
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  }
  benchmark::Initialize(&argc, argv);
  int result = 0;
  Play::Get().SetClockStepMs(1);
  Play::Get().Run([&result](Play& p) {
    g_Play = &p;
    pthread_getcpuclockid(p.WindowThread(), &g_WindowThreadClock);
    p.Frames(200);
    p.Press(kReturn);
    if (!p.UntilScene(9, 1200)) return void(result = 1);
    p.Frames(100);
    benchmark::RegisterBenchmark("TitleFrame", BM_TitleFrame)->UseManualTime()->Iterations(300);
    benchmark::RegisterBenchmark("BusiestSceneFrame", BM_BusiestSceneFrame)->UseManualTime()->Iterations(300);
    benchmark::RunSpecifiedBenchmarks();
  });
  benchmark::Shutdown();
  return result;
}
