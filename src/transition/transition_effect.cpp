/*
 * Supplies the failing defaults for run operations an effect does not override, and the drawing of
 * the none, fade and flush effects.
 */
#include "transition/transition_effect.h"

uint32_t g_FlushColor = 0xFFFFFFFFu;

bool CTransitionEffect::Run(CD3DDevice*, int) { return false; }
bool CTransitionEffect::RunOutgoing(CD3DDevice*, CTextureImage*, int) { return false; }
bool CTransitionEffect::RunIncoming(CD3DDevice*, CTextureImage*, int) { return false; }
bool CTransitionEffect::RunBoth(CD3DDevice*, CTextureImage*, CTextureImage*, int) { return false; }

bool DrawWholePicture(CTextureImage* picture) { return picture->DrawImage(0.0f, 0.0f, 0xFFFFFFFFu); }

bool CTransitionNone::Run(CD3DDevice*, int) { return true; }

bool CTransitionFade::RunOutgoing(CD3DDevice* device, CTextureImage* outgoing, int progress) {
  if (!device || !outgoing) return false;
  if (progress < 1) return DrawWholePicture(outgoing);
  if (progress >= 1023) return true;
  // Progress 512 gives alpha 255 - 128 = 127; at 1023 it would reach 0, so skipping the draw from
  // there on loses nothing.
  return outgoing->DrawImage(0.0f, 0.0f, FadeOutColour(progress));
}

bool CTransitionFlush::Run(CD3DDevice* device, int) {
  if (!device) return false;
  return device->ClearTarget(g_FlushColor);
}
