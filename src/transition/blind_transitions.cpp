/*
 * Uncovers the incoming picture through bands that widen with progress, leaving what is already on
 * the target visible in the gaps. RunIncoming settles the two ends, picks the colour, then hands
 * over to DrawSlats, where all slats share one opening, or to DrawWave, where each band starts
 * later than the one before. Nothing is kept between calls.
 */
#include "transition/blind_transitions.h"

#include <algorithm>

namespace {

constexpr int kSlat = 32;

// The picture's rectangle (l, t, r, b) drawn in its own place.
void DrawInPlace(CTextureImage* picture, int l, int t, int r, int b, D3DCOLOR colour) {
  picture->DrawAt(float(l), float(t), CFloatRect{float(l), float(t), float(r), float(b)}, colour);
}

bool DrawSlats(CTextureImage* picture, bool columns, int progress, D3DCOLOR colour) {
  const SIZE size = picture->GetSize();
  // Rounds down: 512 opens 16 of 32 pixels, while 1022 still opens just 31. The last line of a
  // slat therefore appears when RunIncoming switches to the whole picture.
  const int open = progress * kSlat / 1024;
  if (columns)
    for (int x = 0; x < size.cx; x += kSlat) DrawInPlace(picture, x, 0, x + open, size.cy, colour);
  else
    for (int y = 0; y < size.cy; y += kSlat) DrawInPlace(picture, 0, y, size.cx, y + open, colour);
  return true;
}

bool DrawWave(CTextureImage* picture, BlindPattern pattern, int progress, D3DCOLOR colour) {
  const SIZE size = picture->GetSize();
  const int w = size.cx, h = size.cy;
  const bool vertical = pattern == BlindPattern::kFromTop || pattern == BlindPattern::kFromBottom;
  const int extent = vertical ? h : w;
  const int band = extent >> 4;
  // Below 16 pixels the band is 0, which would divide by zero in the next step.
  if (band == 0) return false;
  // The first term covers the delay of 4 per band, the added band lets the last one open fully. An
  // extent of 480 gives band 30 and 64 + 30 = 94, so 47 at progress 512.
  const int sweep = ((4 * extent) / band + band) * progress / 1024;
  if (extent <= 0) return true;
  for (int k = 0; k * band < extent; ++k) {
    const int opening = sweep - 4 * k;
    // Openings shrink with k, so the first closed band ends the wave. With a sweep of 47, band 4
    // is full, band 5 shows 27, band 11 shows 3 and band 12 stops.
    if (opening <= 0) return false;
    const int v = std::min(opening, band), at = k * band;
    switch (pattern) {
      case BlindPattern::kFromTop: DrawInPlace(picture, 0, at, w, at + v, colour); break;
      case BlindPattern::kFromLeft: DrawInPlace(picture, at, 0, at + v, h, colour); break;
      case BlindPattern::kFromBottom: DrawInPlace(picture, 0, h - at - v, w, h - at, colour); break;
      default: DrawInPlace(picture, w - at - v, 0, w - at, h, colour); break;
    }
  }
  return true;
}

}  // namespace

template <BlindPattern Pattern, bool Fade>
bool CTransitionBlindT<Pattern, Fade>::RunIncoming(CD3DDevice* device, CTextureImage* incoming, int progress) {
  if (!device || !incoming) return false;
  if (progress <= 0) return true;
  if (progress >= 1023) return DrawWholePicture(incoming);
  const D3DCOLOR colour = Fade ? FadeInColour(progress) : 0xFFFFFFFFu;
  if (Pattern == BlindPattern::kRows || Pattern == BlindPattern::kColumns)
    return DrawSlats(incoming, Pattern == BlindPattern::kColumns, progress, colour);
  return DrawWave(incoming, Pattern, progress, colour);
}

template class CTransitionBlindT<BlindPattern::kRows, false>;
template class CTransitionBlindT<BlindPattern::kRows, true>;
template class CTransitionBlindT<BlindPattern::kColumns, false>;
template class CTransitionBlindT<BlindPattern::kColumns, true>;
template class CTransitionBlindT<BlindPattern::kFromTop, false>;
template class CTransitionBlindT<BlindPattern::kFromTop, true>;
template class CTransitionBlindT<BlindPattern::kFromLeft, false>;
template class CTransitionBlindT<BlindPattern::kFromLeft, true>;
template class CTransitionBlindT<BlindPattern::kFromBottom, false>;
template class CTransitionBlindT<BlindPattern::kFromBottom, true>;
template class CTransitionBlindT<BlindPattern::kFromRight, false>;
template class CTransitionBlindT<BlindPattern::kFromRight, true>;
