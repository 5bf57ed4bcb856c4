/*
 * Translates waits, transitions, screen effects and the replay branch into calls on the script
 * player. Each Execute hands Run a small function, which receives the record and the player, along
 * with the result code to report. Where the code depends on what the player finds, the function
 * writes it to a local variable that Execute returns in place of Run's own result.
 */
#include "adv/flow_commands.h"

#include "adv/script_command_control.h"
#include "adv/script_commands_internal.h"
#include "transition/bitmap_fade_mask.h"
#include "transition/transition_effect.h"

using namespace script_commands;

namespace {

constexpr int32_t kTransitionCut = 0;
constexpr int32_t kTransitionFade = 1;
constexpr int32_t kTransitionBitmapFade = 2;
constexpr int32_t kTransitionFlush = -1;
// The two frames every wait lasts beyond its time.
constexpr int32_t kWaitExtraFrames = 2;
// The colour fade's wait outlasts its transition by this much.
constexpr int32_t kColorFadeExtraMs = 120;
constexpr int32_t kEffectFadeFrames = 20;

}  // namespace

int CWaitCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandDone, [](const CScriptCommand& r, CScriptPlayer& p) {
    // At 60 frames a second, 500 ms become 30 + 2 = 32 frames. The sum is made in 64 bits and
    // capped, so a very long wait cannot wrap to a negative count.
    const int64_t frames = int64_t(MsToFrames(p, r.args[0])) + kWaitExtraFrames;
    p.Wait(frames > INT32_MAX ? INT32_MAX : int32_t(frames), r.args[1] != 0, r.args[2] != 0, r.args[3] != 0,
           r.args[4] != 0);
  });
}

int CYieldCommand::Execute(const CScriptCommand* record) {
  // The function is empty, yet Run is still called so that its pre-step takes place.
  return Run(record, GetOwner(), kCommandDone, [](const CScriptCommand&, CScriptPlayer&) {});
}

int CTransitionCommand::Execute(const CScriptCommand* record) {
  // Holds unless the skipping branch below changes it.
  int result = kCommandDone;
  Run(record, GetOwner(), kCommandDone, [&result](const CScriptCommand& r, CScriptPlayer& p) {
    if (p.IsSkipping()) {
      p.StartTransition(kTransitionCut, 0);
      result = kCommandContinue;
      return;
    }
    if (r.args[0] == kTransitionBitmapFade && !r.sargs[0].empty()) {
      // Mask and softness have to be in place before the transition starts. Softness is set only
      // along with a named mask, so args[2] has no effect when the name is empty.
      LoadBitmapFadeMask(r.sargs[0], ScreenWidth(p), ScreenHeight(p));
      SetBitmapFadeSoftness(r.args[2]);
    }
    p.StartTransition(r.args[0], MsToFrames(p, r.args[1]));
  });
  return result;
}

int CColorFadeCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandDone, [](const CScriptCommand& r, CScriptPlayer& p) {
    // Set ahead of the flush transition, which is to run in this colour.
    g_FlushColor = OpaqueColour(r.args[1], r.args[2], r.args[3]);
    p.StartTransition(kTransitionFlush, MsToFrames(p, r.args[0]));
    // The extra time is added before the conversion, in 64 bits: at 50 frames a second, 500 ms
    // give a transition of 25 frames and a wait of 31.
    p.Wait(MsToFrames(p, int64_t(r.args[0]) + kColorFadeExtraMs), false, false, false, false);
  });
}

int CQuakeStartCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    // A quake still running is ended at once, so that the new effect does not start on top of it.
    p.StopQuake(false);
    p.StartScreenEffect(r.args[0]);
  });
}

int CQuakeStopCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand&, CScriptPlayer& p) { p.StopQuake(true); });
}

int CJumpIfReplayCommand::Execute(const CScriptCommand* record) {
  int result = kCommandContinue;
  Run(record, GetOwner(), kCommandContinue, [&result](const CScriptCommand& r, CScriptPlayer& p) {
    if (!p.IsReplay()) return;
    // The jump is made here; the changed result tells the caller that the position has already
    // moved.
    p.GetCommandControl()->JumpTo(r.branch[0]);
    result = kCommandJumped;
  });
  return result;
}

int CEffectShowCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    // The effect is queued for the next transition, so it must come before the fade below, which
    // brings it in.
    p.ShowEffect(kEffectLayer, kWithNextTransition, r.args[0], r.args[1], r.args[4]);
    p.StartTransition(kTransitionFade, kEffectFadeFrames);
  });
}

int CEffectRemoveCommand::Execute(const CScriptCommand* record) {
  // Starts no transition itself, so the effect stays up until another command does.
  return Run(record, GetOwner(), kCommandContinue,
             [](const CScriptCommand&, CScriptPlayer& p) { p.RemoveLayer(kEffectLayer, kWithNextTransition); });
}

int CEffectWaitCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandDone, [](const CScriptCommand&, CScriptPlayer& p) { p.WaitForEffect(); });
}

int CMotionBlurStartCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue,
             [](const CScriptCommand& r, CScriptPlayer& p) { p.StartMotionBlur(r.args[0]); });
}

int CMotionBlurStopCommand::Execute(const CScriptCommand* record) {
  // The argument is already a frame count, so it does not go through MsToFrames.
  return Run(record, GetOwner(), kCommandContinue,
             [](const CScriptCommand& r, CScriptPlayer& p) { p.StopMotionBlur(r.args[0]); });
}
