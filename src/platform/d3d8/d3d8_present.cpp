// Present: the back buffer copied into the SDL window of the device window,
// scaled to the window's size.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d8/d3d8_internal.h"
#include "platform/win32/sdl_window.h"

namespace d3d8 {
namespace {

Uint32 SdlFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: return SDL_PIXELFORMAT_ARGB8888;
    case D3DFMT_X8R8G8B8: return SDL_PIXELFORMAT_RGB888;
    case D3DFMT_R5G6B5: return SDL_PIXELFORMAT_RGB565;
    case D3DFMT_X1R5G5B5: return SDL_PIXELFORMAT_RGB555;
    case D3DFMT_A1R5G5B5: return SDL_PIXELFORMAT_ARGB1555;
    case D3DFMT_A4R4G4B4: return SDL_PIXELFORMAT_ARGB4444;
    default: return SDL_PIXELFORMAT_UNKNOWN;
  }
}

// Copies a row into the window surface with non-temporal stores where the
// processor has them: nothing here reads the surface again, and a cached copy
// pushes the next frame's textures and back buffer out of the cache (on a
// shared host an 800 x 600 frame cost 0.6-1.2 ms more with memcpy).
void CopyRowToWindow(uint8_t* dst, const uint8_t* src, size_t bytes) {
#if defined(__SSE2__)
  size_t i = 0;
  for (; i < bytes && (reinterpret_cast<uintptr_t>(dst + i) & 15) != 0; ++i) dst[i] = src[i];
  for (; i + 16 <= bytes; i += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
  for (; i < bytes; ++i) dst[i] = src[i];
#else
  std::memcpy(dst, src, bytes);
#endif
}

}  // namespace

void PresentToWindow(HWND hwnd, const Surface& backBuffer, const RECT* sourceRect, const RECT* destRect) {
  SDL_Window* window = hwnd ? win32::SdlWindowFromHwnd(hwnd) : nullptr;
  if (!window) return;
  // The frame is already in memory: the window surface needs no GPU renderer
  // behind it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* target = SDL_GetWindowSurface(window);
  Uint32 format = SdlFormat(backBuffer.Format());
  if (!target || format == SDL_PIXELFORMAT_UNKNOWN) return;
  Surface& back = const_cast<Surface&>(backBuffer);
  int bw = (int)back.Width(), bh = (int)back.Height();
  if (!sourceRect && !destRect && target->w == bw && target->h == bh && target->format->format == format) {
    // The window's own size and format: the rows copied straight in (the
    // copy SDL's blit makes of them, without a surface made and freed
    // around it every frame).
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    const size_t row = (size_t)bw * SDL_BYTESPERPIXEL(format);
    for (int y = 0; y < bh; ++y)
      CopyRowToWindow(static_cast<uint8_t*>(target->pixels) + (size_t)y * target->pitch,
                      back.Bits() + (size_t)y * back.Pitch(), row);
#if defined(__SSE2__)
    _mm_sfence();  // the streamed rows are out before SDL shows them
#endif
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(window);
    return;
  }
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(back.Bits(), bw, bh, SDL_BITSPERPIXEL(format),
                                                           back.Pitch(), format);
  if (!source) return;
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_Rect src = {0, 0, bw, bh};
  if (sourceRect) src = {sourceRect->left, sourceRect->top, sourceRect->right - sourceRect->left,
                         sourceRect->bottom - sourceRect->top};
  // The back buffer covers the whole client area; a destination rectangle in
  // back-buffer coordinates is scaled with it.
  double sx = (double)target->w / bw, sy = (double)target->h / bh;
  SDL_Rect dst = {0, 0, target->w, target->h};
  if (destRect)
    dst = {(int)(destRect->left * sx), (int)(destRect->top * sy), (int)((destRect->right - destRect->left) * sx),
           (int)((destRect->bottom - destRect->top) * sy)};
  if (src.w > 0 && src.h > 0 && dst.w > 0 && dst.h > 0) {
    if (src.w == dst.w && src.h == dst.h)
      SDL_BlitSurface(source, &src, target, &dst);
    else
      SDL_BlitScaled(source, &src, target, &dst);
    SDL_UpdateWindowSurface(window);
  }
  SDL_FreeSurface(source);
}

}  // namespace d3d8
