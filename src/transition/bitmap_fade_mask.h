// The mask of the mask-bitmap fade (Trans_BitmapFade): the process-wide
// CBitmapFadeMask (one byte per pixel at the size the caller asks for, plus
// the softness of each pixel's fade) that the software path reads through
// the mask-alpha blit, and the mask texture (the same file as a managed
// A8R8G8B8 texture at the file's own size, the file's blue channel in its
// alpha) that only the pixel-shader path reads.
//
// Loading a mask (LoadFromImage; LoadFromFile decodes the file as R8G8B8
// first): the mask is emptied; a width or height of 0 takes the picture's;
// sizes below 1 or above kMaxBitmapFadeMaskSide after that are refused; the
// pitch is the width rounded up to a multiple of 4. Mask byte (x, y) is the
// blue channel of picture pixel (x mod picture width, y mod picture height)
// from the top-left corner, widened to 8 bits with zero low bits (the 5-bit
// blue of R5G6B5 times 8, the 4-bit blue of A4R4G4B4 times 16): a smaller
// picture repeats, a larger one is cut, nothing is scaled. The bytes between
// width and pitch are never written. A failed load leaves the mask empty;
// the softness (255 at first, SetSoftness clamps to 0..255) survives every
// load and Free.
//
// LoadBitmapFadeMask also loads the mask texture when the calling thread's
// window has a device with at least two texture blend stages and pixel
// shader 1.2; without a window or device the texture is left as it was. A
// texture that fails to load empties the mask too. Nothing here logs; the
// image and texture layers log their own failures.
//
// Threads: the two getters make their object on first use under
// GetSingletonLock and a critical section of their own, so first calls from
// two threads get one object; after that nothing is locked and every user
// (the ADV transition command, the transition runs) is on the window thread.
// Both objects live until the process ends; the texture rebuilds itself from
// its file after a device reset.
#pragma once

#include <string>

#include "image/d3d_texture.h"
#include "image/image.h"
#include "pixel/mask/mask_alpha.h"

// Sides a mask may have (the largest picture the image files accept).
constexpr int kMaxBitmapFadeMaskSide = 16384;

class CBitmapFadeMask : public IMaskAlphaSource {
 public:
  // Empty, softness 255.
  CBitmapFadeMask() = default;
  virtual ~CBitmapFadeMask();
  CBitmapFadeMask(const CBitmapFadeMask&) = delete;
  CBitmapFadeMask& operator=(const CBitmapFadeMask&) = delete;

  // Releases the pixels; the softness stays.
  void Free();
  void SetSoftness(int value);
  // False, with the mask empty, for a file that cannot be opened or decoded.
  bool LoadFromFile(const std::string& path, int width, int height);
  // False, with the mask empty, for a null picture, one of no width or
  // height, one that cannot be locked or is in a format outside the ten, a
  // refused size or a failed allocation.
  bool LoadFromImage(CImage* image, int width, int height);

  // Null when no mask is held.
  const BYTE* GetBits() override { return m_pBits; }
  // 0 when no mask is held (the three).
  int GetPitch() override { return m_Pitch; }
  int GetWidth() override { return m_Width; }
  int GetHeight() override { return m_Height; }
  int GetSoftness() override { return m_Softness; }

 private:
  BYTE* m_pBits = nullptr;
  int m_Width = 0;
  int m_Height = 0;
  int m_Pitch = 0;
  BYTE m_Softness = 255;
};

// The one mask, installed as the mask-alpha blit's source when it is made.
CBitmapFadeMask& GetBitmapFadeMask();
// The one mask texture (empty until a capable device loads it).
CD3DTexture& GetBitmapFadeMaskTexture();

// The mask at (width, height) from the file, and the mask texture where the
// device can use it; true on success (also without a device).
bool LoadBitmapFadeMask(const std::string& path, int width, int height);
void SetBitmapFadeSoftness(int value);
