// Trans_ZyamiZyami1 (rows torn sideways) and Trans_ZyamiZyami2 (columns torn
// up and down), kind 3: picture noise like a disturbed video signal. The
// drawn picture P is the outgoing one below progress 512, torn more and
// more, and the incoming one from 512 on, torn less and less. Progress <= 0
// draws the outgoing picture whole, >= 1023 the incoming one.
//
// Shader path, when the device has two texture blend stages and pixel
// shader 1.4 and the outgoing picture is one tile: one quad of P through the
// CZyamiShader programs, which move each pixel's texture coordinate by
// c0 x (2 x displacement - 1) and clamp it to the picture (past the far edge
// the last texel, below 0 the first). The displacement texture (A8R8G8B8,
// managed, L x 256 with L = w for rows and h for columns) is filled anew
// every frame from the effect's generator, row by row (FillZyamiRow) with the
// amplitude M = ZyamiAmplitude(progress, A), A = 127 (rows) or 100
// (columns); screen row y (column x) reads displacement row y mod 256
// (x mod 256). Constants: c0 = 100 / w (rows) or 100 / h (columns),
// c1 = (w / TW, h / TH), c2 = 0, c3 = one texel; stage 0 wraps except for
// rows in the second half (clamp), stage 1 wraps; blend SRCALPHA /
// INVSRCALPHA. Afterwards no shaders, stream or textures on stages 0 and 1
// are bound. A displacement texture or vertex buffer that cannot be made or
// locked gives false with nothing drawn.
//
// Software path (otherwise): P read back into a surface, redrawn by the run
// pixelation of rows (columns) at ZyamiSoftwareLevel(progress) into a cleared
// managed texture of P's size and format, drawn whole at (0, 0); any failed
// step gives false with nothing drawn.
//
// A displacement texture the device makes in another format than A8R8G8B8
// (the texture's fall-back) cannot hold the 32-bit texels: it is released and
// the frame takes the software path.
//
// Each run operation keeps one CZyamiShader and one clock-seeded CRandom,
// made on its first shader-path frame and kept to the end of the program.
// Window thread only.
#pragma once

#include <cstdint>

#include "foundation/random.h"
#include "transition/transition_effect.h"
#include "ui/jitter_appear_effect.h"

// The noise programs: the pass-through vertex program and the ps.1.4
// displacement reader, the texts of the jitter appear effect. Recreate
// follows the current window's resets and makes again what a destroyed
// device took.
class CZyamiShader : public CAppearEffectShader {};

// The shader path's test: two blend stages, pixel shader 1.4, and an
// outgoing picture of one tile.
bool UsesZyamiShader(CD3DDevice* device, CTextureImage* outgoing);
// M: progress x a / 512 below 512, else (512 - progress) x a / 512 + a
// (integer quotients truncated towards zero).
int ZyamiAmplitude(int progress, int a);
// The run pixelation's level: 1024 - progress / 2 below 512, else
// 768 + (progress - 512) / 2.
int ZyamiSoftwareLevel(int progress);
// The displacement texel of offset j: 128 + j in red (rows) or green
// (columns), 0x80 in the other channels.
uint32_t ZyamiTexel(int j, bool columns);
// One row of length texels: skip = Random(m); then runs with half-length
// r = Random(m) (rows) or Random(m / 2) + m / 2 (columns): r = 0 writes one
// neutral texel, else offsets r, r - 1 ... -r, the first skip of the row's
// steps dropped, until the row is full.
void FillZyamiRow(uint32_t* row, int length, int m, bool columns, CRandom& random);

template <bool Columns>
class CTransitionZyamiZyamiT : public CTransitionEffect {
 public:
  int GetKind() override { return 3; }
  bool RunBoth(CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming, int progress) override;
};

class CTransitionZyamiZyami1 : public CTransitionZyamiZyamiT<false> {};
class CTransitionZyamiZyami2 : public CTransitionZyamiZyamiT<true> {};
