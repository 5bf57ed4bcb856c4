// Full-screen quads on the software device: the fixed-function textured quad
// beside the same quad through the four-tap filter pixel shader (the blur
// pass), frames per second each.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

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
  }
  ~Scene() {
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
  }
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  IDirect3DTexture8* texture = nullptr;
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

}  // namespace

BENCHMARK_MAIN();
