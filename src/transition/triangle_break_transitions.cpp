/*
 * Draws a picture as spinning, flying triangles, both when it breaks up and when it assembles.
 * RunOutgoing passes progress as p and RunIncoming passes 1024 - progress, so assembly is the
 * break-up run backwards. DrawTriangles works out what a frame shares and walks the tiles,
 * DrawTile cuts each into two triangles, and TriangleMatrix gives a triangle its transform,
 * applied to the corners here before drawing. One CRandom, seeded anew each frame, goes through
 * all of them, so the order and number of its calls decide which triangle gets which motion.
 */
#include "transition/triangle_break_transitions.h"

#include <algorithm>
#include <cmath>

#include "foundation/matrix.h"
#include "foundation/random.h"
#include "platform/d3dx/d3dx8.h"
#include "transition/zoom_transitions.h"

namespace {

constexpr int kTile = 64, kHalfTile = 32;
// Fixed, so that only p changes from frame to frame; with new numbers each time the triangles
// would jump about instead of moving smoothly.
constexpr uint32_t kSeed = 32143;

// A corner at the tile's left or right, top or bottom edge.
struct Corner {
  bool right, bottom;
};
constexpr Corner kTriangles[2][3] = {
    {{false, false}, {true, false}, {false, true}},
    {{true, false}, {true, true}, {false, true}},
};

// What every triangle of a frame shares.
struct Frame {
  int w, h, p;
  bool scatter;
  // The burst alone reads burstRadius; the scatter alone reads diagonal and sinPhi.
  float burstRadius, diagonal, sinPhi;
  D3DCOLOR colour;
};

// The transform of one triangle of the tile at (x0, y0); draws its numbers.
D3DXMATRIX TriangleMatrix(const Frame& f, CRandom& random, int x0, int y0) {
  // A drawn number is the angle at full p, in table steps of 512 to a turn: 1000 at p = 512 gives
  // 500. Separate statements keep the draws in the order Z, X, Y.
  const int iZ = int(random.Random(2048) * uint32_t(f.p) / 1024);
  const int iX = int(random.Random(512) * uint32_t(f.p) / 1024);
  const int iY = int(random.Random(512) * uint32_t(f.p) / 1024);
  float dx, dy;
  if (f.scatter) {
    // p does not scale q, so the direction holds while the distance grows. From p = 0 to 1023 phi
    // runs from 0 to 127, just under a quarter turn, so sinPhi rises without swinging back.
    const int q = int(random.Random(512));
    dx = CosTable512(q) * f.sinPhi * f.diagonal;
    dy = SinTable512(q) * f.sinPhi * f.diagonal;
  } else {
    // Both triangles of a tile get the same x and y, so in a burst they share one path and differ
    // only in spin.
    const int x = x0 + kHalfTile - f.w / 2, y = y0 + kHalfTile - f.h / 2;
    const float dist = std::sqrt(float(x * x + y * y));
    const float theta = x + 1 == 0 ? 0.0f : std::atan2(float(y), float(x + 1));
    // The tile's centre heads for a ring of radius burstRadius round the picture's centre. With w
    // = 640 the radius is about 452, so a tile 100 from the centre has moved 176 at p = 512. One
    // already beyond the radius, as in the corners of a tall picture, gets a negative length and
    // moves inwards.
    dx = (f.burstRadius - dist) * std::cos(theta) * float(f.p) / 1024.0f;
    dy = (f.burstRadius - dist) * std::sin(theta) * float(f.p) / 1024.0f;
  }
  D3DXMATRIX m;
  D3DMATRIX step;
  // Points are row vectors, so each product appends a step. Moving the tile's centre to the origin
  // first makes the turns spin it in place; with zero angles and no move the whole product is just
  // T(x0, y0).
  MatrixSet(&m, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -kHalfTile, -kHalfTile, 0, 1);
  float s = SinTable512(iX), c = CosTable512(iX);
  MultiplyMatrix(&m, &m, MatrixSet(&step, 1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1));
  s = SinTable512(iZ), c = CosTable512(iZ);
  MultiplyMatrix(&m, &m, MatrixSet(&step, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  s = SinTable512(iY), c = CosTable512(iY);
  MultiplyMatrix(&m, &m, MatrixSet(&step, c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1));
  MultiplyMatrix(&m, &m,
                 MatrixSet(&step, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(x0 + kHalfTile) + dx,
                           float(y0 + kHalfTile) + dy, 0, 1));
  return m;
}

// Both triangles of one tile; tile null draws nothing. The tile's picture
// ends cw x ch texels from (xl, yl) (64 x 64 inside the picture): an edge tile
// is cut there, in place and in texture, so no texel past the picture flies
// with it, and it turns about the centre of the whole tile as the others do.
void DrawTile(const Frame& f, CRandom& random, int x0, int y0, CD3DTexture* tile, int xl, int yl, int cw, int ch) {
  float uL = 0, uR = 0, vT = 0, vB = 0;
  if (tile) {
    const SIZE t = tile->GetTextureSize();
    uL = float(xl) / float(t.cx);
    uR = float(xl + cw) / float(t.cx);
    vT = float(yl) / float(t.cy);
    vB = float(yl + ch) / float(t.cy);
  }
  for (const auto& triangle : kTriangles) {
    const D3DXMATRIX m = TriangleMatrix(f, random, x0, y0);
    // This test must stay below TriangleMatrix, since that call is what takes the numbers from
    // random.
    if (!tile) continue;
    CTexturedVertex v[3];
    for (int i = 0; i < 3; ++i) {
      D3DXVECTOR3 p(triangle[i].right ? float(cw) : 0.0f, triangle[i].bottom ? float(ch) : 0.0f, 0.0f);
      D3DXVec3TransformCoord(&p, &p, &m);
      v[i] = {p.x, p.y, 0.0f, 1.0f, f.colour, triangle[i].right ? uR : uL, triangle[i].bottom ? vB : vT};
    }
    tile->DrawVertices(v, sizeof(CTexturedVertex), kTexturedVertexFormat, D3DPT_TRIANGLESTRIP, 1);
  }
}

void DrawTriangles(CD3DDevice* device, CTextureImage* picture, int p, bool scatter, D3DCOLOR colour) {
  const SIZE size = picture->GetSize();
  CRandom random(kSeed);
  const int halfW = size.cx / 2;
  Frame f{size.cx, size.cy, p, scatter, std::sqrt(float(2 * halfW * halfW)),
          std::sqrt(float(size.cx * size.cx + size.cy * size.cy)), SinTable512((p >> 3) & 511), colour};
  // A turn about x or y can show a triangle's back, which reverses its winding; culling would make
  // it vanish.
  device->SetRenderState(D3DCULL_NONE);
  const SIZE grid = picture->GetTileCount();
  const bool single = grid.cx == 1 && grid.cy == 1;
  int row = 0, yl = 0;
  for (int y0 = 0; y0 < size.cy; y0 += kTile) {
    int col = 0, xl = 0;
    for (int x0 = 0; x0 < size.cx; x0 += kTile) {
      // One texture holds everything, so x0 and y0 are also the texture position. With a width of
      // 100, the tile at x0 = 64 is cut to 36.
      if (single) {
        DrawTile(f, random, x0, y0, picture->GetTile(0, 0), x0, y0, std::min(kTile, size.cx - x0),
                 std::min(kTile, size.cy - y0));
        continue;
      }
      CD3DTexture* tile = picture->GetTile(col, row);
      const SIZE part = tile ? tile->GetSize() : SIZE{kTile, kTile};
      // A last tile may be larger than the part of the picture it holds.
      DrawTile(f, random, x0, y0, tile, xl, yl, std::clamp(std::min(int(part.cx) - xl, size.cx - x0), 1, kTile),
               std::clamp(std::min(int(part.cy) - yl, size.cy - y0), 1, kTile));
      xl += kTile;
      if (!tile || xl >= tile->GetSize().cx) {
        xl = 0;
        ++col;
      }
    }
    if (single) continue;
    yl += kTile;
    // Column 0 alone decides when a grid row ends, so the tiles of one row are taken to be equally
    // high.
    CD3DTexture* first = picture->GetTile(0, row);
    if (!first || yl >= first->GetSize().cy) {
      yl = 0;
      ++row;
    }
  }
  device->SetRenderState(D3DCULL_CCW);
}

}  // namespace

template <bool Scatter, bool Fade>
bool CTransitionTriangleBreakOutT<Scatter, Fade>::RunOutgoing(CD3DDevice* device, CTextureImage* outgoing,
                                                               int progress) {
  if (!device || !outgoing) return false;
  if (progress <= 0) return DrawWholePicture(outgoing);
  if (progress >= 1023) return true;
  DrawTriangles(device, outgoing, progress, Scatter, Fade ? FadeOutColour(progress) : 0xFFFFFFFFu);
  return true;
}

template <bool Scatter, bool Fade>
bool CTransitionTriangleBreakInT<Scatter, Fade>::RunIncoming(CD3DDevice* device, CTextureImage* incoming,
                                                              int progress) {
  if (!device || !incoming) return false;
  if (progress <= 0) return true;
  if (progress >= 1023) return DrawWholePicture(incoming);
  // The colour takes progress itself, not the reversed value: alpha rises while p falls from 1023
  // to 2.
  DrawTriangles(device, incoming, 1024 - progress, Scatter, Fade ? FadeInColour(progress) : 0xFFFFFFFFu);
  return true;
}

// The member bodies are visible only here, so each combination the header's classes derive from
// must be instantiated for them to link.
template class CTransitionTriangleBreakOutT<false, false>;
template class CTransitionTriangleBreakOutT<false, true>;
template class CTransitionTriangleBreakOutT<true, false>;
template class CTransitionTriangleBreakOutT<true, true>;
template class CTransitionTriangleBreakInT<false, false>;
template class CTransitionTriangleBreakInT<false, true>;
template class CTransitionTriangleBreakInT<true, false>;
template class CTransitionTriangleBreakInT<true, true>;
