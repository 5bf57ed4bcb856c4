// The typical 800 x 600 frame drawn through the drawable images (tile walks,
// the quad draws' states, cell draws), in frames per second beside the same
// frame drawn with raw device calls on the same device in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "d3d/direct3d8.h"
#include "foundation/path_utils.h"
#include "foundation/thread_registry.h"
#include "image/adv_frame.h"
#include "image/d3d_texture.h"
#include "support/window_app.h"

namespace {

std::string UserDataSetting(const char* key) { return std::string(key) == "UserDataDirectory" ? "bench" : ""; }

// The window, its device and the frame's images, made once.
struct Stage {
  WindowOnlyApp app;
  CD3DDevice* device = nullptr;
  adv_frame::Images* images = nullptr;

  Stage() {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "image_frame_bench";
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    SetSettingStringReader(&UserDataSetting);
    if (!OpenWindowApp(&app, "ImageBench", "image bench")) return;
    InstallD3DTextureFactory();
    if (!CDirect3D8Manager::Initialize(app.GetHWnd())) return;
    device = GetD3DDevice();
    images = new adv_frame::Images;
    if (!images->Create(device)) device = nullptr;
  }
};

Stage& GetStage() {
  static Stage* stage = new Stage;  // lives to exit: the device outlives every run
  return *stage;
}

void TypicalFrameRaw(benchmark::State& state) {
  Stage& s = GetStage();
  if (!s.device) return state.SkipWithError("no device");
  for (auto _ : state) typical_frame::Draw(s.device->GetD3DDevice8(), s.images->raw);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(TypicalFrameRaw)->Unit(benchmark::kMillisecond)->UseRealTime();

void TypicalFrameThroughImages(benchmark::State& state) {
  Stage& s = GetStage();
  if (!s.device) return state.SkipWithError("no device");
  for (auto _ : state) adv_frame::Draw(s.device, *s.images);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(TypicalFrameThroughImages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
