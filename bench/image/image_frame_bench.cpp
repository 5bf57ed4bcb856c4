// The typical 800 x 600 frame drawn through the drawable images (tile walks,
// the quad draws' states, cell draws), in frames per second beside the same
// frame drawn with raw device calls on the same device in the same run.
#include "image/adv_frame.h"
#include "support/device_bench.h"

namespace {

// The window, its device and the frame's images, made once.
struct Stage {
  WindowOnlyApp app;
  CD3DDevice* device = nullptr;
  adv_frame::Images* images = nullptr;

  Stage() {
    BenchDataFolder("image_frame_bench");
    device = OpenBenchDevice(&app, "ImageBench", "image bench");
    if (!device) return;
    images = new adv_frame::Images;
    if (!images->Create(device)) device = nullptr;
  }
};

void TypicalFrameRaw(benchmark::State& state) {
  Stage& s = GetBenchFixture<Stage>();
  if (!s.device) return state.SkipWithError("no device");
  for (auto _ : state) typical_frame::Draw(s.device->GetD3DDevice8(), s.images->raw);
  CountFramesPerSecond(state);
}
BENCHMARK(TypicalFrameRaw)->Unit(benchmark::kMillisecond)->UseRealTime();

void TypicalFrameThroughImages(benchmark::State& state) {
  Stage& s = GetBenchFixture<Stage>();
  if (!s.device) return state.SkipWithError("no device");
  for (auto _ : state) adv_frame::Draw(s.device, *s.images);
  CountFramesPerSecond(state);
}
BENCHMARK(TypicalFrameThroughImages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunDeviceBenchmarks(argc, argv); }
