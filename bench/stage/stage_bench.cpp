// A frame of 1500 particles on the software device (cleared, drawn and
// presented, as the game's frame is), in frames per second: the particle
// system's batched draw beside the same particles drawn one whole-image
// additive draw each, and the empty frame, on the same device in the same
// run.
#include <unistd.h>

#include <cmath>

#include "stage/particle_system.h"
#include "support/device_bench.h"

namespace {

// The window, its device and a burst of 1500 particles spread over the
// screen, made once.
struct Stage {
  WindowOnlyApp app;
  CD3DDevice* device = nullptr;
  CParticleSystem* particles = nullptr;

  Stage() {
    const std::filesystem::path data = BenchDataFolder("stage_bench");
    // A 16 x 16 spark, colour falling off from the centre.
    auto falloff = [](int x, int y) {
      const float d = std::hypot(float(x) - 7.5f, float(y) - 7.5f);
      return d >= 8.0f ? 0.0f : 1.0f - d / 8.0f;
    };
    WriteBenchPicture(
        data / "spark", 16, 16,
        [&](int x, int y) {
          const float f = falloff(x, y);
          return uint32_t(255 * f) << 16 | uint32_t(200 * f) << 8 | uint32_t(120 * f);
        },
        [&](int x, int y) { return int(255 * falloff(x, y)); });
    if (chdir(data.c_str()) != 0) return;
    device = OpenBenchDevice(&app, "StageBench", "stage bench");
    if (!device) return;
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

template <class DrawFn>
void Frames(benchmark::State& state, DrawFn draw) {
  Stage& s = GetBenchFixture<Stage>();
  if (DrawBenchFrames(state, s.device, [&] { draw(s); }))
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

int main(int argc, char** argv) { return RunDeviceBenchmarks(argc, argv); }
