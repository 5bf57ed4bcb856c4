// A frame of 1500 particles on the software device (cleared, drawn and
// presented, as the game's frame is), in frames per second: the particle
// system's batched draw beside the same particles drawn one whole-image
// additive draw each, and the empty frame, on the same device in the same
// run.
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
#include "stage/particle_system.h"
#include "support/bmp_fixture.h"
#include "support/window_app.h"

namespace {

std::string UserDataSetting(const char* key) { return std::string(key) == "UserDataDirectory" ? "bench" : ""; }

// A 16 x 16 spark, colour falling off from the centre, as BMP + alpha plane.
void WriteSpark(const std::filesystem::path& folder) {
  BmpFixture b;
  b.width = 16;
  b.height = 16;
  std::string plane;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const float d = std::hypot(float(x) - 7.5f, float(y) - 7.5f);
      const float f = d >= 8.0f ? 0.0f : 1.0f - d / 8.0f;
      b.pixels.push_back(uint32_t(255 * f) << 16 | uint32_t(200 * f) << 8 | uint32_t(120 * f));
      plane.push_back(char(255 * f));
    }
  const std::vector<uint8_t> bytes = b.Bytes();
  std::ofstream(folder / "spark.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::ofstream(folder / "spark.alp", std::ios::binary) << plane;
}

// The window, its device and a burst of 1500 particles spread over the
// screen, made once.
struct Stage {
  WindowOnlyApp app;
  CD3DDevice* device = nullptr;
  CParticleSystem* particles = nullptr;

  Stage() {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "stage_bench";
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    WriteSpark(data);
    if (chdir(data.c_str()) != 0) return;
    SetSettingStringReader(&UserDataSetting);
    if (!OpenWindowApp(&app, "StageBench", "stage bench")) return;
    InstallD3DTextureFactory();
    if (!CDirect3D8Manager::Initialize(app.GetHWnd())) return;
    device = GetD3DDevice();
    // Pattern 0, amount 50000: n = 1500, run 30 steps outward.
    CParticleParams p;
    p.m_Images[0] = "spark.bmp";
    p.m_Float1 = 1.2f;
    p.m_Float2 = 0.3f;
    p.m_Int3 = 50000;
    p.m_Float3 = 400;
    p.m_Float4 = 300;
    particles = new CParticleSystem(0);
    if (!particles->SetParams(p)) device = nullptr;
    particles->Begin();
    for (int i = 0; i < 30; ++i) particles->Update();
  }
};

Stage& GetStage() {
  static Stage* stage = new Stage;  // lives to exit: the device outlives every run
  return *stage;
}

template <class DrawFn>
void Frames(benchmark::State& state, DrawFn draw) {
  Stage& s = GetStage();
  if (!s.device) return state.SkipWithError("no device");
  for (auto _ : state) {
    s.device->BeginScene();
    s.device->ClearTarget(0xFF000000);
    draw(s);
    s.device->EndScene();
    s.device->Present();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["particles"] = double(s.particles->GetParticles().size());
}

// What the frame costs without particles: clear and present.
void EmptyFrame(benchmark::State& state) {
  Frames(state, [](Stage&) {});
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void ParticleFrameBatched(benchmark::State& state) {
  Frames(state, [](Stage& s) { s.particles->Draw(); });
}
BENCHMARK(ParticleFrameBatched)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: one image draw per particle.
void ParticleFrameOneDrawEach(benchmark::State& state) {
  Frames(state, [](Stage& s) {
    for (const CParticle& p : s.particles->GetParticles()) {
      const D3DMATRIX m = s.particles->ParticleMatrix(p);
      if (s.particles->IsOnScreen(p, m))
        s.particles->GetImage(p.image).DrawTransformedImageAdd(&m, 0, 0, s.particles->ParticleColour(p));
    }
  });
}
BENCHMARK(ParticleFrameOneDrawEach)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
