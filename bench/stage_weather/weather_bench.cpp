// Frames of the weather objects on the software device (cleared, drawn and
// presented), in frames per second: a rain field of 1500 streaks and a field
// of 300 parts, each drawn through its batched draw beside the same field
// drawn one image draw per streak or part, and the empty frame, on the same
// device in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "foundation/path_utils.h"
#include "foundation/thread_registry.h"
#include "image/d3d_texture.h"
#include "stage/parts_object.h"
#include "stage/rain_object.h"
#include "support/bmp_fixture.h"
#include "support/window_app.h"

namespace {

std::string UserDataSetting(const char* key) { return std::string(key) == "UserDataDirectory" ? "bench" : ""; }

template <class Colour, class Alpha>
void WritePicture(const std::filesystem::path& path, int w, int h, Colour colour, Alpha alpha) {
  BmpFixture b;
  b.width = w;
  b.height = h;
  std::string plane;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      b.pixels.push_back(colour(x, y));
      plane.push_back(char(alpha(x, y)));
    }
  const std::vector<uint8_t> bytes = b.Bytes();
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path.string() + ".bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::ofstream(path.string() + ".alp", std::ios::binary) << plane;
}

// The window, its device, a rain field and a parts field, made once.
struct Weather {
  WindowOnlyApp app;
  CD3DDevice* device = nullptr;
  CRainObject* rain = nullptr;
  CPartsObject* parts = nullptr;

  Weather() {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "stage_weather_bench";
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    WritePicture(
        data / "sys" / "rain", 404, 6, [](int, int) { return 0xFFFFFFu; },
        [](int x, int y) { return y == 0 || y == 5 ? 0 : 255 - std::abs(x - 202); });
    for (int i = 0; i < 3; ++i)
      WritePicture(
          data / "parts" / ("0_000_00" + std::to_string(i)), 64, 64, [i](int, int) { return 0xF0A0C0u >> i; },
          [](int x, int y) { return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 900 ? 255 : 0; });
    if (chdir(data.c_str()) != 0) return;
    SetSettingStringReader(&UserDataSetting);
    if (!OpenWindowApp(&app, "WeatherBench", "weather bench")) return;
    InstallD3DTextureFactory();
    if (!CDirect3D8Manager::Initialize(app.GetHWnd())) return;
    device = GetD3DDevice();
    rain = new CRainObject;
    rain->Create(120, 64, 1500, true);
    parts = new CPartsObject;
    // Small parts: a maximum of 300 at scales up to 20 would cover the
    // screen many times over; the field's own scales are kept.
    parts->Create(40, 0, 300, true);
    if (!rain->GetDropPicture(0).IsValid() || !parts->GetPicture(0).IsValid()) device = nullptr;
  }
};

Weather& GetWeather() {
  static Weather* weather = new Weather;  // lives to exit: the device outlives every run
  return *weather;
}

template <class DrawFn>
void Frames(benchmark::State& state, DrawFn draw) {
  Weather& w = GetWeather();
  if (!w.device) return state.SkipWithError("no device");
  for (auto _ : state) {
    w.device->BeginScene();
    w.device->ClearTarget(0xFF000000);
    draw(w);
    w.device->EndScene();
    w.device->Present();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void EmptyFrame(benchmark::State& state) {
  Frames(state, [](Weather&) {});
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void RainFrameBatched(benchmark::State& state) {
  Frames(state, [](Weather& w) { w.rain->Draw(); });
  state.counters["streaks"] = double(GetWeather().rain->GetDrops().size());
}
BENCHMARK(RainFrameBatched)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: one image draw per streak.
void RainFrameOneDrawEach(benchmark::State& state) {
  Frames(state, [](Weather& w) {
    w.device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
    for (const RainDrop& d : w.rain->GetDrops()) {
      const D3DMATRIX m = CRainBase::StreakMatrix(d.drawX, d.drawY, d.direction, 64);
      w.rain->GetDropPicture(d.picture).DrawTransformedImage(&m, 0, 0, 0x80C8C8C8u);
    }
    w.device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  });
}
BENCHMARK(RainFrameOneDrawEach)->Unit(benchmark::kMillisecond)->UseRealTime();

void PartsFrameBatched(benchmark::State& state) {
  Frames(state, [](Weather& w) { w.parts->Draw(); });
  state.counters["parts"] = double(GetWeather().parts->GetParts().size());
}
BENCHMARK(PartsFrameBatched)->Unit(benchmark::kMillisecond)->UseRealTime();

void PartsFrameOneDrawEach(benchmark::State& state) {
  Frames(state, [](Weather& w) {
    w.device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
    for (const PartRecord& p : w.parts->GetParts()) {
      const D3DMATRIX m = w.parts->PartMatrix(p);
      w.parts->GetPicture(p.picture).DrawTransformedImage(&m, 0, 0, 0xFFFFFFFFu);
    }
    w.device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  });
}
BENCHMARK(PartsFrameOneDrawEach)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
