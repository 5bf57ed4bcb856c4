// Trans_Blind1 to Trans_BlindFade6 (all kind 2): the incoming picture shown
// through growing slats over the outgoing set. Every band draws the part of
// the picture that lies in its own place (DrawAt with the source rectangle's
// top-left corner as the position), opaque, or for the BlindFade variants at
// alpha progress >> 2. Progress <= 0 draws nothing (true), >= 1023 the whole
// picture.
//   Blind1, Blind2: all slats at once, b = progress x 32 / 1024 (0 to 31):
//     Blind1 rows (0, y, w, y + b) for y = 0, 32 ... < h; Blind2 columns
//     (x, 0, x + b, h) for x = 0, 32 ... < w. True.
//   Blind3 to Blind6: a wave of bands; S = h (3: from the top, 5: from the
//     bottom) or w (4: from the left, 6: from the right), B = S >> 4 (0: false,
//     nothing drawn), L = ((4 S) / B + B) x progress / 1024. Band k = 0, 1 ...
//     while k B < S opens o = L - 4k; at the first o <= 0 the run stops and
//     answers false, else v = min(o, B) of it shows:
//       Blind3 (0, kB, w, kB + v)          Blind4 (kB, 0, kB + v, h)
//       Blind5 (0, h - kB - v, w, h - kB)  Blind6 (w - kB - v, 0, w - kB, h)
//     True when every band was drawn.
// Band draw results are not looked at.
#pragma once

#include "transition/transition_effect.h"

enum class BlindPattern { kRows, kColumns, kFromTop, kFromLeft, kFromBottom, kFromRight };

template <BlindPattern Pattern, bool Fade>
class CTransitionBlindT : public CTransitionEffect {
 public:
  int GetKind() override { return 2; }
  bool RunIncoming(CD3DDevice* device, CTextureImage* incoming, int progress) override;
};

class CTransitionBlind1 : public CTransitionBlindT<BlindPattern::kRows, false> {};
class CTransitionBlindFade1 : public CTransitionBlindT<BlindPattern::kRows, true> {};
class CTransitionBlind2 : public CTransitionBlindT<BlindPattern::kColumns, false> {};
class CTransitionBlindFade2 : public CTransitionBlindT<BlindPattern::kColumns, true> {};
class CTransitionBlind3 : public CTransitionBlindT<BlindPattern::kFromTop, false> {};
class CTransitionBlindFade3 : public CTransitionBlindT<BlindPattern::kFromTop, true> {};
class CTransitionBlind4 : public CTransitionBlindT<BlindPattern::kFromLeft, false> {};
class CTransitionBlindFade4 : public CTransitionBlindT<BlindPattern::kFromLeft, true> {};
class CTransitionBlind5 : public CTransitionBlindT<BlindPattern::kFromBottom, false> {};
class CTransitionBlindFade5 : public CTransitionBlindT<BlindPattern::kFromBottom, true> {};
class CTransitionBlind6 : public CTransitionBlindT<BlindPattern::kFromRight, false> {};
class CTransitionBlindFade6 : public CTransitionBlindT<BlindPattern::kFromRight, true> {};
