/*
 * Runs only the common pre-step, then lets the script carry on.
 */
#include "adv/nop_command.h"

#include "adv/prepare_command.h"

int CNopCommand::Execute(const CScriptCommand* record) {
  PrepareCommand(record, GetOwner());
  return kCommandContinue;
}
