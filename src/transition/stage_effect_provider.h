// CTransitionEffectProvider: what a stage asks of this library (its
// transiter, its motion blur, clearing the target); install one with
// SetStageEffectProvider before building stages, and keep it alive while
// they live. Window thread only.
#pragma once

#include "app/stage_effects.h"

class CTransitionEffectProvider : public IStageEffectProvider {
 public:
  // A CTransiter3D chosen from the calling thread's window device.
  ITransiter3D* CreateTransiter() override;
  IMotionBlur3D* CreateMotionBlur() override;
  // Nothing without a device.
  void ClearTarget(uint32_t argb) override;
};
