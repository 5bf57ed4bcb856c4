// The typical 800 x 600 frame on the software device, drawn and presented
// into a window each iteration as the game does, with 1, 2, 4, 8 and all
// hardware threads; beside it SDL2's software renderer draws and presents the
// same frame (same pictures, same quads, same blending and colour
// modulation) into a window of its own in the same run. Compare the fps
// counters: TypicalFrame/8 against SdlSoftwareFrame, TypicalFrame/1 against
// SdlSoftwareFrame (SDL's renderer is single-threaded); cpu_ms_per_frame is
// the CPU time of all threads per frame (beside the real time: what the
// split costs). PoolRun is what the worker pool itself costs per run. The
// machine may be shared: run with --benchmark_repetitions and read the
// medians; taskset -c 0 gives the one-core figures.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/thread_pool.h"
#include "platform/win32/sdl_window.h"
#include "platform_d3d8/typical_frame.h"

namespace {

bool InitVideo() {
  static const bool ok = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }();
  return ok;
}

struct Scene {
  SDL_Window* window = nullptr;
  HWND hwnd = reinterpret_cast<HWND>(0x3737);
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  typical_frame::Textures textures;

  Scene() {
    window = SDL_CreateWindow("raster bench", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
    if (window) win32::RegisterSdlWindow(hwnd, window);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = hwnd;
    pp.Windowed = TRUE;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &pp,
                      &device);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    textures = typical_frame::CreateTextures(device);
  }
  ~Scene() {
    textures.Release();
    device->Release();
    d3d->Release();
    if (window) {
      win32::UnregisterSdlWindow(hwnd);
      SDL_DestroyWindow(window);
    }
  }
};

// CPU time of every thread of the process so far.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void RunFrames(benchmark::State& state, raster::SpanKernels kernels) {
  if (!InitVideo()) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  raster::SetSpanKernels(kernels);
  raster::SetWorkerCount((int)state.range(0));
  double cpu = 0;
  {
    Scene scene;
    const double cpu0 = ProcessCpuSeconds();
    for (auto _ : state) {
      typical_frame::Draw(scene.device, scene.textures);
      scene.device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    cpu = ProcessCpuSeconds() - cpu0;
  }
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["cpu_ms_per_frame"] = 1000.0 * cpu / (double)std::max<int64_t>(1, state.iterations());
  state.counters["frame_bytes"] = typical_frame::BytesMoved();
  state.SetBytesProcessed((int64_t)(typical_frame::BytesMoved() * (double)state.iterations()));
  raster::SetWorkerCount(raster::DefaultWorkerCount());
  raster::SetSpanKernels(raster::SpanKernels::kBest);
}
// The device as it runs: fused spans with the processor's widest vectors.
void TypicalFrame(benchmark::State& state) { RunFrames(state, raster::SpanKernels::kBest); }
// The same frame with the fused spans kept to the SSE2 baseline, and with
// the general pipeline alone (the path every other draw takes).
void TypicalFrameSse2(benchmark::State& state) { RunFrames(state, raster::SpanKernels::kBaseline); }
void TypicalFrameGeneral(benchmark::State& state) { RunFrames(state, raster::SpanKernels::kGeneral); }
int AllThreads() { return (int)std::max(1u, std::thread::hardware_concurrency()); }
BENCHMARK(TypicalFrame)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(AllThreads())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(TypicalFrameSse2)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TypicalFrameGeneral)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// SDL2's software renderer: the pictures as ARGB8888 textures (the same bytes
// the device's textures hold), blended, colour- and alpha-modulated like the
// device's quads.
struct SdlScene {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* background = nullptr;
  SDL_Texture* character[3] = {};
  SDL_Texture* window_picture = nullptr;
  SDL_Texture* glyphs = nullptr;

  // The device texture's bytes copied into an SDL texture.
  SDL_Texture* Copy(IDirect3DTexture8* from, int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    D3DLOCKED_RECT lr;
    if (t && from->LockRect(0, &lr, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      SDL_UpdateTexture(t, nullptr, lr.pBits, lr.Pitch);
      from->UnlockRect(0);
    }
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  }

  explicit SdlScene(const typical_frame::Textures& source) {
    window = SDL_CreateWindow("sdl bench", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
    if (!window) return;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return;
    background = Copy(source.background, 1024, 1024);
    for (int i = 0; i < 3; ++i) character[i] = Copy(source.character[i], 512, 1024);
    window_picture = Copy(source.window, 1024, 256);
    glyphs = Copy(source.glyphs, 512, 512);
  }
  ~SdlScene() {
    for (SDL_Texture* t : {background, character[0], character[1], character[2], window_picture, glyphs})
      if (t) SDL_DestroyTexture(t);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }

  void Quad(SDL_Texture* t, int x, int y, int w, int h, int u, int v, Uint8 alpha, Uint8 r, Uint8 g, Uint8 b) {
    SDL_SetTextureAlphaMod(t, alpha);
    SDL_SetTextureColorMod(t, r, g, b);
    SDL_Rect src = {u, v, w, h}, dst = {x, y, w, h};
    SDL_RenderCopy(renderer, t, &src, &dst);
  }

  void Draw() {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    Quad(background, 0, 0, 800, 600, 0, 0, 255, 255, 255, 255);
    for (int i = 0; i < 3; ++i) Quad(character[i], 20 + i * 190, 0, 400, 600, 0, 0, 255, 255, 255, 255);
    Quad(window_picture, 0, 450, 800, 150, 0, 0, 0xB3, 255, 255, 255);
    for (int i = 0; i < 100; ++i) {
      int col = i % 30, row = i / 30, cell = (i * 7) % 441;
      Quad(glyphs, 24 + col * 25, 470 + row * 30, 24, 24, (cell % 21) * 24, (cell / 21) * 24, 255, 0xFF, 0xF0,
           0xE0);
    }
    SDL_RenderPresent(renderer);
  }
};

void SdlSoftwareFrame(benchmark::State& state) {
  if (!InitVideo()) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  Scene scene;  // the pictures' bytes
  SdlScene sdl(scene.textures);
  if (!sdl.renderer) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  for (auto _ : state) sdl.Draw();
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(SdlSoftwareFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The noise layer's draw: a quarter of a picture (400 x 300 texels) drawn at
// twice its size over the whole target with bilinear filtering and alpha
// blending, on the device with 1 and 8 workers, and by SDL2's software
// renderer with linear scaling beside it.
void ScaledPicture(benchmark::State& state) {
  if (!InitVideo()) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  raster::SetWorkerCount((int)state.range(0));
  Scene scene;
  IDirect3DDevice8* d = scene.device;
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    d->BeginScene();
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    typical_frame::DrawRect(d, scene.textures.character[0], 0, 0, 800, 600, 0.1f, 0.2f, 0.1f + 400 / 512.0f,
                            0.2f + 300 / 1024.0f, 0xFFFFFFFF);
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
  }
  const double cpu = ProcessCpuSeconds() - cpu0;
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["cpu_ms_per_frame"] = 1000.0 * cpu / (double)std::max<int64_t>(1, state.iterations());
  raster::SetWorkerCount(raster::DefaultWorkerCount());
}
BENCHMARK(ScaledPicture)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// One of the busiest scene's costly draws on one worker, with the span
// kernels (Arg 2) and by the general pipeline alone (Arg 0) in the same run,
// the anchor of the fast path: the noise, a quarter of a picture drawn at
// twice its size over the whole target, point-sampled and blended.
void DrawKernels(benchmark::State& state, const std::function<void(IDirect3DDevice8*, Scene&)>& draw) {
  if (!InitVideo()) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  raster::SetWorkerCount(1);
  raster::SetSpanKernels((raster::SpanKernels)state.range(0));
  Scene scene;
  IDirect3DDevice8* d = scene.device;
  for (auto _ : state) {
    d->BeginScene();
    draw(d, scene);
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
  }
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  raster::SetSpanKernels(raster::SpanKernels::kBest);
  raster::SetWorkerCount(raster::DefaultWorkerCount());
}
void PointScaledPicture(benchmark::State& state) {
  DrawKernels(state, [](IDirect3DDevice8* d, Scene& scene) {
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    typical_frame::DrawRect(d, scene.textures.character[0], 0, 0, 800, 600, 0.1f, 0.2f, 0.1f + 400 / 512.0f,
                            0.2f + 300 / 1024.0f, 0xFFFFFFFF);
  });
}
BENCHMARK(PointScaledPicture)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void SdlScaledPicture(benchmark::State& state) {
  if (!InitVideo()) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  Scene scene;
  SdlScene sdl(scene.textures);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (!sdl.renderer) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  for (auto _ : state) {
    SDL_Rect src = {51, 204, 400, 300}, dst = {0, 0, 800, 600};
    SDL_RenderCopy(sdl.renderer, sdl.character[0], &src, &dst);
    SDL_RenderPresent(sdl.renderer);
  }
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(SdlScaledPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// A parallel run of 38 tasks (the bands of a 600-row frame) that each take
// about a microsecond: what the pool itself costs per run, in real time and in
// CPU time over all threads, with 1, 2, 4, 8 and all hardware threads.
void PoolRun(benchmark::State& state) {
  raster::SetWorkerCount((int)state.range(0));
  std::atomic<uint64_t> sink{0};
  auto task = [&](int i) {
    uint64_t x = (uint64_t)i;
    for (int k = 0; k < 1000; ++k) x = x * 6364136223846793005ull + 1442695040888963407ull;
    sink.fetch_add(x, std::memory_order_relaxed);
  };
  raster::ParallelFor(38, task);  // the threads started
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) raster::ParallelFor(38, task);
  const double cpu = ProcessCpuSeconds() - cpu0;
  state.counters["cpu_us_per_run"] = 1e6 * cpu / (double)std::max<int64_t>(1, state.iterations());
  raster::SetWorkerCount(raster::DefaultWorkerCount());
}
BENCHMARK(PoolRun)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(AllThreads())->Unit(benchmark::kMicrosecond)->UseRealTime();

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
