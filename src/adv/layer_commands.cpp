/*
 * Translates the commands that remove, transform, move and wave layers into calls on the script
 * player. The record's arguments choose the layer and the values, while the removes of fixed
 * layers take their numbers from constants. Removal is mostly queued for the next transition, so
 * several layers can vanish together; only the disappear effect runs without one. Settings go to
 * the player before the call that starts what uses them.
 */
#include "adv/layer_commands.h"

#include "adv/picture_commands.h"
#include "adv/script_commands_internal.h"
#include "foundation/matrix.h"
#include "foundation/sine_table.h"

using namespace script_commands;

namespace {

constexpr int32_t kQuarterTurn = 128;  // 1/512 turns

// The layers each special remove clears, its own and the old numbered one.
constexpr int32_t kOldSpecialLayer = 101;
constexpr int32_t kOldPartsLayer = 102;
constexpr int32_t kOldRainLayer = 103;
constexpr int32_t kOldRainExLayer = 104;

// FixedSin returns 16.16 fixed point, where 65536 stands for 1. Angle 64, an eighth of a turn,
// gives about 0.707.
float Sine(int32_t angle) { return static_cast<float>(FixedSin(angle)) / 65536.0f; }
// Cosine is sine a quarter turn ahead: angle 0 reads the sine at 128, which is 1.
float Cosine(int32_t angle) { return static_cast<float>(FixedSin(angle + kQuarterTurn)) / 65536.0f; }

// Serves the removes that have two layers to clear. Both go with the same transition, so the
// picture changes once.
int Remove(const CScriptCommand* record, IScriptPlayer* owner, int32_t first, int32_t second) {
  return Run(record, owner, kCommandContinue, [=](const CScriptCommand&, CScriptPlayer& p) {
    p.RemoveLayer(first, kWithNextTransition);
    p.RemoveLayer(second, kWithNextTransition);
  });
}

}  // namespace

// Builds a turn about the x axis and one about the y axis, in Direct3D's row-vector layout, and
// multiplies them in that order. Swapping the factors would give another tilt whenever both angles
// are set. Angles 0 and 0 give the identity; angleY 128 alone turns the x axis (1, 0, 0) to (0, 0,
// -1).
D3DMATRIX LayerTiltMatrix(int32_t angleX, int32_t angleY) {
  const float sx = Sine(angleX), cx = Cosine(angleX);
  const float sy = Sine(angleY), cy = Cosine(angleY);
  D3DMATRIX rx, ry, out;
  MatrixSet(&rx, 1, 0, 0, 0, 0, cx, sx, 0, 0, -sx, cx, 0, 0, 0, 0, 1);
  MatrixSet(&ry, cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1);
  MultiplyMatrix(&out, &rx, &ry);
  return out;
}

int CRemoveCharCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    switch (r.args[0]) {
      case 0: p.RemoveLayer(kCentreLayer, kWithNextTransition); return;
      case 1: p.RemoveLayer(kLeftLayer, kWithNextTransition); return;
      case 2: p.RemoveLayer(kRightLayer, kWithNextTransition); return;
      // Other positions leave the picture as it is, with no error reported.
      default: return;
    }
  });
}

int CRemoveLayerCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    const int32_t layer = r.args[0];
    switch (r.args[1]) {
      case 0:
        p.RemoveLayer(layer, kWithNextTransition);
        return;
      case 1:
        // The kind and length of the effect must be known before it starts. While skipping, the
        // layer is hidden straight after the start, so nobody waits for the effect to play.
        p.SetDisappearEffect(layer, r.args[2], MsToFrames(p, r.args[3]));
        p.StartDisappear(layer);
        if (p.IsSkipping()) p.HideNow(layer);
        return;
      default:
        return;
    }
  });
}

// One record carries every setting, and flags decide which groups are applied; a group whose flag
// is 0 keeps what the layer had.
int CLayerTransformCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    const int32_t* a = r.args;
    const int32_t layer = a[3];
    const SIZE size = p.GetSize(layer);
    // Half the layer's size serves as the pivot when a centre flag is set. Integer division drops
    // the odd pixel: 801 wide gives 400.
    const int32_t halfW = int32_t(size.cx) / 2;
    const int32_t halfH = int32_t(size.cy) / 2;
    if (a[16] != 0) PlaceLayer(p, layer, a[0], a[1], a[2]);
    // Scales come in thousandths, so 1500 is 1.5. The pivot is chosen for x and y separately, by
    // a[8] and a[9], and may mix the centre with a given coordinate.
    if (a[17] != 0)
      p.SetScale(layer, Thousandths(a[4]), Thousandths(a[5]), a[8] != 0 ? halfW : a[6], a[9] != 0 ? halfH : a[7]);
    if (a[18] != 0) {
      p.SetRotate(layer, a[10], a[13] != 0 ? halfW : a[11], a[14] != 0 ? halfH : a[12]);
      // The tilt shares the rotation's flag, so a command that only means to rotate also replaces
      // the tilt, with a flat one if a[22] and a[23] are 0.
      p.SetMatrix(layer, LayerTiltMatrix(a[22], a[23]));
    }
    if (a[19] != 0) p.SetBright(layer, a[15]);
    // Here the flag follows its value, a[21] after a[20], unlike the run of flags from a[16] to
    // a[19].
    if (a[21] != 0) p.SetBlur(layer, a[20]);
  });
}

int CLayerMotionCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    // The text has to be set first, as StartMotion is given only the layer and a flag.
    p.SetMotionText(r.args[0], r.sargs[0]);
    p.StartMotion(r.args[0], r.args[1] != 0);
  });
}

int CFinishLayerMotionCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue,
             [](const CScriptCommand& r, CScriptPlayer& p) { p.FinishMotion(r.args[0]); });
}

int CRemoveCharsCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand&, CScriptPlayer& p) {
    // The three standing positions that CRemoveCharCommand clears one at a time.
    p.RemoveLayer(kCentreLayer, kWithNextTransition);
    p.RemoveLayer(kLeftLayer, kWithNextTransition);
    p.RemoveLayer(kRightLayer, kWithNextTransition);
  });
}

int CNoiseRemoveCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue,
             [](const CScriptCommand&, CScriptPlayer& p) { p.RemoveLayer(kNoiseLayer, kWithNextTransition); });
}

int CSpecialRemoveCommand::Execute(const CScriptCommand* record) {
  return Remove(record, GetOwner(), kSpecialLayer, kOldSpecialLayer);
}

int CPartsRemoveCommand::Execute(const CScriptCommand* record) {
  return Remove(record, GetOwner(), kPartsLayer, kOldPartsLayer);
}

int CRainRemoveCommand::Execute(const CScriptCommand* record) {
  return Remove(record, GetOwner(), kRainLayer, kOldRainLayer);
}

int CRainExRemoveCommand::Execute(const CScriptCommand* record) {
  return Remove(record, GetOwner(), kRainExLayer, kOldRainExLayer);
}

int CClearLayerCommand::Execute(const CScriptCommand* record) {
  // Does the same as CRemoveLayerCommand with mode 0, but reads no mode.
  return Run(record, GetOwner(), kCommandContinue,
             [](const CScriptCommand& r, CScriptPlayer& p) { p.RemoveLayer(r.args[0], kWithNextTransition); });
}

int CWaveStartCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    const int32_t layer = r.args[0];
    // Speed, pitch and amplitude are set before the wave is switched on, so it does not start with
    // the values of an earlier one.
    p.SetWaveSpeed(layer, r.args[1]);
    p.SetWavePitch(layer, r.args[2]);
    p.SetWaveAmplitude(layer, r.args[3]);
    p.SetWave(layer, true);
  });
}

int CWaveStopCommand::Execute(const CScriptCommand* record) {
  // Only switches the wave off; the three values are not touched here.
  return Run(record, GetOwner(), kCommandContinue,
             [](const CScriptCommand& r, CScriptPlayer& p) { p.SetWave(r.args[0], false); });
}
