// The translators of the waits, the stage transitions, the whole-screen
// effects and the only branch: wait (2), yield (6), transition (9), colour
// fade (50), quake start (53) and stop (54), jump if replay (60), effect show
// (71), remove (72) and wait (73), motion blur start (74) and stop (75). The
// no-op codes are CNopCommand. Each runs the pre-step, then calls its owning
// script player.
//
// Times are ms, made frames as FPS x ms / 1000 (FPS the system data's); the
// player speed-scales waits (unless forced) and transition frames.
//   2  Wait(frames of args[0] + 2, args[1] forced, args[2] until click,
//      args[3] click ends, args[4] cancel ends); kCommandDone.
//   6  nothing; kCommandDone.
//   9  skipping: transition 0 over 0 frames (waiting changes at once) and
//      kCommandContinue. Else, for transition 2 with a mask name in sargs[0],
//      the mask-bitmap fade's mask is loaded at screen size with softness
//      args[2] (an empty name keeps the mask there is); then transition
//      args[0] over the frames of args[1]; kCommandDone.
//  50  the flush colour becomes ARGB(255, args[1..3]), the flush transition
//      (-1) runs over the frames of args[0], and a wait of the frames of
//      args[0] + 120 starts in the same frame; kCommandDone.
//  53  the quake stopped at once, then the player's screen effect args[0];
//  54  the quake stopped gradually; kCommandContinue.
//  60  the replay player jumps to branch[0] (kCommandJumped; a cut link, 0,
//      ends the script); the story player goes on (kCommandContinue).
//  71  the effect host on layer 100001 with the next transition (sequence
//      args[0], parameters args[1] and args[4]), then transition 1 over 20
//      frames; 72 removes it with the next transition; kCommandContinue.
//  73  waits last while the effect host runs, until the player's reset;
//      kCommandDone.
//  74  motion blur of strength args[0]; 75 its stop over args[0] frames (not
//      converted); kCommandContinue.
// Window thread only.
#pragma once

#include "adv/script_translator.h"

class CWaitCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CYieldCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CTransitionCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CColorFadeCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CQuakeStartCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CQuakeStopCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CJumpIfReplayCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CEffectShowCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CEffectRemoveCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CEffectWaitCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CMotionBlurStartCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CMotionBlurStopCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
