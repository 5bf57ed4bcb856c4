// Trans_TriangleBreak1 to Trans_TriangleBreakFade4: the picture cut into
// 64 x 64 tiles, each split along its diagonal into two triangles that spin
// about three axes while they fly away from their place.
//   TriangleBreak1, Fade1, 3, Fade3 (kind 1): the outgoing picture breaks
//     apart, p = progress; colour opaque or alpha 255 - (progress >> 2).
//   TriangleBreak2, Fade2, 4, Fade4 (kind 2): the incoming picture's
//     triangles fly in and assemble, p = 1024 - progress; colour opaque or
//     alpha progress >> 2.
//   Variants 1 and 2 burst out of the centre, 3 and 4 scatter.
//
// A frame, with w x h the picture's size: a CRandom seeded with 32143 (every
// frame replays the same numbers); R = sqrt(2 (w/2)^2) with w/2 an integer,
// D = sqrt(w^2 + h^2), phi = (p >> 3) & 511; cull none. Tiles at
// x0, y0 = 0, 64, 128 ... while below w and h, row by row; of each tile the
// upper-left triangle (0,0) (64,0) (0,64), then the lower-right one
// (64,0) (64,64) (0,64), each:
//   rZ = Random(2048), rX = Random(512), rY = Random(512) (scatter then also
//   q = Random(512)); iZ, iX, iY = r * p / 1024;
//   burst: x = x0 + 32 - w/2, y = y0 + 32 - h/2 (integers),
//     theta = atan2(y, x + 1) (0 when x + 1 is 0),
//     (dx, dy) = (R - |(x, y)|) (cos theta, sin theta) p / 1024;
//   scatter: (dx, dy) = (c(q), s(q)) s(phi) D;
//   corners through T(-32, -32) x Rx(iX) x Rz(iZ) x Ry(iY) x
//   T(x0 + 32 + dx, y0 + 32 + dy), with Rx rows (1,0,0,0) (0,c,s,0)
//   (0,-s,c,0), Rz rows (c,s,0,0) (-s,c,0,0) (0,0,1,0), Ry rows (c,0,s,0)
//   (0,1,0,0) (-s,0,c,0); the depth is dropped (z 0, rhw 1); one
//   DrawVertices of the tile texture per triangle (format 0x144, a strip of
//   one primitive). Then cull counter-clockwise; true.
// Texture coordinates: the tile's part (xl, yl) .. (xl + 64, yl + 64) over
// its allocated size. A picture held in one texture (a 1 x 1 grid) uses
// tile (0, 0) at (x0, y0). A tiled picture is walked through its grid: xl
// grows by 64 and starts again at 0 in the next column once it reaches the
// tile's width, yl likewise with the height of tile (0, row). A tile the grid
// does not have is not drawn (its triangles still draw their numbers, so the
// others keep their motion). Draw results are not looked at.
#pragma once

#include "transition/transition_effect.h"

template <bool Scatter, bool Fade>
class CTransitionTriangleBreakOutT : public CTransitionEffect {
 public:
  int GetKind() override { return 1; }
  bool RunOutgoing(CD3DDevice* device, CTextureImage* outgoing, int progress) override;
};
template <bool Scatter, bool Fade>
class CTransitionTriangleBreakInT : public CTransitionEffect {
 public:
  int GetKind() override { return 2; }
  bool RunIncoming(CD3DDevice* device, CTextureImage* incoming, int progress) override;
};

class CTransitionTriangleBreak1 : public CTransitionTriangleBreakOutT<false, false> {};
class CTransitionTriangleBreakFade1 : public CTransitionTriangleBreakOutT<false, true> {};
class CTransitionTriangleBreak2 : public CTransitionTriangleBreakInT<false, false> {};
class CTransitionTriangleBreakFade2 : public CTransitionTriangleBreakInT<false, true> {};
class CTransitionTriangleBreak3 : public CTransitionTriangleBreakOutT<true, false> {};
class CTransitionTriangleBreakFade3 : public CTransitionTriangleBreakOutT<true, true> {};
class CTransitionTriangleBreak4 : public CTransitionTriangleBreakInT<true, false> {};
class CTransitionTriangleBreakFade4 : public CTransitionTriangleBreakInT<true, true> {};
