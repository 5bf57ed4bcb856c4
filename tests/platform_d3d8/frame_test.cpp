// The typical frame: drawn identically whatever the thread split, written as
// PNG for a developer to look at, and presented into an SDL window.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include "d3d8_fixture.h"
#include "platform/raster/png_writer.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/thread_pool.h"
#include "platform/win32/sdl_window.h"
#include "typical_frame.h"

namespace {

class FrameTest : public D3D8Test {
 protected:
  void SetUp() override {
    d3d8::ResetTestHooks();
    raster::SetWorkPerThread(1);  // the frame split over every worker the test asks for
    CreateDevice(800, 600);
    m_textures = typical_frame::CreateTextures(m_device);
  }
  void TearDown() override {
    m_textures.Release();
    raster::SetWorkerCount(raster::DefaultWorkerCount());
    raster::SetWorkPerThread(0);
    raster::SetSpanKernels(raster::SpanKernels::kBest);
    D3D8Test::TearDown();
  }
  typical_frame::Textures m_textures;
};

TEST_F(FrameTest, SameFrameWhateverTheThreadSplit) {
  raster::SetWorkerCount(1);
  typical_frame::Draw(m_device, m_textures);
  std::vector<uint32_t> one = BackBuffer();
  for (int workers : {2, 3, 8}) {
    raster::SetWorkerCount(workers);
    typical_frame::Draw(m_device, m_textures);
    ASSERT_EQ(BackBuffer(), one) << workers << " workers";
  }
}

TEST_F(FrameTest, LooksRightAndIsWrittenAsPng) {
  typical_frame::Draw(m_device, m_textures);
  std::vector<uint32_t> px = BackBuffer();
  auto at = [&](int x, int y) { return px[(size_t)y * 800 + x]; };
  // Sky at the top left, the sun, a character's face, the window's border and
  // its translucent inside over the ground.
  EXPECT_EQ(at(5, 5), typical_frame::Pack(255, 71, 120, 230));
  EXPECT_EQ(at(760, 70), typical_frame::Pack(255, 255, 230, 150));
  EXPECT_EQ(ChanR(at(220, 150)), 250u);
  EXPECT_GT(ChanB(at(2, 452)), 180u);  // the border, 70 % over the ground
  uint32_t inside = at(790, 590);
  EXPECT_LT(ChanR(inside), 100u);
  std::string path = ::testing::TempDir() + "typical_frame.png";
  if (const char* want = std::getenv("D3D8_FRAME_PNG")) path = want;
  ASSERT_TRUE(raster::WritePng(path, px.data(), 800, 600, 800 * 4, false));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char sig[8] = {};
  EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
  std::fclose(f);
  EXPECT_EQ(sig[1], 'P');
  EXPECT_EQ(sig[2], 'N');
  EXPECT_EQ(sig[3], 'G');
}

// The typical frame and the same pictures drawn every other way the engine
// draws them: bilinear and point sampling, scaled and off-grid quads, a
// per-vertex diffuse gradient, opaque draws without blending and additive
// blending. The frame's hash stays the same whichever span kernels run, on
// whatever processor features, with any number of workers.
uint64_t HashPixels(const std::vector<uint32_t>& px) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t v : px)
    for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 255)) * 1099511628211ull;
  return h;
}

void DrawEveryWay(IDirect3DDevice8* d, const typical_frame::Textures& t) {
  typical_frame::Draw(d, t);
  d->BeginScene();
  struct Way {
    DWORD filter;
    BOOL blend;
    DWORD src, dst;
    float l, t, r, b;
    DWORD colour[4];
  };
  const Way ways[] = {
      // Bilinear 1:1 and scaled down, point sampling scaled up.
      {D3DTEXF_LINEAR, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 600, 10, 800, 310, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
      {D3DTEXF_LINEAR, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 10.3f, 300.6f, 410.3f, 900.6f, {0xC0FFFFFF, 0xC0FFFFFF, 0xC0FFFFFF, 0xC0FFFFFF}},
      {D3DTEXF_LINEAR, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 300, 100, 600, 550, {0xFFFF8040, 0xFFFF8040, 0xFFFF8040, 0xFFFF8040}},
      {D3DTEXF_POINT, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 100, 50, 700, 950, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
      // 1:1 point sampling: a gradient diffuse, opaque without blending,
      // additive, half a pixel off the grid.
      {D3DTEXF_POINT, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 250, 0, 650, 600, {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0x20FFFFFF}},
      {D3DTEXF_POINT, FALSE, D3DBLEND_ONE, D3DBLEND_ZERO, 500, 300, 900, 900, {0xFFC0E0FF, 0xFFC0E0FF, 0xFFC0E0FF, 0xFFC0E0FF}},
      {D3DTEXF_POINT, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_ONE, -50, 200, 350, 800, {0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF}},
      {D3DTEXF_POINT, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 150.5f, 20.5f, 550.5f, 620.5f, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
  };
  int i = 0;
  for (const Way& w : ways) {
    IDirect3DTexture8* tex = t.character[i++ % 3];
    d->SetTexture(0, tex);
    d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, w.blend);
    d->SetRenderState(D3DRS_SRCBLEND, w.src);
    d->SetRenderState(D3DRS_DESTBLEND, w.dst);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, w.filter);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, w.filter);
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    const float u1 = 400 / 512.0f, v1 = 600 / 1024.0f;
    typical_frame::Vertex v[4] = {{w.l - 0.5f, w.t - 0.5f, 0, 1, w.colour[0], 0, 0},
                                  {w.r - 0.5f, w.t - 0.5f, 0, 1, w.colour[1], u1, 0},
                                  {w.l - 0.5f, w.b - 0.5f, 0, 1, w.colour[2], 0, v1},
                                  {w.r - 0.5f, w.b - 0.5f, 0, 1, w.colour[3], u1, v1}};
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(v[0]));
  }
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  d->SetTexture(0, nullptr);
  d->EndScene();
}

TEST_F(FrameTest, HashIsTheSameOnEveryKernelAndThreadSplit) {
  const uint64_t kTypical = 0x2a5d37efb0ea7dd5ull, kEveryWay = 0x49d7e80f190ba21bull;
  const int all = (int)std::max(1u, std::thread::hardware_concurrency());
  for (raster::SpanKernels kernels :
       {raster::SpanKernels::kGeneral, raster::SpanKernels::kBaseline, raster::SpanKernels::kBest}) {
    raster::SetSpanKernels(kernels);
    for (int workers : {1, 2, 8, all}) {
      raster::SetWorkerCount(workers);
      SCOPED_TRACE(::testing::Message() << "kernels " << (int)kernels << ", " << workers << " workers");
      typical_frame::Draw(m_device, m_textures);
      EXPECT_EQ(HashPixels(BackBuffer()), kTypical);
      DrawEveryWay(m_device, m_textures);
      EXPECT_EQ(HashPixels(BackBuffer()), kEveryWay);
    }
  }
}

TEST(PresentTest, CopiesTheBackBufferIntoTheRegisteredWindowScaled) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  std::atexit(SDL_Quit);
  SDL_Window* window = SDL_CreateWindow("present", 0, 0, 128, 96, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  HWND hwnd = reinterpret_cast<HWND>(0x4242);
  win32::RegisterSdlWindow(hwnd, window);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  // A windowed device with size 0 takes the window's client size.
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  IDirect3DDevice8* dev = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
  IDirect3DSurface8* back = nullptr;
  dev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 128u);
  EXPECT_EQ(desc.Height, 96u);
  back->Release();
  dev->Release();
  // A 64 x 48 back buffer is stretched over the 128 x 96 window.
  pp.BackBufferWidth = 64;
  pp.BackBufferHeight = 48;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 0, 0);
  D3DRECT right = {32, 0, 64, 48};
  dev->Clear(1, &right, D3DCLEAR_TARGET, 0xFFFF0000, 0, 0);
  ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  SDL_Surface* s = SDL_GetWindowSurface(window);
  ASSERT_NE(s, nullptr);
  SDL_LockSurface(s);
  auto pixel = [&](int x, int y) {
    Uint32 v = *reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) + (size_t)y * s->pitch + (size_t)x * 4);
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return (DWORD)((r << 16) | (g << 8) | b);
  };
  EXPECT_EQ(pixel(10, 10), 0x0000FFu);
  EXPECT_EQ(pixel(63, 50), 0x0000FFu);
  EXPECT_EQ(pixel(64, 50), 0xFF0000u);
  EXPECT_EQ(pixel(127, 95), 0xFF0000u);
  SDL_UnlockSurface(s);
  dev->Release();
  d3d->Release();
  win32::UnregisterSdlWindow(hwnd);
  SDL_DestroyWindow(window);
  // SDL video stays initialised for the rest of the process (as the window
  // layer keeps it); shutting the offscreen driver down leaks inside its
  // libraries.
}

// A back buffer of the window's size is copied pixel for pixel, from both
// back-buffer formats (one the window's own, copied row by row; the other
// converted by SDL).
TEST(PresentTest, CopiesABackBufferOfTheWindowsSizePixelForPixel) {
  // Rows of an odd number of pixels: most rows start and end off a 16-byte
  // boundary.
  constexpr int kWidth = 71;
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("present", 0, 0, kWidth, 40, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  HWND hwnd = reinterpret_cast<HWND>(0x4343);
  win32::RegisterSdlWindow(hwnd, window);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}) {
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = 40;
    pp.BackBufferFormat = format;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    IDirect3DDevice8* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    // A pixel of its own colour every few pixels, over a clear.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 0, 0);
    for (int i = 0; i < 40; ++i) {
      const D3DRECT r = {(i * 7) % kWidth, i, (i * 7) % kWidth + 1 + i % 3, i + 1};
      dev->Clear(1, &r, D3DCLEAR_TARGET, 0xFF000000u | (uint32_t)(i * 2654435761u >> 8), 0, 0);
    }
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    dev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    const std::vector<uint32_t> want = d3d8::ReadSurfaceArgb(back);
    back->Release();
    SDL_Surface* s = SDL_GetWindowSurface(window);
    ASSERT_NE(s, nullptr);
    SDL_LockSurface(s);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < kWidth; ++x) {
        Uint32 v;
        std::memcpy(&v, static_cast<uint8_t*>(s->pixels) + (size_t)y * s->pitch + (size_t)x * 4, 4);
        Uint8 r, g, b;
        SDL_GetRGB(v, s->format, &r, &g, &b);
        ASSERT_EQ((DWORD)((r << 16) | (g << 8) | b), want[(size_t)y * kWidth + x] & 0xFFFFFFu)
            << "format " << format << " at " << x << "," << y;
      }
    SDL_UnlockSurface(s);
    dev->Release();
  }
  d3d->Release();
  win32::UnregisterSdlWindow(hwnd);
  SDL_DestroyWindow(window);
}

}  // namespace
