// The one-texture drawable images and the cell grid:
//   CSingleTextureImage owns one CD3DTexture member; the member never
//     registers for resets, the image does (Create registers even when the
//     member's creation failed; the loads do not register) and forwards the
//     device's notices so the member saves and rebuilds itself.
//   CTextureImageRef draws a CD3DTexture it does not own (null allowed: the
//     image is then empty and every generic operation answers false); it is
//     never registered, the texture's owner handles device loss.
//   CCellImage cuts a drawable image it does not own into cols x rows equal
//     cells: cell (c, r) of a w x h image spans x from w c / cols to
//     w (c + 1) / cols (floats in the draws, integers in GetCellSize and
//     GetCellPixel), y alike; out-of-range cells clamp to the grid. Counts
//     below 1 (animation files give them) are taken as 1.
// A one-tile image answers every (col, row) with its texture; the tile walks
// visit only (0, 0). Threads: see texture_image.h.
#pragma once

#include <string>

#include "image/texture_image.h"

class IImageFile;

class CSingleTextureImage : public CTextureImage {
 public:
  // The member's image-face register flag is cleared.
  CSingleTextureImage();
  // Unregisters and releases the member.
  ~CSingleTextureImage() override;

  void Release() override;
  bool IsValid() override { return m_Texture.IsValid(); }
  D3DFORMAT GetFormat() override { return D3DFORMAT(m_Texture.GetFormat()); }
  D3DPOOL GetPool() override { return m_Texture.GetPool(); }
  SIZE GetTileCount() override { return SIZE{1, 1}; }
  SIZE GetTileSize(int, int) override { return m_Texture.GetSize(); }
  using CTextureImage::GetSize;
  SIZE GetSize() override { return m_Texture.GetSize(); }
  SIZE GetTileTextureSize(int, int) override { return m_Texture.GetTextureSize(); }
  SIZE GetTextureSize() override { return m_Texture.GetTextureSize(); }
  CD3DTexture* GetTile(int, int) override { return &m_Texture; }
  void SaveAndRelease() override { m_Texture.SaveAndRelease(); }
  void RestoreSaved() override { m_Texture.RestoreSaved(); }

  virtual bool Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget);
  // The member loads with this image's colour key.
  virtual bool CreateFromImageFile(IImageFile* file, D3DFORMAT format, D3DPOOL pool, bool colourKeyed);
  virtual bool LoadFromFile(const std::string& path, D3DFORMAT format, D3DPOOL pool, bool colourKeyed);

  void OnDeviceLost() override { m_Texture.OnDeviceLost(); }
  void OnDeviceReset() override { m_Texture.OnDeviceReset(); }
  void OnDeviceDestroy() override { Release(); }

 private:
  CD3DTexture m_Texture;
};

class CTextureImageRef : public CTextureImage {
 public:
  CTextureImageRef() = default;

  // Nothing: the texture is not owned.
  void Release() override {}
  bool IsValid() override { return m_pTexture && m_pTexture->IsValid(); }
  D3DFORMAT GetFormat() override { return m_pTexture ? D3DFORMAT(m_pTexture->GetFormat()) : D3DFORMAT(0); }
  D3DPOOL GetPool() override { return m_pTexture ? m_pTexture->GetPool() : D3DPOOL(0); }
  SIZE GetTileCount() override { return SIZE{1, 1}; }
  SIZE GetTileSize(int, int) override { return GetSize(); }
  using CTextureImage::GetSize;
  SIZE GetSize() override { return m_pTexture ? m_pTexture->GetSize() : SIZE{0, 0}; }
  SIZE GetTileTextureSize(int, int) override { return GetTextureSize(); }
  SIZE GetTextureSize() override { return m_pTexture ? m_pTexture->GetTextureSize() : SIZE{0, 0}; }
  CD3DTexture* GetTile(int, int) override { return m_pTexture; }
  // The texture's own; nothing without a texture.
  void SaveAndRelease() override {
    if (m_pTexture) m_pTexture->SaveAndRelease();
  }
  void RestoreSaved() override {
    if (m_pTexture) m_pTexture->RestoreSaved();
  }

  void OnDeviceLost() override {}
  void OnDeviceReset() override {}
  void OnDeviceDestroy() override {}

  // Stores the pointer (null allowed); true. The owner keeps it alive.
  bool SetTexture(CD3DTexture* texture) {
    m_pTexture = texture;
    return true;
  }

 private:
  CD3DTexture* m_pTexture = nullptr;
};

class CCellImage {
 public:
  CCellImage() = default;
  virtual ~CCellImage() { Reset(); }

  // Counts below 1 are stored as 1.
  void Set(CTextureImage* image, int cols, int rows);
  void Reset();
  CTextureImage* GetImage() const { return m_pImage; }
  int GetCols() const { return m_Cols; }
  int GetRows() const { return m_Rows; }

  // (w / cols, h / rows) in integers; (0, 0) without image.
  SIZE GetCellSize();
  // The cell at its own size at (x, y); false without image.
  bool DrawCell(int col, int row, float x, float y, D3DCOLOR colour);
  bool DrawCellAdd(int col, int row, float x, float y, D3DCOLOR colour);
  // The cell's rectangles through m x translation(x, y, 0), about the whole
  // image's centre.
  bool DrawCellTransformed(int col, int row, const D3DMATRIX* m, float x, float y, D3DCOLOR colour);
  bool DrawCellTransformedAdd(int col, int row, const D3DMATRIX* m, float x, float y, D3DCOLOR colour);
  bool DrawCellTransformedSub(int col, int row, const D3DMATRIX* m, float x, float y, D3DCOLOR colour);
  // The image pixel at the cell's integer origin + (x, y) (not limited to
  // the cell); 0 without image.
  uint32_t GetCellPixel(int col, int row, int x, int y);

 private:
  // False without image; else the clamped cell's source and destination.
  bool CellRects(int col, int row, float x, float y, CFloatRect* dst, CFloatRect* src);
  bool DrawTransformed(int col, int row, const D3DMATRIX* m, float x, float y, D3DCOLOR colour,
                       bool (CTextureImage::*draw)(const D3DMATRIX*, CFloatRect, CFloatRect, D3DCOLOR));
  void Clamp(int* col, int* row) const;

  CTextureImage* m_pImage = nullptr;
  int m_Cols = 0;
  int m_Rows = 0;
};
