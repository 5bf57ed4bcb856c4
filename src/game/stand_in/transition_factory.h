// The main loop's transition factory. Until the transition layer exists it
// makes no effect: every transition of the stage is then a plain cut.
#pragma once

#include "app/stage_object.h"

class CTransitionFactory : public ITransitionFactory {
 public:
  CTransitionEffect* Create(int /*id*/) override { return nullptr; }
  // Nothing is ever made, so only null arrives here.
  void Destroy(CTransitionEffect* /*effect*/) override {}
};
