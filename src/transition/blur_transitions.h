// Trans_Blur1 to Trans_Blur3 (kind 3): the outgoing picture blurred ever
// more while the incoming one, blurred ever less, fades in over it; Blur1
// along the width, Blur2 along the height, Blur3 both.
//
// Shader path (more than three texture stages, pixel shader 1.0, and both
// pictures a single tile): strengths sOut = progress * 3 / 128 and
// sIn = (1024 - progress) * 3 / 128 (at most 24: N = trunc(3 s) <= 71). Each
// picture is shrunk bilinearly into a quarter-size pool texture T2
// (A8R8G8B8, not kept), blurred through the device's blur passes into T1
// (Blur3: T1, then back into T2) and drawn stretched over the screen, the
// incoming one at alpha progress >> 2. A missing pool texture leaves the
// frame undrawn (still true). Blur2 restores the depth states it found;
// Blur1 and Blur3 leave them off; stage 0 stays bilinear.
//
// Fallback path: as the mosaic fades with bilinear filtering:
// kOut = progress >> 3 (1 up to 7), kIn = (1024 - progress) >> 3 (1 when 0
// or less), reduced along the variant's axes; stage 0 ends at point
// sampling. Only a failed wrap of the render target answers false.
#pragma once

#include "transition/mosaic_transitions.h"

// The strength of the outgoing picture's blur at a progress (the incoming
// one's is BlurStrength(1024 - progress)).
inline double BlurStrength(int progress) { return progress * 0.0234375; }
// Whether the shader path runs for these pictures on this device.
bool UsesBlurShader(CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming);

template <ShrinkAxes A>
class CTransitionBlurT : public CTransitionEffect {
 public:
  int GetKind() override { return 3; }
  bool RunBoth(CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming, int progress) override;
};

class CTransitionBlur1 : public CTransitionBlurT<ShrinkAxes::kWidth> {};
class CTransitionBlur2 : public CTransitionBlurT<ShrinkAxes::kHeight> {};
class CTransitionBlur3 : public CTransitionBlurT<ShrinkAxes::kBoth> {};
