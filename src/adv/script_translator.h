// A translator carries out one command code: its Execute turns a record into
// calls on the owning script player and answers the command control with a
// result code. The control gets translators from an IScriptTranslatorFactory
// and hands each back after one Execute. Window thread only.
#pragma once

#include <cstdint>

#include "adv/script_command.h"
#include "adv/script_player_part.h"

// Result codes of Execute; any other value runs the same record again next frame.
constexpr int kCommandDone = 1;      // done, stop for this frame
constexpr int kCommandContinue = 2;  // done, run the next record in this frame
constexpr int kCommandJumped = 4;    // the cursor was moved; run the record there now

class CScriptTranslator : public CScriptPlayerPart {
 public:
  virtual int Execute(const CScriptCommand* record) = 0;
  ~CScriptTranslator() override = default;
};

class IScriptTranslatorFactory {
 public:
  virtual ~IScriptTranslatorFactory() = default;
  // The translator of a command code, or null when the code has none.
  virtual CScriptTranslator* Create(int32_t type) = 0;
  // Hands a translator back after use.
  virtual void Release(CScriptTranslator* translator) = 0;
};
