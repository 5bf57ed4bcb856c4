/*
 * Turns the blue channel of a picture into a byte mask, and keeps the one mask and the one mask
 * texture that the bitmap fade uses. LoadBitmapFadeMask drives a load: it fills the byte mask
 * first, then the texture if the device can run the shader path, and empties the mask again if the
 * texture fails. MakeSingleton makes both objects on demand, and making the mask also installs it
 * as the mask-alpha source.
 */
#include "transition/bitmap_fade_mask.h"

#include <cstdint>

#include "d3d/d3d_device.h"
#include "d3d/d3d_device_caps.h"
#include "d3d/direct3d8.h"
#include "d3d/reset_notify_registry.h"
#include "foundation/allocator.h"
#include "foundation/critical_section.h"
#include "foundation/thread_registry.h"
#include "image/canvas_image.h"
#include "pixel/core/pixel_pair_table.h"

namespace {

// Mask rows from a locked picture of format F (see the header's rule).
template <class F>
void FillMask(BYTE* mask, size_t pitch, int width, int height, const BYTE* bits, ptrdiff_t imagePitch,
              int imageWidth, int imageHeight) {
  // The picture's sides must be above 0, which LoadFromImage checks, or the remainder would divide
  // by zero. A picture 2 wide under a mask 5 wide is read at columns 0, 1, 0, 1, 0.
  for (int y = 0; y < height; ++y) {
    const BYTE* src = bits + ptrdiff_t(y % imageHeight) * imagePitch;
    BYTE* row = mask + size_t(y) * pitch;
    for (int x = 0, sx = 0; x < width; ++x) {
      row[x] = BYTE(WideBlue(WidenPixel<F>(LoadPixelValue<F>(src + ptrdiff_t(sx) * F::kBytes))));
      if (++sx == imageWidth) sx = 0;
    }
  }
}

// The two steps of every singleton here: this getter's own section, made
// under the program's singleton lock, then the object under that section.
template <class T, class MakeOnce>
T& MakeSingleton(MakeOnce makeOnce) {
  // Both locks are taken on every call, also once the object exists. This function drops the
  // singleton lock before makeOnce runs, and the later use of the returned reference is covered by
  // neither lock.
  CCriticalSection* section;
  {
    CCriticalLock global(&GetSingletonLock());
    static CCriticalSection s_Section;
    section = &s_Section;
  }
  CCriticalLock lock(section);
  return makeOnce();
}

}  // namespace

CBitmapFadeMask::~CBitmapFadeMask() {
  // Uninstalled before the pixels go, and only if this mask is the current source, so another
  // source stays in place.
  if (GetMaskAlphaSource() == this) SetMaskAlphaSource(nullptr);
  Free();
}

void CBitmapFadeMask::Free() {
  if (m_pBits) FreeBuffer(m_pBits);
  m_pBits = nullptr;
  m_Width = m_Height = m_Pitch = 0;
}

// Clamped before the cast, since BYTE(256) would wrap to 0.
void CBitmapFadeMask::SetSoftness(int value) { m_Softness = BYTE(value < 0 ? 0 : value > 255 ? 255 : value); }

bool CBitmapFadeMask::LoadFromFile(const std::string& path, int width, int height) {
  Free();
  CImageCanvas canvas;
  if (!canvas.LoadFromFile(path, false, D3DFMT_R8G8B8, 0)) return false;
  return LoadFromImage(&canvas, width, height);
}

bool CBitmapFadeMask::LoadFromImage(CImage* image, int width, int height) {
  Free();
  if (!image) return false;
  const SIZE size = image->GetSize();
  if (size.cx <= 0 || size.cy <= 0) return false;
  if (width == 0) width = size.cx;
  if (height == 0) height = size.cy;
  // Sizes come from scripts and files: refused outside 1..limit, and the
  // buffer size is computed in size_t (the limit keeps it far from overflow).
  if (width < 1 || height < 1 || width > kMaxBitmapFadeMaskSide || height > kMaxBitmapFadeMaskSide) return false;
  // A width of 5 gives (5 + 3) & ~3 = 8, and a width of 8 stays 8.
  const size_t pitch = (size_t(width) + 3) & ~size_t(3);
  if (pitch > SIZE_MAX / size_t(height)) return false;
  BYTE* bits = static_cast<BYTE*>(AllocBuffer(pitch * size_t(height)));
  if (!bits) return false;
  m_pBits = bits;
  m_Width = width;
  m_Height = height;
  m_Pitch = int(pitch);
  CImageLock lock(image);
  const BYTE* imageBits = lock.IsLocked() ? image->GetBits() : nullptr;
  bool filled = false;
  if (imageBits) {
    const int format = image->GetFormat();
    ForEachPixelFormat([&](auto f) {
      using F = decltype(f);
      // Leaves this call of the lambda only. If no type matches the format, filled stays false and
      // the buffer is freed below.
      if (F::kCode != format) return;
      FillMask<F>(m_pBits, pitch, width, height, imageBits, image->GetPitch(), size.cx, size.cy);
      filled = true;
    });
  }
  if (!filled) Free();
  return filled;
}

CBitmapFadeMask& GetBitmapFadeMask() {
  return MakeSingleton<CBitmapFadeMask>([]() -> CBitmapFadeMask& {
    static CBitmapFadeMask s_Mask;
    // The comma expression makes the install part of a static's initialisation, so it happens
    // once, after s_Mask exists.
    static const bool s_Installed = (SetMaskAlphaSource(&s_Mask), true);
    (void)s_Installed;
    return s_Mask;
  });
}

CD3DTexture& GetBitmapFadeMaskTexture() {
  return MakeSingleton<CD3DTexture>([]() -> CD3DTexture& {
    // The texture's release at exit reaches these singletons: made first,
    // they are destroyed after it.
    CResetNotifyRegistry::GetInstance();
    CDirect3D8Manager::GetInstance();
    GetCurrentThreadHWnd();
    static CD3DTexture s_Texture;
    return s_Texture;
  });
}

bool LoadBitmapFadeMask(const std::string& path, int width, int height) {
  CBitmapFadeMask& mask = GetBitmapFadeMask();
  if (!mask.LoadFromFile(path, width, height)) {
    mask.Free();
    return false;
  }
  CDirect3D8* d3d = CDirect3D8Manager::Find(GetCurrentThreadHWnd());
  CD3DDevice* device = d3d ? d3d->GetDevice() : nullptr;
  if (!device) return true;
  CD3DDeviceCaps* caps = device->GetDeviceCaps();
  // These are the capabilities ChooseBitmapFadePath asks for before it takes the shader path;
  // elsewhere the byte mask is enough, so the load counts as done.
  if (!caps || caps->GetMaxTextureBlendStages() < 2 || !caps->IsPixelShaderVersion(1, 2)) return true;
  if (!GetBitmapFadeMaskTexture().LoadAlphaFromFile(path, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)) {
    mask.Free();
    return false;
  }
  return true;
}

void SetBitmapFadeSoftness(int value) { GetBitmapFadeMask().SetSoftness(value); }
