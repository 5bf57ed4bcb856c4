// Trans_Zoom1, ZoomFade1 (kind 2), Zoom2, ZoomFade2 (kind 1) and Zoom3
// (kind 3): pictures scaled about the screen's centre through
// T(-w/2, -h/2) x S(s) x T(w/2, h/2), drawn with DrawTransformedImage at
// (0, 0). sin(a) is the fixed-point sine entry (a mod 512) / 65536.
//   Zoom1, ZoomFade1: the incoming picture at s = sin(progress / 8), colour
//     opaque or alpha progress >> 2.
//   Zoom2, ZoomFade2: the outgoing picture at s = sin((1024 - progress) / 8),
//     opaque or alpha 255 - (progress >> 2).
//   Zoom3: the outgoing picture at 1 + 0.5 sin(progress / 8), then the
//     incoming one at 1.5 - 0.5 sin((1024 - progress) / 8 + 128) with alpha
//     progress >> 2, bilinear.
// Every variant leaves stage 0 at point sampling. Draw failures are not
// detected.
#pragma once

#include "transition/transition_effect.h"

float SinTable512(int angle);
// The same table a quarter turn on: cos(a) = sin(a + 128).
float CosTable512(int angle);
// The matrix that scales by s about the centre of a w x h picture.
D3DMATRIX ZoomAboutCentre(SIZE size, float s);

template <bool Fade>
class CTransitionZoomInT : public CTransitionEffect {
 public:
  int GetKind() override { return 2; }
  bool RunIncoming(CD3DDevice* device, CTextureImage* incoming, int progress) override;
};
template <bool Fade>
class CTransitionZoomOutT : public CTransitionEffect {
 public:
  int GetKind() override { return 1; }
  bool RunOutgoing(CD3DDevice* device, CTextureImage* outgoing, int progress) override;
};

class CTransitionZoom1 : public CTransitionZoomInT<false> {};
class CTransitionZoomFade1 : public CTransitionZoomInT<true> {};
class CTransitionZoom2 : public CTransitionZoomOutT<false> {};
class CTransitionZoomFade2 : public CTransitionZoomOutT<true> {};

class CTransitionZoom3 : public CTransitionEffect {
 public:
  int GetKind() override { return 3; }
  bool RunBoth(CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming, int progress) override;
};
