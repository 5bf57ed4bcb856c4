// Trans_Bit1 to Trans_Bit3 (kind 1): the outgoing picture dissolved away on
// the CPU over the incoming set, through the ordered 4 x 4 threshold pattern,
// the 4 x 4 spiral pattern or random 4 x 4 blocks.
//
// Each frame between the ends: a system-memory surface in the picture's
// format receives the picture read back; a managed A8R8G8B8 texture of the
// picture's size is zeroed; the dissolve writes the pixels it keeps at level
// 1024 - progress (1023 at progress 1, 2 at 1022) from the surface into the
// texture, opaque, leaving the rest transparent black; the texture is drawn
// at (0, 0). Both temporaries live for the call. Any failed step answers
// false and draws nothing more; nothing is logged here. Window thread only.
#pragma once

#include "transition/transition_effect.h"

// The dissolve operations (empty-rectangle policy, source, destination point,
// opacity, level) on an image pair: dst receives the source pixels that the
// pattern keeps at that level. False when either image cannot be locked or
// the format pair has no worker.
enum class DissolvePattern { kDitherA, kDitherB, kRandomBlock };
bool DissolveBlt(DissolvePattern pattern, CImage* dst, CImage* src, int dx, int dy, int opacity, int level);

template <DissolvePattern P>
class CTransitionBitT : public CTransitionEffect {
 public:
  int GetKind() override { return 1; }
  bool RunOutgoing(CD3DDevice* device, CTextureImage* outgoing, int progress) override;
};

class CTransitionBit1 : public CTransitionBitT<DissolvePattern::kDitherA> {};
class CTransitionBit2 : public CTransitionBitT<DissolvePattern::kDitherB> {};
class CTransitionBit3 : public CTransitionBitT<DissolvePattern::kRandomBlock> {};
