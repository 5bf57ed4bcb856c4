// A frame drawn through CD3DDevice's wrappers (clear, forty blended textured
// quads set up as the image layer does, end and present) against the same
// frame drawn straight on IDirect3DDevice8 in the same run: the difference is
// what the wrappers' lock, readiness test, logging check and record cost.
#include <benchmark/benchmark.h>

#include <cstring>

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "foundation/thread_registry.h"
#include "support/window_app.h"

namespace {

// Wraps a bare Direct3D texture so it can be passed to CD3DDevice::SetTexture. It holds the
// pointer without owning it: Scene creates and releases the texture, and the restore, create and
// surface calls are stubs.
class BenchTexture : public ID3DTexture {
 public:
  explicit BenchTexture(IDirect3DTexture8* t) : m_t(t) {}
  IDirect3DTexture8* GetD3DTexture() override { return m_t; }
  void SetRestoreOnReset(bool) override {}
  bool Create(UINT, UINT, D3DFORMAT, D3DPOOL, bool) override { return false; }
  // Fixed at 256 x 256 to match the texture Scene creates; change them together.
  void GetSize(UINT* w, UINT* h) override { *w = *h = 256; }
  void GetTextureSize(UINT* w, UINT* h) override { *w = *h = 256; }
  void Release() override {}
  bool AcquireSurface() override { return false; }
  ID3DSurface* GetHeldSurface() override { return nullptr; }
  bool ReleaseSurface() override { return false; }

 private:
  IDirect3DTexture8* m_t;
};

// The field order and the 28-byte size must agree with the vertex format 0x144 and the stride
// given to DrawPrimitiveUP.
struct TlVertex {
  float x, y, z, rhw;
  DWORD diffuse;
  float u, v;
};

// Window, device and texture shared by both benchmarks. A null device means the setup failed; the
// benchmarks then skip and the destructor does nothing.
struct Scene {
  WindowOnlyApp app;
  CD3DDevice* device = nullptr;
  IDirect3DTexture8* texture = nullptr;
  BenchTexture* wrapped = nullptr;

  Scene() {
    if (!OpenWindowApp(&app, "D3DBench", "bench")) return;
    CDirect3D8Manager::Initialize(app.GetHWnd());
    device = GetD3DDevice();
    if (!device) return;
    texture = device->CreateTexture(256, 256, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false);
    D3DLOCKED_RECT r;
    texture->LockRect(0, &r, nullptr, 0);
    // Rows are stepped by Pitch, which may exceed 256 * 4 bytes. Alpha rises with x and green with
    // y, so blending meets every opacity: x = 128, y = 16 gives 0x80001040.
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        reinterpret_cast<uint32_t*>(static_cast<BYTE*>(r.pBits) + y * r.Pitch)[x] = (uint32_t)(x << 24 | y << 8 | 0x40);
    texture->UnlockRect(0);
    wrapped = new BenchTexture(texture);
  }
  ~Scene() {
    if (!device) return;
    // Unbound first, so the device no longer refers to the texture when it is released; the window
    // goes last because the device draws into it.
    device->SetTexture(0, nullptr);
    delete wrapped;
    texture->Release();
    CDirect3D8Manager::Destroy(app.GetHWnd());
    UnregisterThreadApp(&app);
    app.m_Window.Destroy();
  }
  // Lays the quads out eight to a row in strip order. Quad 13 starts at x = 5 * 90 = 450, y = 1 *
  // 100 = 100; being 256 wide and high, it overlaps its neighbours, so pixels are blended
  // repeatedly.
  static void Quad(TlVertex v[4], int i) {
    float x = (float)(i % 8) * 90.0f, y = (float)(i / 8) * 100.0f;
    v[0] = {x, y, 0, 1, 0xFFFFFFFF, 0, 0};
    v[1] = {x + 256, y, 0, 1, 0xFFFFFFFF, 1, 0};
    v[2] = {x, y + 256, 0, 1, 0xFFFFFFFF, 0, 1};
    v[3] = {x + 256, y + 256, 0, 1, 0xFFFFFFFF, 1, 1};
  }
};

Scene& TheScene() {
  // Built on the first call, so whichever benchmark runs first pays for the setup before its timed
  // loop.
  static Scene scene;
  return scene;
}

void FrameThroughTheWrappers(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.device || !s.texture) return state.SkipWithError("no Direct3D device (needs a video driver)");
  CD3DDevice* d = s.device;
  for (auto _ : state) {
    d->BeginScene();
    d->ClearTarget(0xFF000000);
    for (int i = 0; i < 40; ++i) {
      TlVertex v[4];
      Scene::Quad(v, i);
      d->SetTexture(0, s.wrapped);
      d->SetVertexShader(0x144);
      d->EnableAlphaBlend(true);
      d->SetTextureAddressMode(0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
      d->SetRenderState(D3DCULL_NONE);
      d->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
      d->SetTextureColorBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
      // The diffuse alpha is 0xFF, so the product leaves the texture's own alpha to drive the
      // blend.
      d->SetTextureAlphaBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
      d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex));
      d->SetRenderState(D3DCULL_CCW);
      d->SetVertexShader(0);
      d->SetTexture(0, nullptr);
    }
    d->EndScene();
    d->Present();
  }
  // The rate divides the iterations by the elapsed time: 600 frames in 2 seconds show as 300.
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(FrameThroughTheWrappers)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: the same calls straight on the Direct3D device.
void FrameOnTheDirect3DDevice(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.device || !s.texture) return state.SkipWithError("no Direct3D device (needs a video driver)");
  // Taken from the wrapper's own device, so both benchmarks draw to the same window with the same
  // texture.
  IDirect3DDevice8* d = s.device->GetD3DDevice8();
  for (auto _ : state) {
    d->BeginScene();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
    for (int i = 0; i < 40; ++i) {
      TlVertex v[4];
      Scene::Quad(v, i);
      d->SetTexture(0, s.texture);
      d->SetVertexShader(0x144);
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      // Address modes and blend factors take two device calls each here, and each stage operation
      // three, where the wrapper frame makes one call.
      d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
      d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
      d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
      d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
      // Two strip triangles use all four vertices, which are read during the call, so the array
      // may live on the stack.
      d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex));
      d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
      d->SetTexture(0, nullptr);
    }
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
  }
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(FrameOnTheDirect3DDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
