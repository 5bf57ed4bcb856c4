// Trans_BitmapFade: the outgoing picture dissolves into the incoming set in
// the order of the bitmap-fade mask (bitmap_fade_mask.h): every pixel keeps
// its colour and loses its opacity at its own time, dark mask pixels first.
//
// CTransitionBitmapFade is a kind-1 effect. Below progress 1 it draws the
// picture whole, from 1023 on nothing (true). In between it picks a way per
// frame (ChooseBitmapFadePath):
//   - plain fade (as Trans_Fade, alpha 255 - (progress >> 2)) on a device
//     with at most one texture blend stage, for a picture of more than one
//     tile, and while no mask is loaded;
//   - the shader path on a device with pixel shader 1.2 when the softness is
//     255 and the mask texture is loaded: one quad over the viewport, stage 0
//     the picture, stage 1 the mask texture with the same coordinates, alpha
//     1 - saturate(2 f - m) for f = progress / 1024 and m the mask's alpha;
//   - otherwise the software path: the mask-alpha blit (mask_alpha.h) writes
//     the ramp of this frame into a new A8R8G8B8 texture of half the
//     picture's size (the mask read at every second pixel), and one
//     pre-transformed quad draws the picture's colour with that alpha,
//     stretched by stage 0's filter.
// Both mask paths blend SRCALPHA / INVSRCALPHA. Afterwards the vertex shader
// (and the pixel shader, the vertex buffer) and the textures of stages 0 and
// 1 are unbound; the other states stay as set (the software path leaves
// stage 0 clamped, cull CCW, and its two stages' colour and alpha
// operations). Per frame the shader path makes and releases a vertex buffer
// and the software path makes and destroys its alpha texture.
//
// Failures: a null device or picture, a device without capabilities: false,
// nothing drawn. A picture without a first tile, a vertex buffer that cannot
// be made or locked, an alpha texture that cannot be made (a picture under
// 2 pixels wide or high): false. A failed blit (texture not locked) is not
// checked: the frame draws what the texture holds.
//
// The shader pair CBitmapFadeShader is one function-local object of the
// shader path, made on its first use; window thread only, no lock.
#pragma once

#include "d3d/d3d_shader.h"
#include "transition/transition_effect.h"

class CTransitionBitmapFade : public CTransitionEffect {
 public:
  int GetKind() override { return 1; }
  bool RunOutgoing(CD3DDevice* device, CTextureImage* outgoing, int progress) override;
};

enum class BitmapFadePath { kPlainFade, kShader, kSoftware };
// The way a middle frame is drawn on that device for that picture with the
// mask as it is now; kPlainFade for a null device, picture or capabilities.
BitmapFadePath ChooseBitmapFadePath(CD3DDevice* device, CTextureImage* outgoing);

// The program pair of the shader path.
class CBitmapFadeShader : public CD3DShaderPair {
 public:
  // The program texts: 62 and 130 characters, each line ending in tabs and
  // a line feed, an empty line last.
  static const char kVertexProgram[];
  static const char kPixelProgram[];
  static const DWORD kDeclaration[4];

  // Assembles both programs (their results are ignored).
  CBitmapFadeShader();
};
