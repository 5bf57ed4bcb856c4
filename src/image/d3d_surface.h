// CD3DSurface: one Direct3D 8 surface, held with one reference: an image
// surface it creates at a size and format, or a surface it takes over
// (Attach: a texture's level 0, the back buffer, a render target). Image
// surfaces are the staging buffers of the image layer: decoded bitmaps are
// converted into one and copied into a texture, fills of default-pool
// textures and copies of image regions pass through one, textures are read
// back through one. Its image face is a CImage of kind 5 (no plane, not
// colour-keyed), so the software blits can lock it and write into it; the
// device layer sees it as an ID3DSurface.
//
// Not a device resource: whoever holds a surface releases it. Lock refuses
// a second lock; rows are addressable only between Lock and Unlock. Failures
// answer false; lock failures are logged here with the error name, creation
// and copy failures by CD3DDevice. Every device call goes through the
// calling thread's window's CD3DDevice, under its lock; one thread uses a
// surface at a time.
#pragma once

#include "d3d/d3d_resource.h"
#include "d3d/d3d_texture_interface.h"
#include "image/image.h"

class CTexture;
class IImageFile;

class CD3DSurface : public CD3DObject, public CImage, public ID3DSurface {
 public:
  CD3DSurface() = default;
  ~CD3DSurface() override;

  // Primary face: GetBits is not null.
  virtual bool IsLocked() { return m_LockedRect.pBits != nullptr; }

  // Image face.
  void Release() override;
  bool IsValid() override { return m_pSurface != nullptr; }
  bool IsColourKeyed() override { return false; }
  bool HasAlphaPlane() override { return false; }
  // Of GetDesc: (0, 0) and 0 for an empty surface.
  SIZE GetSize() override;
  int GetFormat() override;
  HBITMAP GetBitmapHandle() override { return nullptr; }
  int GetKind() override { return kImageKindD3DSurface; }
  HDC GetDC() override { return nullptr; }
  void ReleaseDC() override {}
  // False when empty or already locked; a refused LockRect is logged.
  bool Lock() override;
  void Unlock() override;
  BYTE* GetBits() override { return static_cast<BYTE*>(m_LockedRect.pBits); }
  BYTE* GetAlphaBits() override { return nullptr; }
  int GetPitch() override { return m_LockedRect.Pitch; }
  int GetAlphaPitch() override { return 0; }
  // A surface does not rebuild itself.
  bool Restore() override { return false; }

  // ID3DSurface.
  IDirect3DSurface8* GetD3DSurface() override { return m_pSurface; }

  // An image surface; format 103 is the back buffer's. A refused A8R8G8B8
  // or X8R8G8B8 is tried once more in A4R4G4B4. False without a device.
  bool Create(int width, int height, D3DFORMAT format);
  // A depth-stencil surface (the device has none: false).
  bool CreateStencil(int width, int height, D3DFORMAT format);
  // Takes over the caller's reference; null releases and answers false.
  bool Attach(IDirect3DSurface8* surface);
  // Copies (srcX, srcY, width x height) of src to (dstX, dstY) of this one.
  bool CopyRects(CD3DSurface* src, int dstX, int dstY, int srcX, int srcY, int width, int height);
  // The same from a texture's level 0, acquired and given back on every path.
  bool CopyFromTexture(CTexture* src, int dstX, int dstY, int srcX, int srcY, int width, int height);
  // Zeroed when empty or when the call fails (logged).
  D3DSURFACE_DESC GetDesc();

  // Creates the surface at the file's size and converts its rows into it
  // (bottom-up rows turned over; the file's plane, or 0 for the pixels of
  // the colour key when keyed, into alpha). False for a null file or a
  // failed creation; true otherwise, also when no conversion ran.
  bool CreateFromBitmap(IImageFile* file, D3DFORMAT format, bool keyed);
  // The same with the rows' blue channel written into the surface's alpha.
  bool CreateAlphaFromBitmap(IImageFile* file, D3DFORMAT format);

 private:
  IDirect3DSurface8* m_pSurface = nullptr;
  D3DLOCKED_RECT m_LockedRect{};
};
