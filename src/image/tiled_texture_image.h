// CTiledTextureImage: the drawable image of every loaded picture and of most
// rendered ones, a grid of power-of-two CD3DTexture tiles made empty at a
// size (Create) or from an image file (CreateFromImageFile, LoadFromFile).
//
// Tile sizes along an axis of extent g with maximum M (the device maximum,
// at most 1024; TileSizes): h = the smallest power of two >= g; one tile of
// h unless h > M or (g >= 128 and h - g >= h / 16); otherwise h = h / 2
// limited to M and raised to 32, tiles of h appended while they end before
// g (h halving whenever the next would pass g), and the remainder r a last
// tile of the smallest power of two >= r, at least 32. A device that takes
// only square textures gets a square grid: side = the smallest power of two
// >= max(width, height), limited to both maxima, as many as reach each extent.
//
// Loading converts the file once into a temporary CD3DSurface of the tiles'
// format (colour-keyed with this image's key when asked), then each tile is
// created, cleared to transparent black and given its part of the picture;
// in the non-square grid a tile the picture does not fill gets the
// picture's last column and row repeated once beside it (filtering at the
// picture's edge reads the edge, not black). One failed tile undoes the
// whole creation; formats A8R8G8B8 and X8R8G8B8 are then tried once in
// A4R4G4B4. Nothing here logs; the textures and surfaces log their own
// Direct3D failures.
//
// Device loss: the tiles do not register; the image does (when its register
// flag is set) and rebuilds from its recipe: its file with the colour key
// still stored, or an empty image of its size, in the format and pool the
// tiles had (the render-target flag is not kept). SaveAndRelease writes the
// same recipe for an owner, and the image stays alone through resets until
// RestoreSaved. A failed rebuild leaves the image empty.
//
// Threads: no lock; see texture_image.h.
#pragma once

#include <string>
#include <vector>

#include "image/texture_image.h"

class IImageFile;

// The recipe of a released tiled image.
struct TiledImageSaveParams {
  bool deviceLost = false;  // written by OnDeviceLost
  bool released = false;    // written by SaveAndRelease
  std::string fileName;     // empty for an image made by Create
  int width = 0, height = 0;
  D3DFORMAT format = D3DFORMAT(0);
  D3DPOOL pool = D3DPOOL(0);
  bool colourKeyed = false;
};

// Tile sizes along one axis (see above); empty for g == 0.
std::vector<int> TileSizes(unsigned g, unsigned maximum);

class CTiledTextureImage : public CTextureImage {
 public:
  CTiledTextureImage() = default;
  // Unregisters and releases every tile.
  ~CTiledTextureImage() override;

  void Release() override;
  bool IsValid() override { return !m_Tiles.empty(); }
  D3DFORMAT GetFormat() override;
  D3DPOOL GetPool() override;
  SIZE GetTileCount() override { return SIZE{m_Cols, m_Rows}; }
  SIZE GetTileSize(int col, int row) override;
  using CTextureImage::GetSize;
  SIZE GetSize() override { return SIZE{m_Width, m_Height}; }
  SIZE GetTileTextureSize(int col, int row) override;
  SIZE GetTextureSize() override { return SIZE{m_TextureWidth, m_TextureHeight}; }
  CD3DTexture* GetTile(int col, int row) override;
  void SaveAndRelease() override;
  void RestoreSaved() override;

  // An empty image of that size; format 103 asks for the back-buffer format
  // and pool 0 for the default pool (CD3DTexture::Create decides both).
  // False for a size <= 0 or without device capabilities.
  virtual bool Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget);
  // False for a null file or without device capabilities.
  virtual bool CreateFromImageFile(IImageFile* file, D3DFORMAT format, D3DPOOL pool, bool colourKeyed);
  // Opens the file for the call; false when it does not open.
  virtual bool LoadFromFile(const std::string& path, D3DFORMAT format, D3DPOOL pool, bool colourKeyed);

  void OnDeviceLost() override;
  void OnDeviceReset() override;
  void OnDeviceDestroy() override { Release(); }

  const std::string& GetFileName() const { return m_FileName; }
  bool IsColourKeyed() const { return m_ColourKeyed; }
  const TiledImageSaveParams& GetSavedParams() const { return m_Saved; }

 private:
  // Column widths and row heights for the calling thread's device; false
  // without capabilities. square: the grid is square-only.
  bool Layout(int width, int height, std::vector<int>* cols, std::vector<int>* rows, bool* square);
  TiledImageSaveParams Snapshot(bool deviceLost, bool released);
  void Rebuild(const TiledImageSaveParams& recipe);
  void Adopt(const std::vector<int>& cols, const std::vector<int>& rows, int width, int height);

  std::vector<CD3DTexture*> m_Tiles;  // row-major: (col, row) at col + row * cols
  int m_Cols = 0, m_Rows = 0;
  int m_Width = 0, m_Height = 0;
  int m_TextureWidth = 0, m_TextureHeight = 0;
  std::string m_FileName;
  bool m_ColourKeyed = false;
  TiledImageSaveParams m_Saved;
};
