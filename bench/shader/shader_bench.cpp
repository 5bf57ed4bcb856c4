// Full-screen quads on the software device: the fixed-function textured quad
// beside the same quad through the four-tap filter pixel shader (the blur
// pass), frames per second each. Then whole blurs as the texture filter draws
// them (one pass of four taps per draw, additive), at the sizes and strengths
// the transitions (200 x 150) and the layer blur (400 x 300) use, beside
// their anchor: the same picture drawn once unblurred into the same target.
// Each blur runs on the best kernels (the weighted-tap path) at one worker
// (the cost of one core, which a machine shared with other work measures
// steadily) and at eight, and one pass on the general pipeline (the shader
// executor) for comparison. BM_BlurFrame gives the blurs of whole frames of
// an 800 x 600 screen: each blur transition and the layer blur at its
// strengths, beside the unblurred draws of the same pictures.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/thread_pool.h"

namespace {

constexpr UINT kW = 800;
constexpr UINT kH = 600;

const char kFilterVertex[] =
    "vs.1.0\t\t\t\t\nmov oPos, v0\t\t\nadd r0, v1, c0\t\t\nadd r1, v1, c1\t\t\nadd r2, v1, c2\t\t\nadd r3, v1, c3\t\t\n"
    "max r0, r0 , c4\t\nmax r1, r1 , c4\t\nmax r2, r2 , c4\t\nmax r3, r3 , c4\t\nmin oT0, r0 , c5\t\n"
    "min oT1, r1 , c5\t\nmin oT2, r2 , c5\t\nmin oT3, r3 , c5\t\n\n";
const char kFilterPixel[] =
    "ps.1.0\t\t\t\t\t\ntex t0\t\t\t\t\t\ntex t1\t\t\t\t\t\ntex t2\t\t\t\t\t\ntex t3\t\t\t\t\t\nmul r0 , t0 , c0\t\t\n"
    "mad r0 , t1 , c1 , r0\t\nmad r0 , t2 , c2 , r0\t\nmad r0 , t3 , c3 , r0\t\n\n";
const DWORD kFilterDeclaration[] = {0x20000000, 0x40020000, 0x40010001, 0xFFFFFFFF};

struct Scene {
  Scene() {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = kW;
    pp.BackBufferHeight = kH;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
    device->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    D3DLOCKED_RECT lr{};
    texture->LockRect(0, &lr, nullptr, 0);
    for (UINT y = 0; y < 1024; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
      for (UINT x = 0; x < 1024; ++x) row[x] = 0xFF000000u | (x * 7 & 0xFF) << 16 | (y * 3 & 0xFF) << 8 | (x ^ y);
    }
    texture->UnlockRect(0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &frame);
  }
  ~Scene() {
    if (frame) frame->Release();
    if (vertexShader) device->DeleteVertexShader(vertexShader);
    if (pixelShader) device->DeletePixelShader(pixelShader);
    texture->Release();
    device->Release();
    d3d->Release();
  }
  void Frame(D3DPRIMITIVETYPE type, const void* vertices, UINT stride) {
    device->BeginScene();
    device->DrawPrimitiveUP(type, 2, vertices, stride);
    device->EndScene();
    // Reading the frame draws what is queued (a queue of replacing draws
    // left to itself would be drawn only as its last).
    D3DLOCKED_RECT lr{};
    if (frame && frame->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK) frame->UnlockRect();
  }
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  IDirect3DTexture8* texture = nullptr;
  IDirect3DSurface8* frame = nullptr;
  DWORD vertexShader = 0, pixelShader = 0;
};

void BM_FixedFunctionQuad(benchmark::State& state) {
  Scene scene;
  struct Vertex {
    float x, y, z, rhw, u, v;
  };
  const float u = static_cast<float>(kW) / 1024, v = static_cast<float>(kH) / 1024;
  const Vertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0, 0},
                          {kW - 0.5f, -0.5f, 0, 1, u, 0},
                          {-0.5f, kH - 0.5f, 0, 1, 0, v},
                          {kW - 0.5f, kH - 0.5f, 0, 1, u, v}};
  scene.device->SetVertexShader(0x104);  // XYZRHW | TEX1
  scene.device->SetTexture(0, scene.texture);
  for (auto _ : state) scene.Frame(D3DPT_TRIANGLESTRIP, quad, sizeof(Vertex));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FixedFunctionQuad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FourTapFilterQuad(benchmark::State& state) {
  Scene scene;
  auto assemble = [](const char* text) {
    LPD3DXBUFFER code = nullptr;
    D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), 0, nullptr, &code, nullptr);
    const DWORD* p = static_cast<const DWORD*>(code->GetBufferPointer());
    std::vector<DWORD> tokens(p, p + code->GetBufferSize() / 4);
    code->Release();
    return tokens;
  };
  std::vector<DWORD> vs = assemble(kFilterVertex), ps = assemble(kFilterPixel);
  if (scene.device->CreateVertexShader(kFilterDeclaration, vs.data(), &scene.vertexShader, 0) != D3D_OK ||
      scene.device->CreatePixelShader(ps.data(), &scene.pixelShader) != D3D_OK) {
    state.SkipWithError("shader creation failed");
    return;
  }
  scene.device->SetVertexShader(scene.vertexShader);
  scene.device->SetPixelShader(scene.pixelShader);
  for (DWORD s = 0; s < 4; ++s) scene.device->SetTexture(s, scene.texture);
  const float uMax = static_cast<float>(kW) / 1024, vMax = static_cast<float>(kH) / 1024;
  float vc[6][4] = {};
  for (int k = 0; k < 4; ++k) vc[k][0] = static_cast<float>(k - 1) / 1024.0f;
  vc[5][0] = uMax, vc[5][1] = vMax;
  scene.device->SetVertexShaderConstant(0, vc, 6);
  float pc[4][4];
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 4; ++c) pc[k][c] = 0.25f;
  scene.device->SetPixelShaderConstant(0, pc, 4);
  struct Vertex {
    float x, y, z, u, v;
  };
  const float dx = 1.0f / kW, dy = 1.0f / kH;
  const Vertex quad[4] = {{-1 - dx, -1 + dy, 0, 0, vMax},
                          {-1 - dx, 1 + dy, 0, 0, 0},
                          {1 - dx, -1 + dy, 0, uMax, vMax},
                          {1 - dx, 1 + dy, 0, uMax, 0}};
  for (auto _ : state) scene.Frame(D3DPT_TRIANGLESTRIP, quad, sizeof(Vertex));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FourTapFilterQuad)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<DWORD> Assemble(const char* text) {
  LPD3DXBUFFER code = nullptr;
  D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), 0, nullptr, &code, nullptr);
  const DWORD* p = static_cast<const DWORD*>(code->GetBufferPointer());
  std::vector<DWORD> tokens(p, p + code->GetBufferSize() / 4);
  code->Release();
  return tokens;
}

// A blur of a w x h picture in a power-of-two texture into a render-target
// texture of the same size, as the texture filter draws it. Two render
// targets: a frame draws the picture into the first and blurs it from there,
// a second pass reading what the first drew, as the engine's blurs do.
struct BlurScene : Scene {
  BlurScene(UINT w, UINT h) : w(w), h(h) {
    texW = texH = 1;
    while (texW < w) texW *= 2;
    while (texH < h) texH *= 2;
    device->CreateTexture(texW, texH, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &source);
    D3DLOCKED_RECT lr{};
    source->LockRect(0, &lr, nullptr, 0);
    for (UINT y = 0; y < texH; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
      for (UINT x = 0; x < texW; ++x)
        row[x] = 0xFF000000u | (((x / 8 + y / 8) % 2 ? 0xE0C0A0u : 0x203040u) ^ (x * 5 & 0x1Fu));
    }
    source->UnlockRect(0);
    for (int i = 0; i < 2; ++i) {
      device->CreateTexture(texW, texH, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target[i]);
      target[i]->GetSurfaceLevel(0, &targetSurface[i]);
    }
    device->GetRenderTarget(&backBuffer);
    std::vector<DWORD> vs = Assemble(kFilterVertex), ps = Assemble(kFilterPixel);
    device->CreateVertexShader(kFilterDeclaration, vs.data(), &vertexShader, 0);
    device->CreatePixelShader(ps.data(), &pixelShader);
  }
  ~BlurScene() {
    for (int i = 0; i < 2; ++i) {
      targetSurface[i]->Release();
      target[i]->Release();
    }
    source->Release();
    backBuffer->Release();
  }
  void Viewport(int to) {
    device->SetRenderTarget(targetSurface[to], nullptr);
    D3DVIEWPORT8 vp{0, 0, w, h, 0.0f, 1.0f};
    device->SetViewport(&vp);
  }
  // The filter's passes from a texture into render target `to`: taps -N .. N
  // of exp(-d^2 / (2 s^2)) over their sum.
  void Blur(double sigma, bool vertical, IDirect3DTexture8* from, int to) {
    Viewport(to);
    const int n = int(3.0 * sigma);
    std::vector<float> weight(size_t(n) + 1);
    float sum = 0;
    for (int i = 0; i <= n; ++i) weight[size_t(i)] = float(std::exp(-double(i) * i / (2.0 * sigma * sigma)));
    for (int i = 1; i <= n; ++i) sum += weight[size_t(i)];
    const float total = weight[0] + 2.0f * sum;
    const float uMax = float(w) / float(texW), vMax = float(h) / float(texH);
    const float W = float(texW), H = float(texH);
    struct Vertex {
      float x, y, z, u, v;
    };
    const Vertex strip[4] = {{-1 - 1 / W, -1 + 1 / H, 0, 0, vMax},
                             {-1 - 1 / W, 1 + 1 / H, 0, 0, 0},
                             {1 - 1 / W, -1 + 1 / H, 0, uMax, vMax},
                             {1 - 1 / W, 1 + 1 / H, 0, uMax, 0}};
    device->SetVertexShader(vertexShader);
    device->SetPixelShader(pixelShader);
    for (DWORD s = 0; s < 4; ++s) device->SetTexture(s, from);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    const float step = 1.0f / float(vertical ? texH : texW);
    for (int start = -n; start <= n; start += 4) {
      float vc[6][4] = {};
      float pc[4][4];
      for (int k = 0; k < 4; ++k) {
        const int d = start + k;
        vc[k][vertical ? 1 : 0] = float(d) * step;
        const float wk = std::abs(d) <= n ? weight[size_t(std::abs(d))] / total : 0.0f;
        for (int c = 0; c < 4; ++c) pc[k][c] = wk;
      }
      vc[5][0] = uMax;
      vc[5][1] = vMax;
      device->SetVertexShaderConstant(0, vc, 6);
      device->SetPixelShaderConstant(0, pc, 4);
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
      device->SetRenderState(D3DRS_DESTBLEND, start == -n ? D3DBLEND_ZERO : D3DBLEND_ONE);
      device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(Vertex));
    }
    device->SetPixelShader(0);
    for (DWORD s = 0; s < 4; ++s) device->SetTexture(s, nullptr);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    Finish();
  }
  // The picture drawn once, unblurred, into the first target: the anchor,
  // and what a frame's blur starts from.
  void Copy() {
    Viewport(0);
    struct Vertex {
      float x, y, z, rhw, u, v;
    };
    const float u = float(w) / float(texW), v = float(h) / float(texH);
    const Vertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0, 0},
                            {float(w) - 0.5f, -0.5f, 0, 1, u, 0},
                            {-0.5f, float(h) - 0.5f, 0, 1, 0, v},
                            {float(w) - 0.5f, float(h) - 0.5f, 0, 1, u, v}};
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX1);
    device->SetTexture(0, source);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    device->SetTexture(0, nullptr);
    Finish();
  }
  // The picture drawn into the first target and blurred from there along
  // the rows, the columns or both (the columns reading the rows' pass).
  void BlurFrame(double sigma, bool rows, bool columns) {
    Copy();
    if (rows) Blur(sigma, false, target[0], 1);
    if (columns) Blur(sigma, true, target[rows ? 1 : 0], rows ? 0 : 1);
  }
  // Setting the back buffer as the target again draws what is queued, as it
  // does when the engine's blur passes restore the target they found.
  void Finish() { device->SetRenderTarget(backBuffer, nullptr); }
  UINT w, h, texW, texH;
  IDirect3DTexture8* source = nullptr;
  IDirect3DTexture8* target[2] = {};
  IDirect3DSurface8* targetSurface[2] = {};
  IDirect3DSurface8* backBuffer = nullptr;
};

// Arguments: picture width, height, strength x 1000, vertical, kernels
// (0 general, 2 best), workers; strength 0 is the anchor.
void BM_Blur(benchmark::State& state) {
  BlurScene scene(UINT(state.range(0)), UINT(state.range(1)));
  const double sigma = double(state.range(2)) / 1000.0;
  raster::SetSpanKernels(state.range(4) == 0 ? raster::SpanKernels::kGeneral : raster::SpanKernels::kBest);
  const int workers = raster::GetWorkerCount();
  raster::SetWorkerCount(int(state.range(5)));
  for (auto _ : state) {
    if (sigma == 0.0)
      scene.Copy();
    else
      scene.Blur(sigma, state.range(3) != 0, scene.source, 0);
  }
  raster::SetSpanKernels(raster::SpanKernels::kBest);
  raster::SetWorkerCount(workers);
}
void BlurArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "sigma_milli", "vertical", "kernels", "workers"});
  // One pass on the general pipeline, for the weighted-tap path's gain.
  b->Args({200, 150, 12000, 0, 0, 1});
  // Transitions: quarter of 800 x 600, strengths up to 23.95 (71 taps a side).
  for (int64_t workers : {1, 8}) {
    b->Args({200, 150, 0, 0, 2, workers});
    for (int64_t sigma : {1000, 12000, 23953})
      for (int64_t vertical : {0, 1}) b->Args({200, 150, sigma, vertical, 2, workers});
  }
  // The layer blur's passes at its strongest (255 x 0.1875).
  for (int64_t workers : {1, 8})
    for (int64_t vertical : {0, 1}) b->Args({400, 300, 47812, vertical, 2, workers});
}
BENCHMARK(BM_Blur)->Apply(BlurArguments)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole blurs of one frame of an 800 x 600 screen, as the engine draws them.
// Kinds: 1 to 3 the Blur1, Blur2 and Blur3 transitions at a progress (both
// pictures blurred in a quarter-size texture, strengths progress x 3 / 128
// and (1024 - progress) x 3 / 128; Blur3 along both axes), 4 the layer blur
// of an 800 x 600 picture at a strength (half-size texture, strength x
// 0.1875 along both axes), each picture drawn into the texture and blurred
// from there; 0 and 5 their anchors: the pictures drawn once unblurred into
// the same textures.
void BM_BlurFrame(benchmark::State& state) {
  const int kind = int(state.range(0));
  const bool layer = kind >= 4;
  BlurScene scene(layer ? 400 : 200, layer ? 300 : 150);
  const int64_t amount = state.range(1);
  const int workers = raster::GetWorkerCount();
  raster::SetWorkerCount(int(state.range(2)));
  for (auto _ : state) {
    if (kind == 0) {
      scene.Copy();
      scene.Copy();
    } else if (kind == 5) {
      scene.Copy();
    } else if (layer) {
      scene.BlurFrame(double(amount) * 0.1875, true, true);
    } else {
      for (double sigma : {double(amount) * 0.0234375, double(1024 - amount) * 0.0234375})
        scene.BlurFrame(sigma, kind != 2, kind != 1);
    }
  }
  raster::SetWorkerCount(workers);
}
void BlurFrameArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"kind", "amount", "workers"});
  for (int64_t workers : {1, 8}) {
    b->Args({0, 0, workers});
    for (int64_t kind : {1, 2, 3})
      for (int64_t progress : {64, 512}) b->Args({kind, progress, workers});
    b->Args({5, 0, workers});
    for (int64_t strength : {1, 32, 128, 255}) b->Args({4, strength, workers});
  }
}
BENCHMARK(BM_BlurFrame)->Apply(BlurFrameArguments)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
