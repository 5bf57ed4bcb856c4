// CTiledTextureImage: the tile layout, creation, loading, release and the
// rebuild after a device reset or an owner's release.
#include "image/tiled_texture_image.h"

#include <algorithm>

#include "d3d/d3d_device_caps.h"
#include "d3d/direct3d8.h"
#include "image/d3d_surface.h"
#include "image/image_file.h"

namespace {

// Also the floor for the last tile of a split axis, so a remainder of 5 still gets a tile of 32.
constexpr unsigned kSmallestSplitTile = 32;
// Below this extent a picture always takes one tile.
constexpr unsigned kSplitFrom = 128;

// Answers 1 for 0 and 1. The stop at 0x80000000 keeps the shift from wrapping to 0, which would
// loop forever for larger g.
unsigned PowerOfTwoAtLeast(unsigned g) {
  unsigned h = 1;
  while (h < g && h < 0x80000000u) h <<= 1;
  return h;
}

bool IsFallbackFormat(D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; }

}  // namespace

// With maximum 1024, 1000 gives one tile of 1024, as the waste of 24 is below 1024 / 16 = 64. 800
// would waste 224, so it splits: 512, then 256 (m = 768), then the remainder 32.
std::vector<int> TileSizes(unsigned g, unsigned maximum) {
  std::vector<int> sizes;
  if (g == 0) return sizes;
  unsigned h = PowerOfTwoAtLeast(g);
  if (!(h > maximum || (g >= kSplitFrom && h - g >= h / 16))) {
    sizes.push_back(int(h));
    return sizes;
  }
  h /= 2;
  if (h > maximum) h = maximum;
  if (h < kSmallestSplitTile) h = kSmallestSplitTile;
  unsigned m = 0;
  // The strict comparison keeps m below g, so the remainder after the loop is at least 1 and the
  // last tile is never an empty extra. 2048 with maximum 1024 gives one 1024 here and the second
  // as the remainder.
  while (m + h < g) {
    sizes.push_back(int(h));
    m += h;
    if (m + h > g) h /= 2;
  }
  sizes.push_back(int(std::max(PowerOfTwoAtLeast(g - m), kSmallestSplitTile)));
  return sizes;
}

CTiledTextureImage::~CTiledTextureImage() { CTiledTextureImage::Release(); }

D3DFORMAT CTiledTextureImage::GetFormat() {
  return m_Tiles.empty() ? D3DFORMAT(0) : D3DFORMAT(m_Tiles[0]->GetFormat());
}

D3DPOOL CTiledTextureImage::GetPool() { return m_Tiles.empty() ? D3DPOOL(0) : m_Tiles[0]->GetPool(); }

SIZE CTiledTextureImage::GetTileSize(int col, int row) {
  CD3DTexture* tile = GetTile(col, row);
  return tile ? tile->GetSize() : SIZE{0, 0};
}

SIZE CTiledTextureImage::GetTileTextureSize(int col, int row) {
  CD3DTexture* tile = GetTile(col, row);
  return tile ? tile->GetTextureSize() : SIZE{0, 0};
}

// While a creation is still adding tiles, m_Cols and m_Rows are 0 and this answers null; Adopt
// opens the grid once every tile exists.
CD3DTexture* CTiledTextureImage::GetTile(int col, int row) {
  if (m_Tiles.empty() || col < 0 || row < 0 || col >= m_Cols || row >= m_Rows) return nullptr;
  return m_Tiles[size_t(col + row * m_Cols)];
}

// Clears m_Saved too, so a caller that wants to keep a recipe must take the snapshot before this
// call and store it afterwards.
void CTiledTextureImage::Release() {
  _UnregisterForReset();
  for (CD3DTexture* tile : m_Tiles) {
    tile->Release();
    delete tile;
  }
  std::vector<CD3DTexture*>().swap(m_Tiles);
  m_ColourKeyed = false;
  m_FileName.clear();
  m_Saved = TiledImageSaveParams();
  m_Cols = m_Rows = m_Width = m_Height = m_TextureWidth = m_TextureHeight = 0;
}

bool CTiledTextureImage::Layout(int width, int height, std::vector<int>* cols, std::vector<int>* rows, bool* square) {
  CD3DDeviceCaps* caps = GetD3DDeviceCaps();
  if (!caps) return false;
  DWORD maxWidth = 0, maxHeight = 0;
  caps->GetMaxTextureSize(&maxWidth, &maxHeight);
  *square = caps->IsSquareTextureOnly();
  if (!*square) {
    *cols = TileSizes(unsigned(width), maxWidth);
    *rows = TileSizes(unsigned(height), maxHeight);
    return true;
  }
  int side = 1;
  while (side < std::max(width, height)) side <<= 1;
  // For 1500 x 700 with both maxima 1024, side goes from 2048 to 1024, giving two columns and one
  // row.
  side = std::min({side, int(maxWidth), int(maxHeight)});
  // A maximum of 0 would otherwise divide by zero below.
  if (side <= 0) return false;
  cols->assign(size_t((width + side - 1) / side), side);
  rows->assign(size_t((height + side - 1) / side), side);
  return true;
}

void CTiledTextureImage::Adopt(const std::vector<int>& cols, const std::vector<int>& rows, int width, int height) {
  m_Cols = int(cols.size());
  m_Rows = int(rows.size());
  m_Width = width;
  m_Height = height;
  m_TextureWidth = 0;
  for (int w : cols) m_TextureWidth += w;
  m_TextureHeight = 0;
  for (int h : rows) m_TextureHeight += h;
}

// The old picture is released before the arguments are checked, so a refused call also leaves the
// image empty.
bool CTiledTextureImage::Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget) {
  Release();
  std::vector<int> cols, rows;
  bool square = false;
  if (width <= 0 || height <= 0 || !Layout(width, height, &cols, &rows, &square)) return false;
  for (int th : rows)
    for (int tw : cols) {
      CD3DTexture* tile = new CD3DTexture();
      tile->CImage::SetRegisterFlag(false);
      if (!tile->Create(tw, th, format, pool, renderTarget)) {
        delete tile;
        Release();
        // Recurses at most once, since A4R4G4B4 is no fallback format itself. The test looks at
        // the format asked for, not at the one the tile would have received.
        if (IsFallbackFormat(format)) return Create(width, height, D3DFMT_A4R4G4B4, pool, renderTarget);
        return false;
      }
      m_Tiles.push_back(tile);
    }
  Adopt(cols, rows, width, height);
  _RegisterForReset();
  return true;
}

bool CTiledTextureImage::CreateFromImageFile(IImageFile* file, D3DFORMAT format, D3DPOOL pool, bool colourKeyed) {
  Release();
  if (!GetD3DDeviceCaps() || !file) return false;
  const SIZE size = file->GetSize();
  const int width = size.cx, height = size.cy;
  CD3DSurface surface;
  // The image was just released and has no format, so GetColourKey answers the key unreduced.
  surface.SetColorKey(GetColourKey());
  // A failed conversion ends the load here; only a failed tile leads to the A4R4G4B4 retry, which
  // converts the file again.
  if (!surface.CreateFromBitmap(file, format, colourKeyed)) return false;
  std::vector<int> cols, rows;
  bool square = false;
  if (width <= 0 || height <= 0 || !Layout(width, height, &cols, &rows, &square)) return false;
  int y0 = 0;
  for (int th : rows) {
    int x0 = 0;
    for (int tw : cols) {
      // The part of the tile the picture covers: a picture 100 wide in a tile of 128 gives pw =
      // 100.
      const int pw = std::min(tw, width - x0), ph = std::min(th, height - y0);
      CD3DTexture* tile = new CD3DTexture();
      tile->CImage::SetRegisterFlag(false);
      const bool made = tile->Create(tw, th, format, pool, false) && tile->Fill(0) &&
                        tile->UploadFromSurface(&surface, 0, 0, x0, y0, pw, ph);
      if (!made) {
        delete tile;
        Release();
        if (IsFallbackFormat(format)) return CreateFromImageFile(file, D3DFMT_A4R4G4B4, pool, colourKeyed);
        return false;
      }
      // With pw = 100, picture column 99 is repeated at column 100. The results are not checked,
      // so a failed repeat does not fail the load.
      if (!square) {
        // The picture's last column and row once more beside it, so that a
        // filtered edge reads the picture and not the transparent overhang.
        if (pw < tw) tile->UploadFromSurface(&surface, pw, 0, x0 + pw - 1, y0, 1, ph);
        if (ph < th) tile->UploadFromSurface(&surface, 0, ph, x0, y0 + ph - 1, pw, 1);
      }
      m_Tiles.push_back(tile);
      x0 += tw;
    }
    y0 += th;
  }
  Adopt(cols, rows, width, height);
  m_ColourKeyed = colourKeyed;
  m_FileName = file->GetFileName();
  _RegisterForReset();
  return true;
}

bool CTiledTextureImage::LoadFromFile(const std::string& path, D3DFORMAT format, D3DPOOL pool, bool colourKeyed) {
  CImageFile file;
  if (!file.Open(path)) {
    // Matches CreateFromImageFile, which also empties the image when it fails.
    Release();
    return false;
  }
  return CreateFromImageFile(&file, format, pool, colourKeyed);
}

// --- release and rebuild ---

TiledImageSaveParams CTiledTextureImage::Snapshot(bool deviceLost, bool released) {
  TiledImageSaveParams r;
  r.deviceLost = deviceLost;
  r.released = released;
  r.fileName = m_FileName;
  r.width = m_Width;
  r.height = m_Height;
  // Taken from the tiles, so an image that fell back to A4R4G4B4 is rebuilt in it directly.
  r.format = GetFormat();
  r.pool = GetPool();
  r.colourKeyed = m_ColourKeyed;
  return r;
}

void CTiledTextureImage::Rebuild(const TiledImageSaveParams& recipe) {
  // The callers pass m_Saved itself, which Release clears; without the copy the recipe would be
  // lost before use.
  const TiledImageSaveParams r = recipe;
  Release();
  if (!r.fileName.empty())
    LoadFromFile(r.fileName, r.format, r.pool, r.colourKeyed);
  else
    Create(r.width, r.height, r.format, r.pool, false);
}

void CTiledTextureImage::OnDeviceLost() {
  // An image its owner released keeps the recipe it has; a snapshot of the empty image would
  // overwrite it.
  if (!IsValid() && m_Saved.released) return;
  const TiledImageSaveParams r = Snapshot(true, m_Saved.released);
  Release();
  m_Saved = r;
}

void CTiledTextureImage::OnDeviceReset() {
  if (m_Saved.deviceLost && !m_Saved.released) Rebuild(m_Saved);
}

void CTiledTextureImage::SaveAndRelease() {
  // A second call finds the image empty and leaves the first recipe in place.
  if (!IsValid()) return;
  const TiledImageSaveParams r = Snapshot(m_Saved.deviceLost, true);
  Release();
  m_Saved = r;
}

void CTiledTextureImage::RestoreSaved() {
  // Rebuild clears the released flag through Release, so a repeated call does nothing, even after
  // a failed rebuild.
  if (m_Saved.released) Rebuild(m_Saved);
}
