// The translators that put pictures, animations, text, weather and particles
// on the layers: background image (10, 11) and colour (12), black background
// (22), character image (13), layer image (15), animation (16), aura (88),
// image with blend mode (92), text (93), text-defined animation (97),
// horizontal and vertical scroll (90, 91), noise (51), texture noise (94),
// parts (82), rain (84), six-parameter rain (86) and particles (95). Each runs
// the pre-step, calls its owning script player and answers kCommandContinue,
// so the pictures up to the next transition, wait or message are set up in
// one frame and shown together by that transition.
//
// W and H are the system data's window size. Show modes (args[4] of 15, 16,
// 88, 93): 0 adds the object with the next transition, shown; 1 adds it now
// with appear effect args[5] over the frames of args[6] ms (not speed-
// scaled), appearing (shown at once with screen effects off, and also while
// skipping); any other mode creates nothing.
//
// Position modes (args[0] of 15, 16, 88, 92, 93, 97, and of the layer
// transform), (w, h) the layer's object size after the show, (0, 0) for an
// empty layer, halves truncated:
//   0  (args[1], args[2])
//   1  ((W - w) / 2 + args[1], args[2] + H - h)
//   2  as 1 with x - 170;  3  as 1 with x + 170
//   other: no position.
// The text (93) centres modes 1 to 3 vertically: y = args[2] + (H - h) / 2.
// These sums (and the character image's) are taken in 64 bits and kept to
// the int range.
// After the position (set or not) these codes set the bright to 256, which
// the layer manager keeps as 255. Every image show marks its file seen for
// the gallery, also when it cannot be loaded. A show that cannot make its
// object leaves the layer empty; the calls after it find nothing to change.
// Window thread only.
#pragma once

#include <cstdint>

#include "adv/script_translator.h"

class CScriptPlayer;

// Places the layer's object (of size w x h) by position mode, as above; the
// text's vertical centring when centred. False when the mode sets nothing.
bool PlaceLayer(CScriptPlayer& player, int32_t layer, int32_t mode, int32_t dx, int32_t dy, bool centred = false);

class CBgImageCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CBgColorCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CBlackBgCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CCharImageCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CLayerImageCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CLayerAnimCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CAuraShowCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CLayerImageBlendCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CTextShowCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CTextAnimShowCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CHScrollShowCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CVScrollShowCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CNoiseShowCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CTextureNoiseShowCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CPartsShowCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CRainShowCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CRainExShowCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CParticlesShowCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
