// The mask-alpha blit: writes into the alpha channel of a destination the
// opacity every pixel of the outgoing picture has at one level of the
// mask-bitmap fade. The opacity of a pixel is ramp[m], m being the byte of
// the installed mask under it; the source image is never read and the colour
// channels are kept.
//
// The ramp, built once per call from the clamped level L (0..1024), the
// clamped opacity O (0..255) and the mask's softness s (0..255):
//   B = ((L * (s + 256)) / 1024) * 256
//   ramp[i] = clamp(510 - (B - 256 * i) / (s + 1) - O, 0, 255)
// with both divisions truncating toward zero. At O = 255 low mask bytes lose
// their opacity first; softness 255 fades each pixel over about half the
// transition, softness 0 makes a step at i = L / 4.
//
// Sampling: the clipped area is written row by row; destination pixel
// (x1 + c, y1 + r) takes the mask byte at column 2 * ((x1 - x0) + c) and row
// 2 * ((y1 - y0) + r), (x0, y0) being the destination point before clipping
// and (x1, y1) after: one destination pixel stands for the top-left byte of
// a 2 x 2 block of the mask. Coordinates past the mask's width or height wrap
// around (the mask repeats, as its loader repeats a small picture), so no
// caller can read outside it.
//
// Workers, one per destination format (the source format need only be one of
// the ten): BltMaskAlpha_A8R8G8B8 (alpha byte = ramp[m]), BltMaskAlpha_A1R5G5B5
// (top bit set when ramp[m] is not 0), BltMaskAlpha_A4R4G4B4 (top nibble =
// ramp[m] >> 4), BltMaskAlpha_A8R3G3B2 (high byte = ramp[m]); the six formats
// without alpha share BltMaskAlpha_NoAlpha, which checks, clips, builds the
// ramp and writes nothing. Each worker answers false for null destination
// bits or no mask (nothing written), else true, also when clipping leaves
// nothing. Only the alpha bits of the clipped area are written.
//
// The mask lives above the pixel library: its owner installs itself with
// SetMaskAlphaSource. No source installed, or a source without bits, is
// "no mask". Window thread only (the source is read without a lock); no
// allocation, no log.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_format.h"

// What the workers read of the mask: one byte per pixel, rows from the top.
class IMaskAlphaSource {
 public:
  // The pixels, null when no mask is held.
  virtual const BYTE* GetBits() = 0;
  virtual int GetPitch() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  // 0..255.
  virtual int GetSoftness() = 0;

 protected:
  ~IMaskAlphaSource() = default;
};

// Installs the mask the workers read (null: none). The pointer is published
// atomically; the source must outlive every later call.
void SetMaskAlphaSource(IMaskAlphaSource* source);
IMaskAlphaSource* GetMaskAlphaSource();

// The 256-entry ramp for a level, an opacity and a softness (each clamped as
// the workers clamp them: level 0..1024, opacity and softness 0..255).
void BuildMaskAlphaRamp(int32_t level, int32_t opacity, int32_t softness, BYTE (&ramp)[256]);

// The worker of the destination format; false when either format code is
// not one of the ten (nothing written).
bool BltMaskAlpha(BlitParams params);

// The worker of a destination format with alpha.
template <class D>
struct BltMaskAlphaCell {
  static_assert(D::kHasAlpha, "formats without alpha share BltMaskAlpha_NoAlpha");
  static bool Run(const BlitParams& p);
};
bool BltMaskAlpha_NoAlpha(const BlitParams& p);

inline constexpr auto& BltMaskAlpha_A8R8G8B8 = BltMaskAlphaCell<FmtA8R8G8B8>::Run;
inline constexpr auto& BltMaskAlpha_A1R5G5B5 = BltMaskAlphaCell<FmtA1R5G5B5>::Run;
inline constexpr auto& BltMaskAlpha_A4R4G4B4 = BltMaskAlphaCell<FmtA4R4G4B4>::Run;
inline constexpr auto& BltMaskAlpha_A8R3G3B2 = BltMaskAlphaCell<FmtA8R3G3B2>::Run;

// The worker BltMaskAlpha picks for a destination format code; null for a
// code outside the ten.
using MaskAlphaWorker = bool (*)(const BlitParams&);
MaskAlphaWorker FindMaskAlphaWorker(int32_t dstFormat);
