// The generic operations of CTextureImage over its tile queries: the tile
// walks of the draws, fills, copies and reads, and the colour key.
#include "image/texture_image.h"

#include <algorithm>

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "d3d/reset_notify_registry.h"
#include "image/d3d_surface.h"

namespace {

// The tile draws each group of the image draws through.
struct TileDraws {
  // Takes the destination first, then the source in the tile's own coordinates, then the colour;
  // RectIn calls it once per touched tile.
  bool (CD3DTexture::*rect)(CFloatRect, CFloatRect, D3DCOLOR);
  // The two trailing floats are the centre that TransformedRectIn works out for the whole image
  // and hands unchanged to each tile.
  bool (CD3DTexture::*rectAbout)(const D3DMATRIX*, CFloatRect, CFloatRect, D3DCOLOR, float, float);
};
// Indexed by Group, so the rows must stay in the order of that enum; a swapped row would draw one
// group with another group's tile functions.
const TileDraws kTileDraws[4] = {
    {&CD3DTexture::DrawRect, &CD3DTexture::DrawTransformedRectAbout},
    {&CD3DTexture::DrawRectAdd, &CD3DTexture::DrawTransformedRectAddAbout},
    {&CD3DTexture::DrawRectSub, &CD3DTexture::DrawTransformedRectSubAbout},
    {&CD3DTexture::DrawRectReplace, &CD3DTexture::DrawTransformedRectReplaceAbout},
};

// The forms one image form of a group calls, through the virtual table.
struct ImageForms {
  // DrawRectReplace also has an overload taking float arrays; the parameter types of this field
  // pick the CFloatRect one when its address is taken.
  bool (CTextureImage::*rect)(CFloatRect, CFloatRect, D3DCOLOR);
  bool (CTextureImage::*at)(float, float, CFloatRect, D3DCOLOR);
  bool (CTextureImage::*image)(float, float, D3DCOLOR);
  bool (CTextureImage::*transformedRect)(const D3DMATRIX*, CFloatRect, CFloatRect, D3DCOLOR);
  bool (CTextureImage::*transformedAt)(const D3DMATRIX*, float, float, CFloatRect, D3DCOLOR);
  bool (CTextureImage::*transformedImage)(const D3DMATRIX*, float, float, D3DCOLOR);
};
// W is pasted onto each name, and an empty W gives the names without a suffix. The initialisers
// are positional, so their order must follow the fields of ImageForms.
#define IMAGE_FORMS(W)                                                                    \
  ImageForms {                                                                            \
    &CTextureImage::DrawRect##W, &CTextureImage::DrawAt##W, &CTextureImage::DrawImage##W, \
        &CTextureImage::DrawTransformedRect##W, &CTextureImage::DrawTransformedAt##W,     \
        &CTextureImage::DrawTransformedImage##W                                           \
  }
const ImageForms kForms[4] = {IMAGE_FORMS(), IMAGE_FORMS(Add), IMAGE_FORMS(Sub), IMAGE_FORMS(Replace)};
#undef IMAGE_FORMS

// The values index both kTileDraws and kForms, and neither lookup checks its range. A new group
// needs a row in each table and its own TEXTURE_IMAGE_DRAW_GROUP line.
enum Group { kNormal, kAdd, kSub, kReplace };

// Visits every tile with its rectangle in image coordinates; the row offset
// advances by the row's first tile, the column offset by each tile. With
// allocated set, tiles are laid out by their allocated sizes.
template <typename F>
void WalkTiles(CTextureImage& image, bool allocated, F visit) {
  const SIZE count = image.GetTileCount();
  LONG y0 = 0;
  for (int row = 0; row < count.cy; ++row) {
    LONG x0 = 0, rowHeight = 0;
    for (int col = 0; col < count.cx; ++col) {
      // The two sizes give different offsets: if the first tile uses 200 columns of an allocated
      // 256, the second tile starts at x 200 with allocated clear and at 256 with it set.
      const SIZE s = allocated ? image.GetTileTextureSize(col, row) : image.GetTileSize(col, row);
      // The first tile alone sets the row's height, so the tiles of a row are expected to share
      // it; a taller one further right would overlap the next row.
      if (col == 0) rowHeight = s.cy;
      // visit has no way to stop the walk: the visitors note a failure or a hit in a captured
      // variable and the remaining tiles are still visited.
      visit(col, row, RECT{x0, y0, x0 + s.cx, y0 + s.cy});
      x0 += s.cx;
    }
    y0 += rowHeight;
  }
}

// Writes out even when the result is empty, so callers must test the return value before using it.
// {0,0,256,256} with {200,10,300,20} gives {200,10,256,20} and true.
bool Intersect(RECT* out, const RECT& a, const RECT& b) {
  *out =
      RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Strict comparisons make rectangles that only share an edge count as empty, which fits right
  // and bottom being exclusive.
  return out->left < out->right && out->top < out->bottom;
}

// Walks the tiles for a rectangle draw of the source rectangle into the
// destination: calls draw(tile, tileDst, tileSrc) per tile touched.
template <typename F>
bool WalkRectDraw(CTextureImage& image, CFloatRect dst, CFloatRect src, F draw) {
  if (!image.IsValid()) return false;
  bool result = true;
  // A source of zero width divides by zero here, but the factor is then never used: l cannot be
  // below rr for any tile, so nothing is drawn and the result stays true. A destination with right
  // below left gives a negative factor, which mirrors the order of the tiles too.
  const float sx = (dst.right - dst.left) / (src.right - src.left);
  const float sy = (dst.bottom - dst.top) / (src.bottom - src.top);
  WalkTiles(image, false, [&](int col, int row, const RECT& r) {
    const float x0 = float(r.left), y0 = float(r.top), tw = float(r.right - r.left), th = float(r.bottom - r.top);
    const float l = std::max(x0, src.left), t = std::max(y0, src.top);
    const float rr = std::min(src.right, x0 + tw), b = std::min(src.bottom, y0 + th);
    // A tile that misses the source rectangle is skipped without counting as a failure, so a
    // source wholly outside the image returns true with nothing drawn.
    if (!(l < rr && t < b)) return;
    CFloatRect tileDst;
    // Measured from the source's own left edge, so a source reaching outside the image leaves that
    // part of the destination undrawn instead of stretching the rest. Source 0..300 onto 100..700
    // has sx 2; a tile at 256..300 lands on 100 + 256 * 2 = 612 up to 612 + 44 * 2 = 700.
    tileDst.left = dst.left + (l - src.left) * sx;
    tileDst.top = dst.top + (t - src.top) * sy;
    tileDst.right = tileDst.left + (rr - l) * sx;
    tileDst.bottom = tileDst.top + (b - t) * sy;
    // Back to the tile's own coordinates, since the tile draw knows nothing of its place in the
    // image.
    const CFloatRect tileSrc{l - x0, t - y0, rr - x0, b - y0};
    CD3DTexture* tile = image.GetTile(col, row);
    // A missing tile or a failed draw is remembered but does not end the walk, so false can mean
    // that part of the image was drawn.
    if (!tile || !draw(tile, tileDst, tileSrc)) result = false;
  });
  return result;
}

bool RectIn(CTextureImage& image, int g, CFloatRect dst, CFloatRect src, D3DCOLOR c) {
  return WalkRectDraw(image, dst, src, [&](CD3DTexture* tile, CFloatRect d, CFloatRect s) {
    return (tile->*kTileDraws[g].rect)(d, s, c);
  });
}

// All tiles get the same centre, half the size of the whole image rather than of the source or
// destination, so that they transform as one piece; a centre per tile would turn each about its
// own middle. Converting to float before halving keeps the half: a width of 301 gives 150.5.
bool TransformedRectIn(CTextureImage& image, int g, const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR c) {
  const SIZE size = image.GetSize();
  const float cx = float(size.cx) / 2, cy = float(size.cy) / 2;
  return WalkRectDraw(image, dst, src, [&](CD3DTexture* tile, CFloatRect d, CFloatRect s) {
    return (tile->*kTileDraws[g].rectAbout)(m, d, s, c, cx, cy);
  });
}

CFloatRect WholeImage(CTextureImage& image) {
  const SIZE s = image.GetSize();
  return {0, 0, float(s.cx), float(s.cy)};
}

// Gives the destination the source's width and height, so WalkRectDraw works out a scale of 1
// apart from rounding.
CFloatRect AtSourceSize(float x, float y, const CFloatRect& src) {
  return {x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
}

// Runs inner with the clip as the viewport. The named local has to outlive the call: its
// destructor sets the old viewport back only after inner has returned its result, whereas an
// unnamed temporary would do so before anything was drawn.
bool Clipped(CTextureImage& image, RECT clip, auto inner) {
  if (!image.IsValid()) return false;
  CClipViewport viewport(clip);
  // A clip that leaves nothing visible is a success with nothing to do, unlike the invalid image
  // above.
  if (viewport.IsEmpty()) return true;
  return inner();
}

}  // namespace

// Takes the same tile walk and centre as DrawTransformedRect but collects the vertices instead of
// drawing. Quads are added in row order behind what out already holds, and out must not be null.
bool CTextureImage::AppendTransformedQuads(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR c,
                                           std::vector<CTileQuad>* out) {
  const SIZE size = GetSize();
  const float cx = float(size.cx) / 2, cy = float(size.cy) / 2;
  return WalkRectDraw(*this, dst, src, [&](CD3DTexture* tile, CFloatRect d, CFloatRect s) {
    // An invalid tile makes the whole call return false, though later tiles are still appended.
    if (!tile->IsValid()) return false;
    CTileQuad q;
    q.tile = tile;
    // A quad with a corner that has no projection is left out and still counts as success, so out
    // may grow by fewer quads than tiles touched.
    if (BuildTransformedQuad(*tile, m, d, s, c, cx, cy, q.v)) out->push_back(q);
    return true;
  });
}

// Defines the twelve draws of one group. The Image form calls the At form with the whole image as
// source, the At form calls the Rect form at source size, and the Rect form walks the tiles. A
// Clipped form sets the viewport and calls its unclipped partner. These calls go through kForms,
// so an override of a virtual Rect form also serves the At and Image forms.
#define TEXTURE_IMAGE_DRAW_GROUP(G, W)                                                                                \
  bool CTextureImage::DrawTransformedRect##W##Clipped(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, RECT clip,  \
                                                      D3DCOLOR c) {                                                   \
    return Clipped(*this, clip, [&] { return (this->*kForms[G].transformedRect)(m, dst, src, c); });                  \
  }                                                                                                                   \
  bool CTextureImage::DrawTransformedRect##W(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR c) {        \
    return TransformedRectIn(*this, G, m, dst, src, c);                                                               \
  }                                                                                                                   \
  bool CTextureImage::DrawTransformedAt##W##Clipped(const D3DMATRIX* m, float x, float y, CFloatRect src, RECT clip,  \
                                                    D3DCOLOR c) {                                                     \
    return Clipped(*this, clip, [&] { return (this->*kForms[G].transformedAt)(m, x, y, src, c); });                   \
  }                                                                                                                   \
  bool CTextureImage::DrawTransformedImage##W##Clipped(const D3DMATRIX* m, float x, float y, RECT clip, D3DCOLOR c) { \
    return Clipped(*this, clip, [&] { return (this->*kForms[G].transformedImage)(m, x, y, c); });                     \
  }                                                                                                                   \
  bool CTextureImage::DrawTransformedAt##W(const D3DMATRIX* m, float x, float y, CFloatRect src, D3DCOLOR c) {        \
    if (!IsValid()) return false;                                                                                     \
    return (this->*kForms[G].transformedRect)(m, AtSourceSize(x, y, src), src, c);                                    \
  }                                                                                                                   \
  bool CTextureImage::DrawTransformedImage##W(const D3DMATRIX* m, float x, float y, D3DCOLOR c) {                     \
    return (this->*kForms[G].transformedAt)(m, x, y, WholeImage(*this), c);                                           \
  }                                                                                                                   \
  bool CTextureImage::DrawRect##W##Clipped(CFloatRect dst, CFloatRect src, RECT clip, D3DCOLOR c) {                   \
    return Clipped(*this, clip, [&] { return (this->*kForms[G].rect)(dst, src, c); });                                \
  }                                                                                                                   \
  bool CTextureImage::DrawRect##W(CFloatRect dst, CFloatRect src, D3DCOLOR c) {                                       \
    return RectIn(*this, G, dst, src, c);                                                                             \
  }                                                                                                                   \
  bool CTextureImage::DrawAt##W##Clipped(float x, float y, CFloatRect src, RECT clip, D3DCOLOR c) {                   \
    return Clipped(*this, clip, [&] { return (this->*kForms[G].at)(x, y, src, c); });                                 \
  }                                                                                                                   \
  bool CTextureImage::DrawImage##W##Clipped(float x, float y, RECT clip, D3DCOLOR c) {                                \
    return Clipped(*this, clip, [&] { return (this->*kForms[G].image)(x, y, c); });                                   \
  }                                                                                                                   \
  bool CTextureImage::DrawAt##W(float x, float y, CFloatRect src, D3DCOLOR c) {                                       \
    if (!IsValid()) return false;                                                                                     \
    return (this->*kForms[G].rect)(AtSourceSize(x, y, src), src, c);                                                  \
  }                                                                                                                   \
  bool CTextureImage::DrawImage##W(float x, float y, D3DCOLOR c) {                                                    \
    return (this->*kForms[G].at)(x, y, WholeImage(*this), c);                                                         \
  }

// The empty second argument yields the plain names, such as DrawRect and DrawRectClipped. G and W
// must name the same group here, as G selects the table rows and W the functions defined.
TEXTURE_IMAGE_DRAW_GROUP(kNormal, )
TEXTURE_IMAGE_DRAW_GROUP(kAdd, Add)
TEXTURE_IMAGE_DRAW_GROUP(kSub, Sub)
TEXTURE_IMAGE_DRAW_GROUP(kReplace, Replace)
#undef TEXTURE_IMAGE_DRAW_GROUP

void CTextureImage::GetSize(UINT* width, UINT* height) {
  // Both pointers are written without a null check, so the caller must pass two valid ones.
  const SIZE s = GetSize();
  *width = UINT(s.cx);
  *height = UINT(s.cy);
}

// The arrays hold x, y, width and height, and the source comes before the destination, the reverse
// of the CFloatRect overload. {10, 20, 30, 40} becomes left 10, top 20, right 40, bottom 60.
bool CTextureImage::DrawRectReplace(const float source[4], const float destination[4], D3DCOLOR colour) {
  const CFloatRect src{source[0], source[1], source[0] + source[2], source[1] + source[3]};
  const CFloatRect dst{destination[0], destination[1], destination[0] + destination[2],
                       destination[1] + destination[3]};
  return DrawRectReplace(dst, src, colour);
}

// --- fills and reads ---

bool CTextureImage::Clear() {
  const SIZE s = GetSize();
  return FillRect(0, 0, 0, s.cx, s.cy);
}

bool CTextureImage::Fill(uint32_t colour) {
  const SIZE s = GetSize();
  return FillRect(colour, 0, 0, s.cx, s.cy);
}

// right and bottom are exclusive. Parts of the rectangle outside the image are dropped silently,
// so a rectangle that touches no tile returns true.
bool CTextureImage::FillRect(uint32_t colour, int left, int top, int right, int bottom) {
  if (!IsValid()) return false;
  bool result = true;
  const RECT area{left, top, right, bottom};
  WalkTiles(*this, false, [&](int col, int row, const RECT& r) {
    RECT i;
    if (!Intersect(&i, r, area)) return;
    CD3DTexture* tile = GetTile(col, row);
    // Shifts the overlap into the tile's coordinates: an area of x 200..280 on a tile at 256..300
    // overlaps at 256..280 and fills the tile's columns 0..24.
    const RECT local{i.left - r.left, i.top - r.top, i.right - r.left, i.bottom - r.top};
    if (!tile || !tile->FillRect(colour, local)) result = false;
  });
  return result;
}

// Returns 0 for an invalid image, a point outside it or a missing tile, which a caller cannot tell
// from a pixel whose value is 0. Each call walks the whole tile grid, which adds up when reading
// many pixels.
uint32_t CTextureImage::GetPixel(int x, int y) {
  if (!IsValid()) return 0;
  uint32_t pixel = 0;
  bool found = false;
  WalkTiles(*this, false, [&](int col, int row, const RECT& r) {
    if (found || x < r.left || x >= r.right || y < r.top || y >= r.bottom) return;
    // Set before the tile is fetched, so a missing tile also ends the search.
    found = true;
    if (CD3DTexture* tile = GetTile(col, row)) pixel = tile->GetPixel(x - r.left, y - r.top);
  });
  return pixel;
}

// Cuts the stored key down to the red, green and blue bits the image's format keeps; m_ColourKey
// itself is unchanged. With 5, 6 and 5 bits, 0xFF7F33 becomes 0xF87C30. The reduced results have a
// zero top byte, while the default case returns the key whole.
uint32_t CTextureImage::GetColourKey() {
  const uint32_t k = m_ColourKey;
  auto keep = [k](int redBits, int greenBits, int blueBits) {
    // Keeps the highest bits of a channel in place and clears the rest: for 5 bits 0xFF << 3 is
    // 0x7F8, which the last mask trims to 0xF8.
    auto top = [](uint32_t byte, int bits) { return byte & (0xFFu << (8 - bits)) & 0xFFu; };
    return top((k >> 16) & 255, redBits) << 16 | top((k >> 8) & 255, greenBits) << 8 | top(k & 255, blueBits);
  };
  switch (int(GetFormat())) {
    case 23:
      return keep(5, 6, 5);
    case 24:
    case 25:
      return keep(5, 5, 5);
    case 26:
    case 30:
      return keep(4, 4, 4);
    case 27:
    case 29:
      return keep(3, 3, 2);
    default:
      return k;
  }
}

void CTextureImage::_RegisterForReset() {
  if (GetRegisterFlag()) RegisterDeviceResource(this);
}

// Does not look at GetRegisterFlag, so a flag that changed after registration cannot leave this
// image in the registry.
void CTextureImage::_UnregisterForReset() { UnregisterDeviceResource(this); }

// --- copies ---

namespace {

// Walks this image's tiles against the destination rectangle and hands each
// part to copy(tile, tileX, tileY, srcX, srcY, width, height).
template <typename F>
bool CopyIntoTiles(CTextureImage& image, int dstX, int dstY, int srcX, int srcY, int width, int height, F copy) {
  bool result = true;
  // Only the destination is cut to the image. The source coordinates are passed on as computed, so
  // any limit on them is up to copy.
  const RECT area{dstX, dstY, dstX + width, dstY + height};
  WalkTiles(image, false, [&](int col, int row, const RECT& r) {
    RECT i;
    if (!Intersect(&i, r, area)) return;
    CD3DTexture* tile = image.GetTile(col, row);
    // The source moves by as much as the part lies inside the destination rectangle. With dstX
    // 200, srcX 10 and width 100, a tile at 256..300 receives 44 columns at its x 0, read from
    // source x 10 + 256 - 200 = 66.
    if (!tile || !copy(tile, int(i.left - r.left), int(i.top - r.top), int(srcX + i.left - dstX),
                       int(srcY + i.top - dstY), int(i.right - i.left), int(i.bottom - i.top)))
      result = false;
  });
  return result;
}

// Walks a source image's tiles (by allocated size) against the source
// rectangle: read(tile, dstX, dstY, tileX, tileY, width, height).
template <typename F>
bool ReadOutOfTiles(CTextureImage& image, int dstX, int dstY, int srcX, int srcY, int width, int height, F read) {
  bool result = true;
  const RECT area{srcX, srcY, srcX + width, srcY + height};
  // Passing true means srcX and srcY count in the layout of allocated sizes, so they differ from
  // the coordinates of the draws wherever a tile is allocated larger than it is used.
  WalkTiles(image, true, [&](int col, int row, const RECT& r) {
    RECT i;
    if (!Intersect(&i, r, area)) return;
    CD3DTexture* tile = image.GetTile(col, row);
    // The mirror of CopyIntoTiles: here the tile is the source, and the destination shifts by the
    // part's offset within the source rectangle. The destination is not cut to its bounds here.
    if (!tile || !read(tile, int(dstX + i.left - srcX), int(dstY + i.top - srcY), int(i.left - r.left),
                       int(i.top - r.top), int(i.right - i.left), int(i.bottom - i.top)))
      result = false;
  });
  return result;
}

}  // namespace

bool CTextureImage::UploadFromSurface(CD3DSurface* src, int dstX, int dstY, int srcX, int srcY, int width, int height) {
  if (!IsValid() || !src) return false;
  return CopyIntoTiles(*this, dstX, dstY, srcX, srcY, width, height,
                       [&](CD3DTexture* tile, int x, int y, int sx, int sy, int w, int h) {
                         return tile->UploadFromSurface(src, x, y, sx, sy, w, h);
                       });
}

bool CTextureImage::UploadFromImage(CImage* src, int dstX, int dstY, int srcX, int srcY, int width, int height) {
  if (!IsValid() || !src) return false;
  return CopyIntoTiles(*this, dstX, dstY, srcX, srcY, width, height,
                       [&](CD3DTexture* tile, int x, int y, int sx, int sy, int w, int h) {
                         return tile->CopyFromImage(src, x, y, sx, sy, w, h);
                       });
}

bool CTextureImage::UploadFromTexture(CD3DTexture* src, int dstX, int dstY, int srcX, int srcY, int width, int height) {
  if (!IsValid() || !src) return false;
  // The surface is acquired once for all tiles and must be released on each path after this
  // succeeds, so keep early returns out of the lines up to ReleaseSurface.
  if (!src->AcquireSurface()) return false;
  const bool ok = UploadFromSurface(src->GetAcquiredSurface(), dstX, dstY, srcX, srcY, width, height);
  src->ReleaseSurface();
  return ok;
}

// Two nested walks, because the tile borders of the two images need not line up: the outer one
// cuts the rectangle by source tiles, the inner one cuts each part again by this image's tiles.
// Both use the used tile sizes, not the allocated ones.
bool CTextureImage::CopyFromTextureImage(CTextureImage* src, int dstX, int dstY, int srcX, int srcY, int width,
                                         int height) {
  if (!IsValid() || !src) return false;
  bool result = true;
  const RECT area{srcX, srcY, srcX + width, srcY + height};
  WalkTiles(*src, false, [&](int col, int row, const RECT& r) {
    RECT part;
    if (!Intersect(&part, r, area)) return;
    CD3DTexture* from = src->GetTile(col, row);
    if (!from) {
      result = false;
      return;
    }
    // The part at its destination, against this image's tiles.
    const LONG ox = dstX - srcX, oy = dstY - srcY;
    // With srcX 0 and dstX 100, a source tile at 0..256 moves to 100..356; destination tiles 256
    // wide then take 100..256 and 256..356 of it.
    const RECT moved{part.left + ox, part.top + oy, part.right + ox, part.bottom + oy};
    WalkTiles(*this, false, [&](int dcol, int drow, const RECT& d) {
      RECT i;
      if (!Intersect(&i, d, moved)) return;
      CD3DTexture* to = GetTile(dcol, drow);
      // Taking off ox and oy returns to source image coordinates, and r.left and r.top to the
      // source tile. In the case above the second part starts at 256 - 100 - 0 = 156 in the source
      // tile.
      if (!to || !to->CopyFromTexture(from, int(i.left - d.left), int(i.top - d.top), int(i.left - ox - r.left),
                                      int(i.top - oy - r.top), int(i.right - i.left), int(i.bottom - i.top)))
        result = false;
    });
  });
  return result;
}

// srcX and srcY follow the allocated layout used by ReadOutOfTiles. When a tile fails the others
// are still copied, so dst may be partly changed when this returns false.
bool BlendTextureImageToImage(CImage* dst, CTextureImage* src, int dstX, int dstY, int srcX, int srcY, int width,
                              int height) {
  if (!dst || !src || !dst->IsValid() || !src->IsValid()) return false;
  return ReadOutOfTiles(*src, dstX, dstY, srcX, srcY, width, height,
                        [&](CD3DTexture* tile, int x, int y, int sx, int sy, int w, int h) {
                          return CopyTextureRectToImage(dst, tile, x, y, sx, sy, w, h);
                        });
}

// Works like BlendTextureImageToImage, but the destination texture does the copying itself, one
// call per source tile touched.
bool CopyTextureImageToTexture(CTexture* dst, CTextureImage* src, int dstX, int dstY, int srcX, int srcY, int width,
                               int height) {
  if (!dst || !src || !dst->IsValid() || !src->IsValid()) return false;
  return ReadOutOfTiles(*src, dstX, dstY, srcX, srcY, width, height,
                        [&](CD3DTexture* tile, int x, int y, int sx, int sy, int w, int h) {
                          return dst->CopyFromTexture(tile, x, y, sx, sy, w, h);
                        });
}
