/*
 * Hands a stage newly allocated transition helpers, each null when its allocation fails, so a
 * caller has to test the pointer before using it.
 */
#include "transition/stage_effect_provider.h"

#include <new>

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "transition/motion_blur.h"
#include "transition/transiter.h"

ITransiter3D* CTransitionEffectProvider::CreateTransiter() { return new (std::nothrow) CTransiter3D(); }

IMotionBlur3D* CTransitionEffectProvider::CreateMotionBlur() { return new (std::nothrow) CMotionBlur3D(); }

void CTransitionEffectProvider::ClearTarget(uint32_t argb) {
  if (CD3DDevice* device = GetD3DDevice()) device->ClearTarget(argb);
}
