// Trans_Mosaic1 to 3 and Trans_MosaicFade1 to 3 (kind 3): pixelation on the
// device. A picture P is shrunk by k into the render target's top-left
// corner (width only, height only, or both: (w / k, h), (w, h / k),
// (w / k, h / k), integer division, (w, h) the incoming picture's size), the
// corner is copied back into P, and the small copy is drawn stretched over
// the screen with point sampling, so every sample becomes a block.
//
// Mosaic: below progress 512 the outgoing picture with k = progress >> 3,
// from 512 the incoming one with k = (1024 - progress) >> 3 (0 taken as 1).
// MosaicFade: both at once, kOut = progress >> 4 (1 up to 15) and
// kIn = (1024 - progress) >> 4 (1 when 0 or less), the incoming blocks over
// the outgoing ones at alpha progress >> 2.
// Stage 0 is left at point sampling. The effect writes into the pictures it
// is given (the transiter captures them afresh every frame). Only a failed
// wrap of the render target answers false between the ends.
#pragma once

#include "transition/transition_effect.h"

class CD3DSurface;

// Which axes a shrink reduces.
enum class ShrinkAxes { kWidth = 1, kHeight = 2, kBoth = 3 };
SIZE ReducedSize(ShrinkAxes axes, SIZE full, int k);
// Shrinks picture into the target's corner and copies the corner back.
void ShrinkIntoCorner(CTextureImage* picture, CD3DSurface* target, SIZE full, SIZE reduced);
// Draws the corner (0, 0, reduced) of picture over (0, 0, full).
void StretchCorner(CTextureImage* picture, SIZE full, SIZE reduced, D3DCOLOR colour);

template <ShrinkAxes A, bool Fade>
class CTransitionMosaicT : public CTransitionEffect {
 public:
  int GetKind() override { return 3; }
  bool RunBoth(CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming, int progress) override;
};

class CTransitionMosaic1 : public CTransitionMosaicT<ShrinkAxes::kWidth, false> {};
class CTransitionMosaic2 : public CTransitionMosaicT<ShrinkAxes::kHeight, false> {};
class CTransitionMosaic3 : public CTransitionMosaicT<ShrinkAxes::kBoth, false> {};
class CTransitionMosaicFade1 : public CTransitionMosaicT<ShrinkAxes::kWidth, true> {};
class CTransitionMosaicFade2 : public CTransitionMosaicT<ShrinkAxes::kHeight, true> {};
class CTransitionMosaicFade3 : public CTransitionMosaicT<ShrinkAxes::kBoth, true> {};
