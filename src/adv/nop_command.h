// The translator of the codes that do nothing beyond the common pre-step
// (0, 1, 7, 8, 46, 47, 80, and any code outside 0..199).
#pragma once

#include "adv/script_translator.h"

class CNopCommand : public CScriptTranslator {
 public:
  // Runs the pre-step and answers kCommandContinue.
  int Execute(const CScriptCommand* record) override;
};
