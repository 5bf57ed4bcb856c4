// Trans_RotateZoom1 to Trans_RotateZoomFade4: one picture spun about its
// centre while it scales, drawn with DrawTransformedImage at (0, 0).
//   RotateZoom1, RotateZoomFade1, RotateZoom3, RotateZoomFade3 (kind 2): the
//     incoming picture grows out of the centre, p = progress; colour opaque
//     or alpha progress >> 2.
//   RotateZoom2, RotateZoomFade2, RotateZoom4, RotateZoomFade4 (kind 1): the
//     outgoing picture shrinks into the centre, p = 1024 - progress; colour
//     opaque or alpha 255 - (progress >> 2).
// Variants 3 and 4 also tumble about X and Y, seen in perspective.
//
// The transform (RotateZoomMatrix), in the row-vector convention, with
// s(i), c(i) the table sine and cosine of i steps of 1/512 turn:
//   T(-w/2, -h/2) x [Rx(X)] x Rz(A) x [Ry(Y)] x S(k) T(w/2, h/2)
//   k = p / 1024, A = (FixedSin(p / 8) x 1024) >> 16,
//   X = (1024 - p) / 4, Y = (1024 - p) / 6 (tumble only), integer quotients;
//   Rx rows (1,0,0,0) (0,c,s,0) (0,-s,c,0) (0,0,0,1);
//   Rz rows (c,s,0,0) (-s,c,0,0) (0,0,1,0) (0,0,0,1);
//   Ry rows (c,0,-s,0) (0,1,0,0) (s,0,c,0) (0,0,0,1).
// Between the ends: tumble variants set cull none and the depth test and
// write off; every variant draws with linear filtering on stage 0 and leaves
// it at point sampling; tumble variants then set cull counter-clockwise and
// the depth test and write off again. The middle draw's result is not looked
// at (true).
#pragma once

#include "transition/transition_effect.h"

D3DMATRIX RotateZoomMatrix(SIZE size, int p, bool tumble);

template <bool Tumble, bool Fade>
class CTransitionRotateZoomInT : public CTransitionEffect {
 public:
  int GetKind() override { return 2; }
  bool RunIncoming(CD3DDevice* device, CTextureImage* incoming, int progress) override;
};
template <bool Tumble, bool Fade>
class CTransitionRotateZoomOutT : public CTransitionEffect {
 public:
  int GetKind() override { return 1; }
  bool RunOutgoing(CD3DDevice* device, CTextureImage* outgoing, int progress) override;
};

class CTransitionRotateZoom1 : public CTransitionRotateZoomInT<false, false> {};
class CTransitionRotateZoomFade1 : public CTransitionRotateZoomInT<false, true> {};
class CTransitionRotateZoom2 : public CTransitionRotateZoomOutT<false, false> {};
class CTransitionRotateZoomFade2 : public CTransitionRotateZoomOutT<false, true> {};
class CTransitionRotateZoom3 : public CTransitionRotateZoomInT<true, false> {};
class CTransitionRotateZoomFade3 : public CTransitionRotateZoomInT<true, true> {};
class CTransitionRotateZoom4 : public CTransitionRotateZoomOutT<true, false> {};
class CTransitionRotateZoomFade4 : public CTransitionRotateZoomOutT<true, true> {};
