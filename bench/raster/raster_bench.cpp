// The typical 800 x 600 frame on the software device, in frames per second,
// and the frame's bytes moved against memcpy bandwidth measured in the same
// run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/raster/thread_pool.h"
#include "platform_d3d8/typical_frame.h"

namespace {

struct Scene {
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  typical_frame::Textures textures;

  Scene() {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &pp,
                      &device);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    textures = typical_frame::CreateTextures(device);
  }
  ~Scene() {
    textures.Release();
    device->Release();
    d3d->Release();
  }
};

void TypicalFrame(benchmark::State& state) {
  raster::SetWorkerCount((int)state.range(0));
  Scene scene;
  for (auto _ : state) typical_frame::Draw(scene.device, scene.textures);
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["frame_bytes"] = typical_frame::BytesMoved();
  state.SetBytesProcessed((int64_t)(typical_frame::BytesMoved() * (double)state.iterations()));
  raster::SetWorkerCount(raster::DefaultWorkerCount());
}
BENCHMARK(TypicalFrame)->Arg(1)->Arg(raster::DefaultWorkerCount())->Unit(benchmark::kMillisecond)->UseRealTime();

// memcpy of the same number of bytes the frame moves, for comparison.
void MemcpyBandwidth(benchmark::State& state) {
  const size_t bytes = (size_t)typical_frame::BytesMoved() / 2;
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)(2 * bytes * state.iterations()));
}
BENCHMARK(MemcpyBandwidth)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
