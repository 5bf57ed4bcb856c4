// Feeds arbitrary bytes as a BMP file with its ".alp" plane to every image
// loader of the game: the file decoder, the memory, DIB, DirectDraw and canvas
// images, the Direct3D texture (pixels and alpha-only), the single and the
// tiled texture image and the image cache, on a window's software device.
// Input: two bytes (little-endian) giving the plane's length, the plane, then
// the BMP. Properties: a loaded image has the file's size and rows of its
// pitch that can be read to the last byte, and its plane (when it has one)
// width x height bytes.
#include <stdlib.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>

#include "d3d/direct3d8.h"
#include "d3d/direct_draw.h"
#include "image/canvas_image.h"
#include "image/d3d_texture.h"
#include "image/dib_image.h"
#include "image/direct_draw_image.h"
#include "image/image_cache.h"
#include "image/image_file.h"
#include "image/single_texture_image.h"
#include "image/soft_image.h"
#include "image/tiled_texture_image.h"
#include "platform/raster/thread_pool.h"
#include "support/fuzz_input.h"
#include "support/window_app.h"

namespace {

WindowOnlyApp g_App;
CDirectDraw* g_DirectDraw = nullptr;
constexpr D3DFORMAT kA8R8G8B8 = D3DFORMAT(21);
// Pixels a declared picture may hold here: the device loaders zero-fill and
// upload whatever a header declares (up to 16384 x 16384): seconds an input.
constexpr int64_t kMaxPixels = 512 * 512;

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void TouchImage(CImage& image, SIZE expected) {
  if (!image.IsValid()) return;
  const SIZE s = image.GetSize();
  if (s.cx != expected.cx || s.cy != expected.cy) __builtin_trap();
  if (!image.Lock()) return;
  volatile BYTE sink = 0;
  if (const BYTE* bits = image.GetBits()) {
    sink = bits[0];
    sink = bits[size_t(image.GetPitch()) * size_t(s.cy) - 1];
  }
  if (const BYTE* plane = image.GetAlphaBits()) {
    if (image.GetAlphaPitch() < s.cx) __builtin_trap();
    sink = plane[size_t(image.GetAlphaPitch()) * size_t(s.cy - 1) + size_t(s.cx) - 1];
  }
  (void)sink;
  image.Unlock();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceLog();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const std::string dir = fuzz::EnterTempFolder("image-fuzz");
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  if (!OpenWindowApp(&g_App, "ImageFuzz", "image fuzz")) __builtin_trap();
  if (!CDirect3D8Manager::Initialize(g_App.GetHWnd())) __builtin_trap();
  if (!CDirectDrawManager::Initialize(g_App.GetHWnd())) __builtin_trap();
  g_DirectDraw = CDirectDrawManager::Find(g_App.GetHWnd());
  InstallD3DTextureFactory();
  // The devices go before the statics of the layer they use (as a game's
  // window does when it closes): the rasterizer's pool is made first, so it
  // is destroyed after them.
  raster::ParallelFor(2, [](int) {});
  std::atexit([] {
    CDirectDrawManager::Destroy(g_App.GetHWnd());
    CDirect3D8Manager::Destroy(g_App.GetHWnd());
    UnregisterThreadApp(&g_App);
    g_App.m_Window.Destroy();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  const size_t planeBytes = std::min<size_t>(size_t(data[0]) | size_t(data[1]) << 8, size - 2);
  const uint8_t* plane = data + 2;
  const uint8_t* bmp = plane + planeBytes;
  const size_t bmpBytes = size - 2 - planeBytes;
  if (bmpBytes >= 26) {
    const int64_t w = int32_t(Le32(bmp + 18)), h = int32_t(Le32(bmp + 22));
    if ((w < 0 ? -w : w) * (h < 0 ? -h : h) > kMaxPixels) return 0;
  }
  fuzz::WriteFile("f.bmp", bmp, bmpBytes);
  fuzz::WriteFile("f.alp", plane, planeBytes);

  CImageFile file;
  if (!file.Open("f.bmp")) return 0;
  const SIZE s = file.GetSize();
  if (s.cx <= 0 || s.cy <= 0 || s.cx > kMaxBitmapSide || s.cy > kMaxBitmapSide) __builtin_trap();
  volatile uint8_t sink = file.GetBits()[size_t(file.GetPitch()) * size_t(s.cy) - 1];
  if (const BYTE* a = file.GetAlphaBits()) sink = a[size_t(s.cx) * size_t(s.cy) - 1];
  (void)sink;
  file.Close();

  for (int format : {20, 21, 22, 23, 103}) {
    CSoftImage soft;
    if (soft.LoadFromFile("f.bmp", format == 22, format, 0)) TouchImage(soft, s);
  }
  {
    CDibImage dib;
    if (dib.LoadFromFile("f.bmp", true, 22, 0)) TouchImage(dib, s);
  }
  if (g_DirectDraw) {
    CDirectDrawImage surface(g_DirectDraw);
    if (surface.LoadFromFile("f.bmp", false, 23, 0)) TouchImage(surface, s);
  }
  for (int useDib : {0, 1}) {
    CImageCanvas canvas;
    if (canvas.LoadFromFile("f.bmp", useDib == 1, 22, useDib)) TouchImage(canvas, s);
  }
  {
    CD3DTexture texture;
    texture.LoadFromFile("f.bmp", kA8R8G8B8, D3DPOOL_MANAGED, true);
    CD3DTexture alpha;
    alpha.LoadAlphaFromFile("f.bmp", D3DFORMAT(28), D3DPOOL_MANAGED);
  }
  {
    CSingleTextureImage single;
    single.LoadFromFile("f.bmp", kA8R8G8B8, D3DPOOL_MANAGED, false);
    CTiledTextureImage tiled;
    if (tiled.LoadFromFile("f.bmp", kA8R8G8B8, D3DPOOL_MANAGED, true)) {
      const SIZE t = tiled.GetSize();
      if (t.cx != s.cx || t.cy != s.cy) __builtin_trap();
    }
  }
  CImageCache cache;
  if (CTiledTextureImage* cached = cache.Acquire("f.bmp", true, 0xff00ff00u)) cache.Release(cached);
  return 0;
}
