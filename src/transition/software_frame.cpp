/*
 * Provides an image the CPU can fill and the device can then draw, whatever its size. Create picks
 * a single texture if FitsOneTexture allows it and a plain surface otherwise, GetImage hands out
 * the chosen one for writing, and Draw shows it, cutting a surface into tiles first.
 */
#include "transition/software_frame.h"

#include <algorithm>

#include "d3d/d3d_device.h"
#include "d3d/d3d_device_caps.h"
#include "d3d/direct3d8.h"
#include "image/tiled_texture_image.h"

namespace {

DWORD PowerOfTwoAtLeast(int n) {
  DWORD p = 1;
  while (p < DWORD(n)) p <<= 1;
  return p;
}

}  // namespace

bool FitsOneTexture(int width, int height) {
  CD3DDeviceCaps* caps = GetD3DDeviceCaps();
  if (!caps) return false;
  DWORD w = PowerOfTwoAtLeast(width), h = PowerOfTwoAtLeast(height);
  // Square-only devices need the larger side twice: 1000 x 200 rounds to 1024 x 256 and then
  // counts as 1024 x 1024.
  if (caps->IsSquareTextureOnly()) w = h = std::max(w, h);
  return w <= caps->GetMaxTextureWidth() && h <= caps->GetMaxTextureHeight();
}

bool CSoftwareFrame::Create(int width, int height, D3DFORMAT format) {
  // Cleared first so that after a failed Create, GetImage returns null and Draw returns false.
  m_Made = false;
  m_Tiled = !FitsOneTexture(width, height);
  if (m_Tiled) {
    if (!m_Surface.Create(width, height, format)) return false;
  } else {
    // A temporary of one frame: it has nothing to rebuild after a reset.
    m_Texture.SetRegisterFlag(false);
    if (!m_Texture.Create(width, height, format, D3DPOOL_MANAGED, false)) return false;
  }
  m_Made = true;
  return true;
}

CImage* CSoftwareFrame::GetImage() {
  if (!m_Made) return nullptr;
  return m_Tiled ? static_cast<CImage*>(&m_Surface) : static_cast<CImage*>(&m_Texture);
}

bool CSoftwareFrame::Draw(D3DCOLOR colour) {
  if (!m_Made) return false;
  if (!m_Tiled) return m_Texture.DrawImage(0.0f, 0.0f, colour);
  const SIZE size = m_Surface.GetSize();
  // The tiles live for this one call and are filled from the surface anew on each Draw.
  CTiledTextureImage tiles;
  tiles.SetRegisterFlag(false);
  if (!tiles.Create(size.cx, size.cy, D3DFORMAT(m_Surface.GetFormat()), D3DPOOL_MANAGED, false)) return false;
  if (!tiles.UploadFromSurface(&m_Surface, 0, 0, 0, 0, size.cx, size.cy)) return false;
  return tiles.DrawImage(0.0f, 0.0f, colour);
}
