// What the device layer needs of the image layer's texture, surface and
// drawable-image classes. The image layer's CD3DSurface, CD3DTexture and
// CTextureImage implement these; the device binds, lends and draws them
// through these interfaces only, and the texture pool makes its textures
// through the factory the image layer installs (SetD3DTextureFactory).
#pragma once

#include "platform/d3d8/d3d8.h"

// One IDirect3DSurface8 held with one reference.
class ID3DSurface {
 public:
  // The held surface, null while none is held.
  virtual IDirect3DSurface8* GetD3DSurface() = 0;
  virtual ~ID3DSurface() = default;
};

// A Direct3D texture that rebuilds itself after a reset when its
// restore-on-reset flag is set.
class ID3DTexture {
 public:
  // The texture, null while there is none.
  virtual IDirect3DTexture8* GetD3DTexture() = 0;
  virtual void SetRestoreOnReset(bool restore) = 0;
  // A one-level texture, sizes rounded up to powers of two; format 103 is the
  // back-buffer format. On success it counts its bytes with the device caps
  // and registers for resets when its flag is set. False (logged) on failure.
  virtual bool Create(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, bool renderTarget) = 0;
  // The size asked of Create, and the allocated (power-of-two) size.
  virtual void GetSize(UINT* width, UINT* height) = 0;
  virtual void GetTextureSize(UINT* width, UINT* height) = 0;
  // Gives everything up (unregisters, unbinds from stages 0-7, uncounts).
  virtual void Release() = 0;
  // Lends the level-0 surface through GetHeldSurface: false without a
  // texture, with a surface already held or when none is obtained.
  virtual bool AcquireSurface() = 0;
  // Never null; its surface is null while nothing is held.
  virtual ID3DSurface* GetHeldSurface() = 0;
  // False without a texture or without a held surface.
  virtual bool ReleaseSurface() = 0;
  virtual ~ID3DTexture() = default;
};

// A drawable image made of texture tiles.
class ITextureImage {
 public:
  // The format of the first tile; 0 when the image has no tiles.
  virtual D3DFORMAT GetFormat() = 0;
  // The requested width and height of the whole image.
  virtual void GetSize(UINT* width, UINT* height) = 0;
  // Draws tile by tile with SRCALPHA / ZERO, so the destination is replaced.
  // Rectangles are x, y, width, height.
  virtual bool DrawRectReplace(const float source[4], const float destination[4], D3DCOLOR colour) = 0;
  virtual ~ITextureImage() = default;
};

// Makes a new texture without a Direct3D texture (restore-on-reset set, the
// default format 103); the pool owns what it gets and deletes it.
typedef ID3DTexture* (*D3DTextureFactory)();
// Null uninstalls; without a factory the pool makes no textures.
void SetD3DTextureFactory(D3DTextureFactory factory);
D3DTextureFactory GetD3DTextureFactory();
