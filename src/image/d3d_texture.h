// CTexture, the image face of a Direct3D texture, and CD3DTexture, one
// Direct3D 8 texture with a single level.
//
// CD3DTexture is a Direct3D object (created, loaded from an image file),
// a device resource (it gives its video memory back when the device is lost
// and rebuilds itself after the reset: a texture loaded from a file loads
// that file again, any other is created again empty at the same size,
// format, pool and render-target flag), an image (CTexture, kind 6: the
// software blits lock level 0 and write into it) and the device layer's
// ID3DTexture (bound to stages, lent as a render target, made by the device's
// texture pool through the factory InstallD3DTextureFactory installs).
//
// Sizes: every texture is allocated at powers of two (square when the device
// demands it, at most the device maximum, itself at most 1024, or the
// device's own maximum for CreateUpToDeviceMaximum). GetSize is
// the size asked for, GetTextureSize the allocated one; texture coordinates
// are computed against the allocated size. The device's texture-byte count
// holds texture width x height x 4 while a texture exists.
//
// Fall-backs of Create: a format the device refuses is made in A4R4G4B4 when
// it was A8R8G8B8, X8R8G8B8, R5G6B5 or X1R5G5B5 (others fail, logged); a
// failed creation in the default pool is tried once in the managed pool; a
// size over the maximum fails (logged).
//
// Staging: bitmaps, fills of default-pool textures (which cannot be locked)
// and copies of image regions are written into a temporary CD3DSurface in
// the texture's format and copied into level 0 with the device's CopyRects.
//
// Threads: no lock of its own; every device call goes through the calling
// thread's window's CD3DDevice (none: creation and loading fail). One thread
// uses a texture at a time. Failures answer false (or nothing) and leave a
// texture empty when they happened during a creation or a load.
#pragma once

#include <string>

#include "d3d/d3d_resource.h"
#include "d3d/d3d_texture_interface.h"
#include "image/d3d_surface.h"
#include "image/image.h"
#include "image/texture_draw.h"

class IImageFile;

class CTexture : public CImage {
 public:
  bool IsColourKeyed() override { return false; }
  bool HasAlphaPlane() override { return false; }
  HBITMAP GetBitmapHandle() override { return nullptr; }
  HDC GetDC() override { return nullptr; }
  void ReleaseDC() override {}
  BYTE* GetAlphaBits() override { return nullptr; }
  int GetAlphaPitch() override { return 0; }

  // The allocated (power-of-two) size.
  virtual SIZE GetTextureSize() = 0;
  virtual D3DPOOL GetPool() = 0;
  virtual bool IsRenderTarget() = 0;
  // No reference added; null when empty.
  virtual IDirect3DTexture8* GetD3DTexture() = 0;
  // Locked and the locked bits are not null.
  virtual bool IsLocked() = 0;
  // Holds level 0 in the surface member; false when empty, already held or
  // when the level cannot be had.
  virtual bool AcquireSurface() = 0;
  // False when empty or nothing is held.
  virtual bool ReleaseSurface() = 0;
  virtual bool IsSurfaceAcquired() = 0;
  // The surface member (also when nothing is held).
  virtual CD3DSurface* GetAcquiredSurface() = 0;
  virtual void OnDeviceLost() = 0;
  virtual void OnDeviceReset() = 0;
  virtual void OnDeviceDestroy() = 0;
  // Writes the recipe for the owning image and releases; the device's
  // notices then leave the texture alone until RestoreSaved.
  virtual void SaveAndRelease() = 0;
  virtual void RestoreSaved() = 0;
  // Copies (srcX, srcY, width x height) of a surface to (dstX, dstY) of level 0.
  virtual bool UploadFromSurface(CD3DSurface* src, int dstX, int dstY, int srcX, int srcY, int width, int height) = 0;
  // The same from another texture's level 0.
  virtual bool CopyFromTexture(CTexture* src, int dstX, int dstY, int srcX, int srcY, int width, int height) = 0;
};

// A released texture's recipe.
struct TextureSaveParams {
  bool deviceLost = false;  // written by OnDeviceLost
  bool owner = false;       // written by SaveAndRelease
  int width = 0, height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;  // 103 when made in the default format
  D3DPOOL pool = D3DPOOL_DEFAULT;
  bool renderTarget = false;
  bool colourKeyed = false;
  std::string fileName;  // empty for a created texture
  bool alphaMask = false;
  bool deviceMaximum = false;  // made by CreateUpToDeviceMaximum
};

class CD3DTexture : public CD3DObject, public IDeviceResource, public CTexture, public ID3DTexture {
 public:
  CD3DTexture() = default;
  ~CD3DTexture() override;

  // --- primary face ---
  // False without a device or for a width or height <= 0 (not logged).
  virtual bool Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget);
  // As Create (not a render target), limited by the device's own maximum
  // texture size instead of 1024: for a picture drawn as one texture that may
  // be larger, a movie frame. Rebuilt the same way after a reset.
  bool CreateUpToDeviceMaximum(int width, int height, D3DFORMAT format, D3DPOOL pool);
  // The file's rows converted into a texture of the file's size (its plane,
  // or alpha 0 for the colour key's pixels when colourKeyed, into alpha).
  virtual bool LoadFromBitmap(IImageFile* file, D3DFORMAT format, D3DPOOL pool, bool colourKeyed);
  virtual bool LoadFromFile(const std::string& path, D3DFORMAT format, D3DPOOL pool, bool colourKeyed);
  // The file's blue channel as the texture's alpha.
  virtual bool LoadAlphaFromBitmap(IImageFile* file, D3DFORMAT format, D3DPOOL pool);
  virtual bool LoadAlphaFromFile(const std::string& path, D3DFORMAT format, D3DPOOL pool);
  // Copies (srcX, srcY, width x height) of an image to (dstX, dstY), converted.
  virtual bool CopyFromImage(CImage* src, int dstX, int dstY, int srcX, int srcY, int width, int height);

  // The 60 quad draws (texture_draw.cpp): four blend groups of fifteen forms,
  // each form ending through its group's virtual forms in the group's
  // DrawVertices. Blending: normal SRCALPHA / INVSRCALPHA; additive SRCCOLOR /
  // ONE; subtractive the additive draw between two inversions of the back
  // buffer's rectangle (destination - source x source colour, not below 0);
  // replacing SRCALPHA / ZERO. Source = texel x diffuse colour.
  //   DrawRect: src (texels) into dst; u, v = src / GetTextureSize.
  //   DrawAt: dst = (x, y) at src's size. DrawImage: src = the whole GetSize.
  //   DrawTransformedRectAbout: each corner P through the matrix, with
  //     f = 7 x max(cx, cy), C = (cx, cy, 0) through the matrix,
  //     s = f / (f + P'.z): x = C.x + (P'.x - C.x) x s - 0.5 (y alike),
  //     z = 1 / s, rhw = s. f <= 0 draws without perspective (s = 1); a
  //     corner with f + P'.z <= 0 skips the quad (true, nothing drawn).
  //     The forms without a centre use (width / 2, height / 2) of GetSize.
  //   Clipped forms: the clip, intersected with the render target, is the
  //     viewport for the inner form; the previous viewport is set back. An
  //     empty intersection draws nothing and answers true.
  // False on an empty texture, with no device state touched; otherwise true
  // whatever the device did (its failures are logged by CD3DDevice). After a
  // draw: alpha blending on, the group's blend (ONE / ZERO after a
  // subtractive one), clamp addressing, MODULATE on stage 0, cull CCW, no
  // vertex shader and no texture on stage 0.
  // normal
  virtual bool DrawTransformedRectAbout(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR colour, float cx,
                                        float cy);
  virtual bool DrawTransformedRectClipped(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, RECT clip,
                                          D3DCOLOR colour);
  virtual bool DrawTransformedRect(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawTransformedAtAbout(const D3DMATRIX* m, float x, float y, CFloatRect src, D3DCOLOR colour, float cx,
                                      float cy);
  virtual bool DrawTransformedAtClipped(const D3DMATRIX* m, float x, float y, CFloatRect src, RECT clip,
                                        D3DCOLOR colour);
  virtual bool DrawTransformedImageClipped(const D3DMATRIX* m, float x, float y, RECT clip, D3DCOLOR colour);
  virtual bool DrawTransformedAt(const D3DMATRIX* m, float x, float y, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawTransformedImage(const D3DMATRIX* m, float x, float y, D3DCOLOR colour);
  virtual bool DrawRectClipped(CFloatRect dst, CFloatRect src, RECT clip, D3DCOLOR colour);
  virtual bool DrawRect(CFloatRect dst, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawAtClipped(float x, float y, CFloatRect src, RECT clip, D3DCOLOR colour);
  virtual bool DrawImageClipped(float x, float y, RECT clip, D3DCOLOR colour);
  virtual bool DrawAt(float x, float y, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawImage(float x, float y, D3DCOLOR colour);
  virtual bool DrawVertices(const void* vertices, unsigned stride, unsigned vertexShader, D3DPRIMITIVETYPE type,
                            unsigned primitiveCount);
  // additive
  virtual bool DrawTransformedRectAddAbout(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR colour,
                                           float cx, float cy);
  virtual bool DrawTransformedRectAddClipped(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, RECT clip,
                                             D3DCOLOR colour);
  virtual bool DrawTransformedRectAdd(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawTransformedAtAddAbout(const D3DMATRIX* m, float x, float y, CFloatRect src, D3DCOLOR colour,
                                         float cx, float cy);
  virtual bool DrawTransformedAtAddClipped(const D3DMATRIX* m, float x, float y, CFloatRect src, RECT clip,
                                           D3DCOLOR colour);
  virtual bool DrawTransformedImageAddClipped(const D3DMATRIX* m, float x, float y, RECT clip, D3DCOLOR colour);
  virtual bool DrawTransformedAtAdd(const D3DMATRIX* m, float x, float y, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawTransformedImageAdd(const D3DMATRIX* m, float x, float y, D3DCOLOR colour);
  virtual bool DrawRectAddClipped(CFloatRect dst, CFloatRect src, RECT clip, D3DCOLOR colour);
  virtual bool DrawRectAdd(CFloatRect dst, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawAtAddClipped(float x, float y, CFloatRect src, RECT clip, D3DCOLOR colour);
  virtual bool DrawImageAddClipped(float x, float y, RECT clip, D3DCOLOR colour);
  virtual bool DrawAtAdd(float x, float y, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawImageAdd(float x, float y, D3DCOLOR colour);
  virtual bool DrawVerticesAdd(const void* vertices, unsigned stride, unsigned vertexShader, D3DPRIMITIVETYPE type,
                               unsigned primitiveCount);
  // subtractive
  virtual bool DrawTransformedRectSubAbout(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR colour,
                                           float cx, float cy);
  virtual bool DrawTransformedRectSubClipped(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, RECT clip,
                                             D3DCOLOR colour);
  virtual bool DrawTransformedRectSub(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawTransformedAtSubAbout(const D3DMATRIX* m, float x, float y, CFloatRect src, D3DCOLOR colour,
                                         float cx, float cy);
  virtual bool DrawTransformedAtSubClipped(const D3DMATRIX* m, float x, float y, CFloatRect src, RECT clip,
                                           D3DCOLOR colour);
  virtual bool DrawTransformedImageSubClipped(const D3DMATRIX* m, float x, float y, RECT clip, D3DCOLOR colour);
  virtual bool DrawTransformedAtSub(const D3DMATRIX* m, float x, float y, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawTransformedImageSub(const D3DMATRIX* m, float x, float y, D3DCOLOR colour);
  virtual bool DrawRectSubClipped(CFloatRect dst, CFloatRect src, RECT clip, D3DCOLOR colour);
  virtual bool DrawRectSub(CFloatRect dst, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawAtSubClipped(float x, float y, CFloatRect src, RECT clip, D3DCOLOR colour);
  virtual bool DrawImageSubClipped(float x, float y, RECT clip, D3DCOLOR colour);
  virtual bool DrawAtSub(float x, float y, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawImageSub(float x, float y, D3DCOLOR colour);
  virtual bool DrawVerticesSub(const void* vertices, unsigned stride, unsigned vertexShader, D3DPRIMITIVETYPE type,
                               unsigned primitiveCount);
  // replacing
  virtual bool DrawTransformedRectReplaceAbout(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR colour,
                                               float cx, float cy);
  virtual bool DrawTransformedRectReplaceClipped(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, RECT clip,
                                                 D3DCOLOR colour);
  virtual bool DrawTransformedRectReplace(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawTransformedAtReplaceAbout(const D3DMATRIX* m, float x, float y, CFloatRect src, D3DCOLOR colour,
                                             float cx, float cy);
  virtual bool DrawTransformedAtReplaceClipped(const D3DMATRIX* m, float x, float y, CFloatRect src, RECT clip,
                                               D3DCOLOR colour);
  virtual bool DrawTransformedImageReplaceClipped(const D3DMATRIX* m, float x, float y, RECT clip, D3DCOLOR colour);
  virtual bool DrawTransformedAtReplace(const D3DMATRIX* m, float x, float y, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawTransformedImageReplace(const D3DMATRIX* m, float x, float y, D3DCOLOR colour);
  virtual bool DrawRectReplaceClipped(CFloatRect dst, CFloatRect src, RECT clip, D3DCOLOR colour);
  virtual bool DrawRectReplace(CFloatRect dst, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawAtReplaceClipped(float x, float y, CFloatRect src, RECT clip, D3DCOLOR colour);
  virtual bool DrawImageReplaceClipped(float x, float y, RECT clip, D3DCOLOR colour);
  virtual bool DrawAtReplace(float x, float y, CFloatRect src, D3DCOLOR colour);
  virtual bool DrawImageReplace(float x, float y, D3DCOLOR colour);
  virtual bool DrawVerticesReplace(const void* vertices, unsigned stride, unsigned vertexShader, D3DPRIMITIVETYPE type,
                                   unsigned primitiveCount);

  // Level 0 with a reference the caller owns; null when empty or on failure (logged).
  IDirect3DSurface8* GetSurface();
  // Of level 0; zeroed when empty or on failure (logged).
  D3DSURFACE_DESC GetDesc();
  const std::string& GetFileName() const { return m_FileName; }
  bool IsAlphaMask() const { return m_AlphaMask; }
  bool IsDefaultFormat() const { return m_DefaultFormat; }
  const TextureSaveParams& GetSavedParams() const { return m_Saved; }

  // --- image face ---
  // Unregisters, unlocks, gives the surface back, unbinds from stages 0-7,
  // uncounts and releases. Owner, register flag and colour key stay.
  void Release() override;
  bool IsValid() override { return m_pTexture != nullptr; }
  SIZE GetSize() override { return SIZE{m_Width, m_Height}; }
  int GetFormat() override { return int(m_Format); }
  int GetKind() override { return kImageKindD3DTexture; }
  // Level 0; false when empty or locked already; a refused LockRect is
  // logged with its decimal code.
  bool Lock() override;
  void Unlock() override;
  BYTE* GetBits() override { return IsLocked() ? static_cast<BYTE*>(m_LockedRect.pBits) : nullptr; }
  int GetPitch() override { return IsLocked() ? m_LockedRect.Pitch : 0; }
  // OnDeviceReset, then true.
  bool Restore() override;
  // Pool 0: FillRect over the allocated size; else the software clear.
  bool Clear() override;
  // FillRect over the allocated size.
  bool Fill(uint32_t colour) override;
  // Pool 0 through a temporary surface of the rectangle's size; other pools in place.
  bool FillRect(uint32_t colour, RECT rect) override;

  // --- CTexture ---
  SIZE GetTextureSize() override { return SIZE{LONG(m_TextureWidth), LONG(m_TextureHeight)}; }
  D3DPOOL GetPool() override { return m_Pool; }
  bool IsRenderTarget() override { return m_RenderTarget; }
  IDirect3DTexture8* GetD3DTexture() override { return m_pTexture; }
  bool IsLocked() override { return m_Locked && m_LockedRect.pBits != nullptr; }
  bool AcquireSurface() override;
  bool ReleaseSurface() override;
  bool IsSurfaceAcquired() override { return m_SurfaceAcquired; }
  CD3DSurface* GetAcquiredSurface() override { return &m_Surface; }
  void OnDeviceLost() override;
  void OnDeviceReset() override;
  void OnDeviceDestroy() override { Release(); }
  void SaveAndRelease() override;
  void RestoreSaved() override;
  bool UploadFromSurface(CD3DSurface* src, int dstX, int dstY, int srcX, int srcY, int width, int height) override;
  bool CopyFromTexture(CTexture* src, int dstX, int dstY, int srcX, int srcY, int width, int height) override;

  // --- ID3DTexture (the device layer's view) ---
  void SetRestoreOnReset(bool restore) override { SetRegisterFlag(restore); }
  bool Create(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, bool renderTarget) override;
  void GetSize(UINT* width, UINT* height) override;
  void GetTextureSize(UINT* width, UINT* height) override;
  ID3DSurface* GetHeldSurface() override { return &m_Surface; }

 private:
  TextureSaveParams Snapshot(bool deviceLost, bool owner);
  void Rebuild(const TextureSaveParams& recipe);

  IDirect3DTexture8* m_pTexture = nullptr;
  std::string m_FileName;
  bool m_AlphaMask = false;
  int m_Width = 0, m_Height = 0;
  UINT m_TextureWidth = 0, m_TextureHeight = 0;
  D3DFORMAT m_Format = D3DFMT_UNKNOWN;
  D3DPOOL m_Pool = D3DPOOL_DEFAULT;
  bool m_RenderTarget = false;
  bool m_Locked = false;
  D3DLOCKED_RECT m_LockedRect{};
  bool m_ColourKeyed = false;
  bool m_SurfaceAcquired = false;
  CD3DSurface m_Surface;
  bool m_DefaultFormat = false;
  bool m_DeviceMaximum = false;       // this texture was made up to the device's own maximum
  bool m_CreatingUpToDevice = false;  // set while CreateUpToDeviceMaximum runs
  TextureSaveParams m_Saved;
};

// Reads (srcX, srcY, width x height) of a texture back into an image,
// alpha-blended at (dstX, dstY) with opacity 255.
bool CopyTextureRectToImage(CImage* dst, CD3DTexture* src, int dstX, int dstY, int srcX, int srcY, int width,
                            int height);

// Has the device's texture pool make CD3DTexture objects.
void InstallD3DTextureFactory();
