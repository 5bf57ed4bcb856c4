// The typical frame: drawn identically whatever the thread split, written as
// PNG for a developer to look at, and presented into an SDL window.
#include <SDL.h>

#include <cstdlib>
#include <string>

#include "d3d8_fixture.h"
#include "platform/raster/png_writer.h"
#include "platform/raster/thread_pool.h"
#include "platform/win32/sdl_window.h"
#include "typical_frame.h"

namespace {

class FrameTest : public D3D8Test {
 protected:
  void SetUp() override {
    d3d8::ResetTestHooks();
    CreateDevice(800, 600);
    m_textures = typical_frame::CreateTextures(m_device);
  }
  void TearDown() override {
    m_textures.Release();
    raster::SetWorkerCount(raster::DefaultWorkerCount());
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

}  // namespace
