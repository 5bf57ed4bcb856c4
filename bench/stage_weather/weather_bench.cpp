// Frames of the weather objects on the software device (cleared, drawn and
// presented), in frames per second: a rain field of 1500 streaks and a field
// of 300 parts, each drawn through its batched draw beside the same field
// drawn one image draw per streak or part, and the empty frame, on the same
// device in the same run.
#include <unistd.h>

#include "stage/parts_object.h"
#include "stage/rain_object.h"
#include "support/device_bench.h"

namespace {

// The window, its device, a rain field and a parts field, made once.
struct Weather {
  WindowOnlyApp app;
  CD3DDevice* device = nullptr;
  CRainObject* rain = nullptr;
  CPartsObject* parts = nullptr;

  Weather() {
    const std::filesystem::path data = BenchDataFolder("stage_weather_bench");
    WriteBenchPicture(
        data / "sys" / "rain", 404, 6, [](int, int) { return 0xFFFFFFu; },
        [](int x, int y) { return y == 0 || y == 5 ? 0 : 255 - std::abs(x - 202); });
    for (int i = 0; i < 3; ++i)
      WriteBenchPicture(
          data / "parts" / ("0_000_00" + std::to_string(i)), 64, 64, [i](int, int) { return 0xF0A0C0u >> i; },
          [](int x, int y) { return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 900 ? 255 : 0; });
    if (chdir(data.c_str()) != 0) return;
    device = OpenBenchDevice(&app, "WeatherBench", "weather bench");
    if (!device) return;
    rain = new CRainObject;
    rain->Create(120, 64, 1500, true);
    parts = new CPartsObject;
    // Small parts: a maximum of 300 at scales up to 20 would cover the
    // screen many times over; the field's own scales are kept.
    parts->Create(40, 0, 300, true);
    if (!rain->GetDropPicture().IsValid() || !parts->GetPicture(0).IsValid()) device = nullptr;
  }
};

// False when skipped (no device).
template <class DrawFn>
bool Frames(benchmark::State& state, DrawFn draw) {
  Weather& w = GetBenchFixture<Weather>();
  return DrawBenchFrames(state, w.device, [&] { draw(w); });
}

void EmptyFrame(benchmark::State& state) {
  Frames(state, [](Weather&) {});
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void RainFrameBatched(benchmark::State& state) {
  if (Frames(state, [](Weather& w) { w.rain->Draw(); }))
    state.counters["streaks"] = double(GetBenchFixture<Weather>().rain->GetDrops().size());
}
BENCHMARK(RainFrameBatched)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: one image draw per streak.
void RainFrameOneDrawEach(benchmark::State& state) {
  Frames(state, [](Weather& w) {
    w.device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
    for (const RainDrop& d : w.rain->GetDrops()) {
      const D3DMATRIX m = CRainBase::StreakMatrix(d.drawX, d.drawY, d.direction, 64);
      w.rain->GetDropPicture().DrawTransformedImage(&m, 0, 0, 0x80C8C8C8u);
    }
    w.device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  });
}
BENCHMARK(RainFrameOneDrawEach)->Unit(benchmark::kMillisecond)->UseRealTime();

void PartsFrameBatched(benchmark::State& state) {
  if (Frames(state, [](Weather& w) { w.parts->Draw(); }))
    state.counters["parts"] = double(GetBenchFixture<Weather>().parts->GetParts().size());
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

int main(int argc, char** argv) { return RunDeviceBenchmarks(argc, argv); }
