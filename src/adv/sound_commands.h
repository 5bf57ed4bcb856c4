// The translators of the music (30-34), sound-effect (35-39) and voice (41-45)
// commands and of the stop-all-sounds command (40). Each runs the pre-step,
// then calls the owning player's sound channels, and answers kCommandContinue.
//
// Arguments: args[0] the slot (voice commands: script voice slot, channel slot
// args[0] + 1), args[1] the volume 0..100 or the pan (the channels scale both),
// or the fade-out ms of a stop; args[2] the pan of a play or the ms of a volume
// or pan fade; args[3] the fade-in ms of a play; args[4] the repeat count of a
// sound-effect or voice play (0 loops, n plays n times; music always loops);
// sargs[0] the file of a play. Times are passed as milliseconds, unscaled.
// Every play marks its file heard for the music room (music: before the load
// and again after the play); the voice play and both voice stops first stop
// the player's voice list. A player without channels still runs the pre-step
// and the marks. Window thread only.
#pragma once

#include "adv/script_translator.h"

class CBgmPlayCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CBgmStopCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CBgmStopAllCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CBgmVolumeCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CBgmPanCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CSePlayCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CSeStopCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CSeStopAllCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CSeVolumeCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CSePanCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CSoundStopAllCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CVoicePlayCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CVoiceStopCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CVoiceStopAllCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CVoiceVolumeCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CVoicePanCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
