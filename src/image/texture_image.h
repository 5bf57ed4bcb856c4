// CTextureImage: the drawable image, a picture of any size held in a grid
// of CD3DTexture tiles, drawn as textured quads in the four blend groups of
// the texture draws (texture_draw.h), filled, copied into and read back.
// The implementations say how the tiles are held (tiled_texture_image.h,
// single_texture_image.h, the text images); everything here works through
// the tile queries, so a picture larger than the largest texture draws
// exactly like a small one.
//
// The grid: tile (col, row), columns left to right, rows top to bottom. Tile
// (col, row) starts at x = the sum of GetTileSize(c, row).cx for c < col and
// y = the sum of GetTileSize(0, r).cy for r < row; its size is
// GetTileSize(col, row). The last column and row may reach past GetSize (the
// grid's overhang). Walks go row by row from the top, column by column.
//
// Draws (a group word Add / Sub / Replace after the shape, before Clipped):
//   DrawRect(dst, src, c): every tile the source rectangle (image
//     coordinates) touches draws one quad: with I = src clipped to the tile
//     at (x0, y0), sx = (dr - dl) / (sr - sl), sy likewise, the tile draws
//     I - (x0, y0) into left = dl + (I.left - sl) sx, top = dt + (I.top - st) sy,
//     right = left + I.width sx, bottom = top + I.height sy; neighbours
//     meet at the destination of their shared source edge.
//   DrawTransformedRect(M, dst, src, c): the same walk through the tiles'
//     perspective draws, all with the whole image's centre (GetSize / 2).
//   At forms: dst = (x, y) at the source's size; Image forms: src = GetSize.
//   Clipped forms: the unclipped form inside one clip viewport
//     (CClipViewport: intersected with the render target, an empty
//     intersection draws nothing and answers true; the viewport set back).
//   A failed tile draw makes the result false; the walk goes on. Tiles the
//   rectangle does not touch cost no device call.
// Every generic operation on an empty image answers false (GetPixel 0).
//
// Device loss: a creation that succeeds with the register flag set registers
// the IDeviceResource face for the calling thread's window (_RegisterForReset);
// every Release unregisters first. The colour key and the register flag
// survive Release.
//
// Threads: no lock; device calls go through CD3DDevice, which serialises
// them. Created on the window thread or a worker of the same window, drawn
// on the window thread, used by one thread at a time.
#pragma once

#include <vector>

#include "d3d/d3d_resource.h"
#include "d3d/d3d_texture_interface.h"
#include "image/d3d_texture.h"
#include "image/texture_draw.h"

class CImage;
class CD3DSurface;

// One textured quad of a tile, vertices in strip order (top-left, top-right,
// bottom-left, bottom-right).
struct CTileQuad {
  CD3DTexture* tile;
  CTexturedVertex v[4];
};

class CTextureImage : public CD3DObject, public IDeviceResource, public ITextureImage {
 public:
  CTextureImage() = default;
  ~CTextureImage() override = default;
  CTextureImage(const CTextureImage&) = delete;
  CTextureImage& operator=(const CTextureImage&) = delete;

  // Gives back every tile and forgets how the image was made.
  virtual void Release() = 0;
  virtual bool IsValid() = 0;
  // Of the tiles; 0 when empty.
  D3DFORMAT GetFormat() override = 0;
  virtual D3DPOOL GetPool() = 0;
  // (cols, rows).
  virtual SIZE GetTileCount() = 0;
  // The image size of that tile's texture.
  virtual SIZE GetTileSize(int col, int row) = 0;
  // The whole image as asked for at creation.
  virtual SIZE GetSize() = 0;
  // The allocated size of that tile's texture, and of the whole grid.
  virtual SIZE GetTileTextureSize(int col, int row) = 0;
  virtual SIZE GetTextureSize() = 0;
  // Null when there is no such tile.
  virtual CD3DTexture* GetTile(int col, int row) = 0;
  // Remembers how the image was made, then releases (an owner that pauses);
  // RestoreSaved rebuilds it.
  virtual void SaveAndRelease() = 0;
  virtual void RestoreSaved() = 0;

  // FillRect of the whole GetSize with 0, or with the colour.
  virtual bool Clear();
  virtual bool Fill(uint32_t colour);
  // Every tile the rectangle meets fills its part, alpha included; true when
  // the rectangle meets no tile; false when any tile fill fails.
  virtual bool FillRect(uint32_t colour, int left, int top, int right, int bottom);

  // The 48 draws, four groups of twelve.
  // normal
  virtual bool DrawTransformedRectClipped(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, RECT clip,
                                          D3DCOLOR colour);
  virtual bool DrawTransformedRect(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR colour);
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
  // additive
  virtual bool DrawTransformedRectAddClipped(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, RECT clip,
                                             D3DCOLOR colour);
  virtual bool DrawTransformedRectAdd(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR colour);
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
  // subtractive
  virtual bool DrawTransformedRectSubClipped(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, RECT clip,
                                             D3DCOLOR colour);
  virtual bool DrawTransformedRectSub(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR colour);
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
  // replacing
  virtual bool DrawTransformedRectReplaceClipped(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, RECT clip,
                                                 D3DCOLOR colour);
  virtual bool DrawTransformedRectReplace(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR colour);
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

  // Copies (srcX, srcY, width x height) of the source to (dstX, dstY) of this
  // image, one copy per tile of this image the destination meets (for
  // CopyFromTextureImage, per overlap of a source tile and a destination
  // tile). False when empty, for a null source, or when any part fails.
  virtual bool UploadFromSurface(CD3DSurface* src, int dstX, int dstY, int srcX, int srcY, int width, int height);
  // Through the texture's acquired level-0 surface.
  virtual bool UploadFromTexture(CD3DTexture* src, int dstX, int dstY, int srcX, int srcY, int width, int height);
  virtual bool CopyFromTextureImage(CTextureImage* src, int dstX, int dstY, int srcX, int srcY, int width, int height);
  virtual bool UploadFromImage(CImage* src, int dstX, int dstY, int srcX, int srcY, int width, int height);
  // Stored unchanged (A8R8G8B8).
  virtual void SetColorKey(uint32_t key) { m_ColourKey = key; }
  // The key reduced to the precision of GetFormat and widened back (kept
  // bits at the top of each byte, alpha 0): R5G6B5 5/6/5 bits, X1R5G5B5 and
  // A1R5G5B5 5/5/5, A4R4G4B4 and X4R4G4B4 4/4/4, R3G3B2 and A8R3G3B2 3/3/2;
  // any other format (an empty image's 0 too) answers the key as stored.
  virtual uint32_t GetColourKey();
  virtual void SetRegisterFlag(bool flag) { m_RegisterFlag = flag; }
  virtual bool GetRegisterFlag() { return m_RegisterFlag; }

  // The quads DrawTransformedRect(m, dst, src, colour) draws, one per tile
  // the source touches, in its order, appended to out (a caller batching
  // many images into few device calls draws each with its tile's
  // DrawVertices as a triangle list). False when empty or a tile is missing.
  bool AppendTransformedQuads(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR colour,
                              std::vector<CTileQuad>* out);

  // The A8R8G8B8 pixel at (x, y), read from the first tile that holds the
  // point (overhang included); 0 when empty or no tile holds it.
  uint32_t GetPixel(int x, int y);
  // Registers the IDeviceResource face when the register flag is set.
  void _RegisterForReset();
  void _UnregisterForReset();

  // The device layer's view: GetSize as UINTs, and the replacing rectangle
  // draw with rectangles given as x, y, width, height.
  void GetSize(UINT* width, UINT* height) override;
  bool DrawRectReplace(const float source[4], const float destination[4], D3DCOLOR colour) override;

 private:
  bool m_RegisterFlag = true;
  uint32_t m_ColourKey = 0xFF00FF00u;
};

// Reads (srcX, srcY, width x height) of a drawable image back into a CPU
// image at (dstX, dstY), each tile alpha-blended at opacity 255
// (CopyTextureRectToImage); tiles are laid out by their allocated sizes.
// False when either is null, the destination is not valid or the source is
// empty, or when a part fails.
bool BlendTextureImageToImage(CImage* dst, CTextureImage* src, int dstX, int dstY, int srcX, int srcY, int width,
                              int height);
// The same copied into one texture, one CopyFromTexture per tile.
bool CopyTextureImageToTexture(CTexture* dst, CTextureImage* src, int dstX, int dstY, int srcX, int srcY, int width,
                               int height);
