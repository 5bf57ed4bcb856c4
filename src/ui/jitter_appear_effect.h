// Appear kinds 42 (rows shifted sideways) and 43 (columns shifted up and
// down): while animating, the image settles out of a random saw-tooth
// shimmer whose strength falls to nothing as tween A (0..256, the shared
// protocol of appear_effect_kinds.h) reaches its end.
//
// DrawAppearing, with t tween A's value and M = C x T(x, y):
//   no image or t < 1: nothing; t >= 255: the plain draw of the source
//   rectangle with colour (t x alpha / 256) << 24 | 0xFFFFFF; otherwise,
//   on the calling thread's window's device (none: nothing), the shader path
//   when the device has two texture stages and pixel shaders 1.4, else the
//   software path. Neither applies the effect's alpha.
// Shader path: texture A, a copy of the whole image (default pool); texture
//   B, the offset texture (A8R8G8B8, the image's width x 256, managed),
//   each row a chain of ramps j = n .. -n with n = Random(amp), shifted left
//   by a random phase, amp = (256 - t) x 127 / 256 (kind 43: / 512), each
//   texel 128 + j in red (kind 42) or green (kind 43) with 0x80 in the other
//   channels; a four-vertex buffer of the corners through ProjectQuadVertex;
//   the pixel program moves each read by c0 x (2 x offset - 1), clamped to
//   the image. A texture, the vertex buffer or its lock that cannot be had
//   skips the draw; whatever was made is released (a failed lock of texture
//   B only leaves it unfilled). The device state set for the draw (cull
//   none, wrap addressing on stages 0 and 1) stays; the shaders, the stream
//   and the two stages are unbound after it.
// Software path: the image read back into a surface, run-pixelated (rows for
//   kind 42, columns for 43) at level 768 + t into a cleared managed texture,
//   drawn through M with 0xFFFFFFFF; any failing step draws nothing.
// Everything made for a draw is released after it; each kind keeps one
// shader pair and one clock-seeded generator from its first shader draw to
// the end of the program. Window thread only.
#pragma once

#include "d3d/d3d_shader.h"
#include "image/texture_draw.h"
#include "ui/appear_effect_kinds.h"

class CRandom;

// The jitter programs: a pass-through vertex program and the ps.1.4 offset
// reader.
class CAppearEffectShader : public CD3DShaderPair {
 public:
  // Assembles both programs on the calling thread's window's device.
  CAppearEffectShader();

  static const char kVertexProgram[59];
  static const char kPixelProgram[243];
  static const DWORD kDeclaration[5];
};

// The corner v through M with the perspective about the reference point:
// d = 7 x max(rx, ry), c' = (rx, ry, 0) through M, v' = v through M,
// f = d / (d + v'.z); v = (v'.x + c'.x (1 - f), v'.y + c'.y (1 - f), 1 / f).
// Returns v.
CVector3* ProjectQuadVertex(CVector3* v, const D3DMATRIX* m, float rx, float ry);

// The vertex of the shader draw (format 0x204).
struct CJitterVertex {
  float x, y, z, rhw;
  float u0, v0, u1, v1;
};
constexpr DWORD kJitterVertexFormat = 0x204;  // XYZRHW | TEX2

class CJitterAppearEffect : public CTweenAppearEffect {
 public:
  // columns: kind 43.
  explicit CJitterAppearEffect(bool columns);
  void DrawAppearing(const D3DMATRIX* matrix) override;

  // One row of the offset texture: width texels from the generator with
  // this amplitude (for the draw and its tests).
  static void FillOffsetRow(uint32_t* row, int width, uint32_t amp, bool columns, CRandom& random);
  static uint32_t OffsetTexel(int j, bool columns);

 private:
  void DrawShader(class CD3DDevice* device, const D3DMATRIX* m, int t);
  void DrawSoftware(const D3DMATRIX* m, int t);

  bool m_Columns;
};

class CAppearEffect42 : public CJitterAppearEffect {
 public:
  CAppearEffect42() : CJitterAppearEffect(false) {}
};

class CAppearEffect43 : public CJitterAppearEffect {
 public:
  CAppearEffect43() : CJitterAppearEffect(true) {}
};
