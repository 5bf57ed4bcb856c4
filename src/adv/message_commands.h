// The translators of the message window's commands: show window (3), hide
// window (4), message (5), the voice list (48) and the backlog-only log entry
// (89). Each runs the pre-step, then calls its owning script player.
//
// Message: sargs[0] speaker, sargs[1] text, sargs[2] voice (normalised, see
// NormalizeVoiceFileName), args[0] voice volume, args[1] voice pan; the voice
// type is the system data's for the normalised name. The player takes the
// message, then its text is requested (the window at once when skipping or
// with screen effects off) and stands whole at once at text speed 100 or
// while skipping. Answers kCommandDone: no command runs while the text stands.
//
// Log entry: as the message's record, but the voice is only emptied when it is
// exactly "voice\.ogg"; it goes into the backlog only. Answers kCommandContinue.
//
// Voice list: sargs[0] holds one name a line (the first field of each
// non-empty line: a name ends at a blank or a comma); "voice\.ogg" is
// dropped, every other name normalised without its empty case; the first
// kVoiceListLength names replace the player's list (the rest are logged and
// dropped) and the list starts playing; a list with no name plays nothing.
// Answers kCommandContinue.
//
// Show and hide window answer kCommandDone. Window thread only.
#pragma once

#include <string>

#include "adv/script_translator.h"

// The names a voice-list command hands the player.
constexpr int kVoiceListLength = 20;

// "voice\.ogg" (exactly) becomes empty; any other non-empty name gets
// "voice\" in front and ".ogg" behind unless it has them already.
std::string NormalizeVoiceFileName(const std::string& name);

class CShowWindowCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CHideWindowCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CMessageCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CLogEntryCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CVoiceListCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
