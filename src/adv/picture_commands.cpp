/*
 * Carries out the script commands that put pictures, text, scrolls, noise and particles on layers.
 * Each Execute hands Run a lambda that reads numbers from args and strings from sargs and turns
 * them into calls on the script player. Commands of the same shape share ShowLayerPicture,
 * ShowByMode and ShowScroll, while PlaceLayer turns a position mode and two offsets into a layer
 * position. A picture is shown before it is placed, because its size is read back from the layer.
 */
#include "adv/picture_commands.h"

#include <algorithm>
#include <climits>

#include "adv/script_commands_internal.h"

using namespace script_commands;

namespace {

// Distance of the left and right places from the centred one. On a screen 800 wide, a picture 300
// wide has x 250 in the centre, 80 on the left and 420 on the right.
constexpr int32_t kCharacterShift = 170;
constexpr int32_t kShowBright = 256;
constexpr int32_t kFullBright = 255;
constexpr uint32_t kBlack = 0xFF000000u;
// Text faces by args[13]: 0 the third face, 1 the first, others the default.
constexpr int32_t kTextFaceOf0 = 3;
constexpr int32_t kTextFaceOf1 = 1;
constexpr int32_t kTextFaceOther = 0;

// A position sum of a script's offsets, taken in 64 bits and kept to the int
// range: an offset near the limits lands at the screen's far side instead of
// wrapping to the other.
int32_t ClampedSum(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The show of codes 15, 16, 88 and 93 by show mode (args[4]), with appear
// effect args[5] over args[6] ms; show(now) makes the object.
template <class Show>
void ShowByMode(CScriptPlayer& p, const CScriptCommand& r, int32_t layer, Show show) {
  // Modes other than 0 and 1 make no object, yet the callers still set the position and brightness
  // of the layer afterwards.
  switch (r.args[4]) {
    case 0:
      show(kWithNextTransition);
      p.ShowNow(layer);
      return;
    case 1:
      show(kNow);
      // The order matters: the object is made first, then given its effect and its length,
      // converted from milliseconds to frames, and only then started.
      p.SetAppearEffect(layer, r.args[5], MsToFrames(p, r.args[6]));
      p.StartAppear(layer);
      // While the player is skipping, ShowNow follows the start directly, so the script does not
      // leave the effect to play out.
      if (p.IsSkipping()) p.ShowNow(layer);
      return;
    default:
      return;
  }
}

// Codes 15, 16 and 88: seen mark, show by mode on layer args[3], position,
// bright.
template <class Show>
void ShowLayerPicture(CScriptPlayer& p, const CScriptCommand& r, Show show) {
  const int32_t layer = r.args[3];
  MarkCgSeen(p, r.sargs[0]);
  ShowByMode(p, r, layer, [&](bool now) { show(layer, now); });
  // Must follow the show: modes 1 to 3 compute the position from the size the layer has at this
  // moment.
  PlaceLayer(p, layer, r.args[0], r.args[1], r.args[2]);
  p.SetBright(layer, kShowBright);
}

// Answers -1 for a position outside 0..2; the caller must test for it before using the result as a
// layer.
int32_t CharacterLayer(int32_t position) {
  switch (position) {
    case 0: return kCentreLayer;
    case 1: return kLeftLayer;
    case 2: return kRightLayer;
    default: return -1;
  }
}

// Codes 90 and 91: the scroll on layer args[0] at (x, y).
template <class Show>
void ShowScroll(CScriptPlayer& p, const CScriptCommand& r, int32_t x, int32_t y, Show show) {
  // The caller's show picks the horizontal or vertical scroll and receives the speed from args[3];
  // the rest is common to both. The position is used as given, without PlaceLayer, so the
  // picture's size plays no part.
  const int32_t layer = r.args[0];
  show(layer, Thousandths(r.args[3]));
  p.SetPos(layer, x, y);
  p.SetBright(layer, kFullBright);
  p.ShowNow(layer);
  p.SetRotate(layer, r.args[10], r.args[11], r.args[12]);
  p.SetBlendMode(layer, r.args[4]);
  MarkCgSeen(p, r.sargs[0]);
}

}  // namespace

// Mode 0 takes the offsets as the position itself; 1, 2 and 3 start from the centred, left and
// right places. Any other mode answers false and leaves the layer where it was. In modes 1 to 3
// the layer must already hold its picture.
bool PlaceLayer(CScriptPlayer& p, int32_t layer, int32_t mode, int32_t dx, int32_t dy, bool centred) {
  if (mode < 0 || mode > 3) return false;
  if (mode == 0) {
    p.SetPos(layer, dx, dy);
    return true;
  }
  const SIZE size = p.GetSize(layer);
  const int32_t w = int32_t(size.cx);
  const int32_t h = int32_t(size.cy);
  // Adding the offset in 64 bits keeps a huge dx from wrapping before ClampedSum limits it. A
  // picture wider than the screen gets a negative start: 1000 on 800 gives -100, so it overhangs
  // equally on both sides.
  int64_t x = int64_t(ScreenWidth(p) - w) / 2 + dx;
  if (mode == 2) x -= kCharacterShift;
  if (mode == 3) x += kCharacterShift;
  // Either centres the picture vertically or stands it on the bottom edge. With screen height 600,
  // picture height 200 and dy 10, that gives 210 or 410.
  const int64_t y = centred ? int64_t(dy) + (ScreenHeight(p) - h) / 2 : int64_t(dy) + ScreenHeight(p) - h;
  p.SetPos(layer, ClampedSum(x), ClampedSum(y));
  return true;
}

int CBgImageCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    p.ShowImage(kBackgroundLayer, kWithNextTransition, r.sargs[0]);
    p.SetPos(kBackgroundLayer, 0, 0);
    p.SetBright(kBackgroundLayer, kShowBright);
    p.ShowNow(kBackgroundLayer);
    MarkCgSeen(p, r.sargs[0]);
  });
}

int CBgColorCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    // Clears the background layer alone; the other layers stay, unlike in CBlackBgCommand.
    p.RemoveLayer(kBackgroundLayer, kWithNextTransition);
    p.ShowColorRect(kBackgroundLayer, kWithNextTransition, ScreenWidth(p), ScreenHeight(p),
                    OpaqueColour(r.args[0], r.args[1], r.args[2]));
    p.ShowNow(kBackgroundLayer);
  });
}

int CBlackBgCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand&, CScriptPlayer& p) {
    p.RemoveAllLayers(kWithNextTransition);
    p.ShowColorRect(kBackgroundLayer, kWithNextTransition, ScreenWidth(p), ScreenHeight(p), kBlack);
    p.ShowNow(kBackgroundLayer);
  });
}

int CCharImageCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    const int32_t layer = CharacterLayer(r.args[0]);
    // An unknown position shows nothing, but the picture is still marked as seen below.
    if (layer >= 0) {
      p.ShowImage(layer, kWithNextTransition, r.sargs[0]);
      const SIZE size = p.GetSize(layer);
      // Same horizontal rule as PlaceLayer modes 1 to 3, but written out here because y is args[3]
      // unchanged rather than measured from the bottom edge. The size is read after ShowImage, so
      // it belongs to the new picture.
      int64_t x = int64_t(ScreenWidth(p) - int32_t(size.cx)) / 2 + r.args[2];
      if (layer == kLeftLayer) x -= kCharacterShift;
      if (layer == kRightLayer) x += kCharacterShift;
      p.SetPos(layer, ClampedSum(x), r.args[3]);
      p.SetBright(layer, kShowBright);
      p.ShowNow(layer);
    }
    MarkCgSeen(p, r.sargs[0]);
  });
}

int CLayerImageCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    ShowLayerPicture(p, r, [&](int32_t layer, bool now) { p.ShowImage(layer, now, r.sargs[0]); });
  });
}

int CLayerAnimCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    ShowLayerPicture(p, r, [&](int32_t layer, bool now) {
      // The shared helpers use args[0] to args[6], so the animation's own values start at args[7].
      p.ShowFrameAnim(layer, now, r.sargs[0], r.args[7], r.args[8], r.args[9] != 0);
    });
  });
}

int CAuraShowCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    ShowLayerPicture(p, r, [&](int32_t layer, bool now) { p.ShowAura(layer, now, r.sargs[0], r.args[7]); });
  });
}

int CLayerImageBlendCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    const int32_t layer = r.args[3];
    MarkCgSeen(p, r.sargs[0]);
    p.ShowImage(layer, kWithNextTransition, r.sargs[0]);
    // Here args[4] is the blend mode, not the show mode as in ShowLayerPicture, so this command
    // has no appear effect and shows in one way only.
    p.SetBlendMode(layer, r.args[4]);
    p.ShowNow(layer);
    PlaceLayer(p, layer, r.args[0], r.args[1], r.args[2]);
    p.SetBright(layer, kShowBright);
  });
}

int CTextShowCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    const int32_t* a = r.args;
    const int32_t layer = a[3];
    const int32_t face = a[13] == 0 ? kTextFaceOf0 : (a[13] == 1 ? kTextFaceOf1 : kTextFaceOther);
    ShowByMode(p, r, layer, [&](bool now) {
      p.ShowText(layer, now, r.sargs[0], OpaqueColour(a[7], a[8], a[9]), OpaqueColour(a[10], a[11], a[12]), a[14],
                 face, 0, a[15]);
    });
    // The final true centres the text vertically in modes 1 to 3, where pictures stand on the
    // bottom edge. Nothing is marked as seen, since sargs[0] goes to ShowText and names no
    // picture.
    PlaceLayer(p, layer, a[0], a[1], a[2], true);
    p.SetBright(layer, kShowBright);
  });
}

int CTextAnimShowCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    const int32_t layer = r.args[3];
    MarkCgSeen(p, r.sargs[0]);
    p.ShowTextAnim(layer, kWithNextTransition, r.sargs[0], r.args[8], r.args[11] != 0);
    p.SetBlendMode(layer, r.args[10]);
    p.ShowNow(layer);
    PlaceLayer(p, layer, r.args[0], r.args[1], r.args[2]);
    p.SetBright(layer, kShowBright);
  });
}

int CHScrollShowCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    // Only y comes from the script; x starts at 0. CVScrollShowCommand does the reverse.
    ShowScroll(p, r, 0, r.args[2],
               [&](int32_t layer, float speed) { p.ShowHScroll(layer, kWithNextTransition, r.sargs[0], speed); });
  });
}

int CVScrollShowCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    ShowScroll(p, r, r.args[1], 0,
               [&](int32_t layer, float speed) { p.ShowVScroll(layer, kWithNextTransition, r.sargs[0], speed); });
  });
}

int CNoiseShowCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand&, CScriptPlayer& p) {
    // Covers the whole screen and reads nothing from the record.
    p.ShowNoise(kNoiseLayer, kWithNextTransition, ScreenWidth(p), ScreenHeight(p));
  });
}

int CTextureNoiseShowCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    p.ShowTextureNoise(kNoiseLayer, kWithNextTransition, r.sargs[0], ScreenWidth(p), ScreenHeight(p));
  });
}

int CPartsShowCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    // The first two values are passed in swapped order, args[1] before args[0]; both rain commands
    // do the same.
    p.ShowParts(kPartsLayer, kWithNextTransition, r.args[1], r.args[0], r.args[2]);
  });
}

int CRainShowCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    p.ShowRain(kRainLayer, kWithNextTransition, r.args[1], r.args[0], r.args[2]);
  });
}

int CRainExShowCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    p.ShowRainEx(kRainExLayer, kWithNextTransition, r.args[1], r.args[0], r.args[2], r.args[3], r.args[4]);
  });
}

int CParticlesShowCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    const int32_t layer = r.args[0];
    CParticleParams params;
    // Takes sargs[0] to sargs[4], one for each image slot.
    for (int i = 0; i < 5; ++i) params.m_Images[i] = r.sargs[i];
    params.m_Float1 = Thousandths(r.args[2]);  // speed
    params.m_Float2 = Thousandths(r.args[7]);  // sway
    params.m_Int1 = r.args[8];                 // angle
    params.m_Int2 = r.args[9];                 // arc width
    params.m_Int3 = r.args[3];                 // amount
    params.m_Float3 = static_cast<float>(r.args[4]);
    params.m_Float4 = static_cast<float>(r.args[5]);
    p.ShowParticles(layer, kWithNextTransition, r.args[1], params);
    p.SetBright(layer, kFullBright);
    p.ShowNow(layer);
  });
}
