// The typical 800 x 600 frame drawn through the drawable images (tile walks,
// the quad draws' states, cell draws), in frames per second beside the same
// frame drawn with raw device calls on the same device in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/app_base.h"
#include "app/window_base.h"
#include "d3d/direct3d8.h"
#include "foundation/path_utils.h"
#include "foundation/thread_registry.h"
#include "image/adv_frame.h"
#include "image/d3d_texture.h"

namespace {

// An application that is only a window on the benchmark's thread.
class WindowOnlyApp : public IApp {
 public:
  void Main() override {}
  bool Run() override { return true; }
  void Close() override {}
  void Quit() override {}
  bool IsAlive() override { return true; }
  void RequestStop() override {}
  CWindowBase* GetWindow() override { return &m_Window; }
  HWND GetHWnd() override { return m_Window.GetHWnd(); }
  CTimerThread* GetTimerThread() override { return nullptr; }

  CWindowBase m_Window;
};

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
    static const ThreadAppAccess kAccess = {
        [](IApp* a) { return a->GetHWnd(); },
        [](IApp* a, IWindowMessageListener* l) { a->GetWindow()->AddListener(l); },
        [](IApp* a, IWindowMessageListener* l) { a->GetWindow()->RemoveListener(l); },
    };
    SetThreadAppAccess(&kAccess);
    CWindowSettings s;
    s.m_WndClass.lpszClassName = "ImageBench";
    s.m_Title = "image bench";
    if (!app.m_Window.Create(s)) return;
    RegisterThreadApp(&app, nullptr);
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
