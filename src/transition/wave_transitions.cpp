/*
 * Shows a picture as thin strips displaced along a sine wave, for leaving, entering or both at
 * once. Each run handles the ends of the progress range first, then derives an amplitude from
 * progress and loops over the strips, with WaveShift giving the offset and DrawStrip drawing it.
 * Only the run with two pictures clears the target; in the others, what the target already holds
 * shows where a shifted strip uncovers it.
 */
#include "transition/wave_transitions.h"

#include "foundation/sine_table.h"

// The sine is scaled by 65536. The shift rounds down, not towards zero: half a sine at amplitude
// 255 gives 127, minus half gives -128.
int WaveShift(int index, int amplitude) { return int((int64_t(FixedSin(index)) * amplitude) >> 16); }

namespace {

constexpr int kStrip = 4;

// Draws the strip at pos (a row or a column) shifted by s.
void DrawStrip(CTextureImage* picture, bool columns, int pos, int s, D3DCOLOR colour) {
  SIZE size = picture->GetSize();
  float p = float(pos), sh = float(s);
  if (columns)
    picture->DrawRect(CFloatRect{p, sh, p + kStrip, float(size.cy) + sh},
                      CFloatRect{p, 0, p + kStrip, float(size.cy)}, colour);
  else
    picture->DrawRect(CFloatRect{sh, p, float(size.cx) + sh, p + kStrip},
                      CFloatRect{0, p, float(size.cx), p + kStrip}, colour);
}

int StripExtent(CTextureImage* picture, bool columns) {
  SIZE size = picture->GetSize();
  return columns ? size.cx : size.cy;
}

}  // namespace

template <bool Columns>
bool CTransitionWaveOutT<Columns>::RunOutgoing(CD3DDevice* device, CTextureImage* outgoing, int progress) {
  if (!device || !outgoing) return false;
  if (progress < 1) return DrawWholePicture(outgoing);
  if (progress > 1022) return true;
  const int amplitude = progress >> 2, extent = StripExtent(outgoing, Columns);
  // With an extent of 10, strips start at 0 and 4 and the last two pixels are left out. The index
  // grows with pos, so one wave spans 512 pixels.
  for (int pos = 0; pos + 3 < extent; pos += kStrip)
    DrawStrip(outgoing, Columns, pos, WaveShift(progress + pos, amplitude), FadeOutColour(progress));
  return true;
}

template <bool Columns>
bool CTransitionWaveInT<Columns>::RunIncoming(CD3DDevice* device, CTextureImage* incoming, int progress) {
  if (!device || !incoming) return false;
  if (progress < 1) return true;
  if (progress > 1022) return DrawWholePicture(incoming);
  // Falls from 255 to 0 as progress nears 1022, so the strips are back in place when the whole
  // picture takes over.
  const int amplitude = (1024 - progress) >> 2, extent = StripExtent(incoming, Columns);
  for (int pos = 0; pos + 3 < extent; pos += kStrip)
    DrawStrip(incoming, Columns, pos, WaveShift(pos + 1024 - progress, amplitude), FadeInColour(progress));
  return true;
}

template <bool Columns>
bool CTransitionWaveBothT<Columns>::RunBoth(CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming,
                                            int progress) {
  if (!device || !outgoing || !incoming) return false;
  if (progress < 1) return DrawWholePicture(outgoing);
  if (progress > 1022) return DrawWholePicture(incoming);
  device->ClearTarget(0xFF000000u);
  // Both halves meet at the peak: 255 at progress 511, 256 at 512.
  const int amplitude = progress < 512 ? progress >> 1 : (1024 - progress) >> 1;
  const int extent = StripExtent(incoming, Columns);
  for (int pos = 0; pos + 3 < extent; pos += kStrip) {
    // Doubling pos halves the wavelength to 256 pixels.
    const int s = WaveShift(progress + 2 * pos, amplitude);
    DrawStrip(outgoing, Columns, pos, s, 0xFFFFFFFFu);
    DrawStrip(incoming, Columns, pos, s, FadeInColour(progress));
  }
  return true;
}

template class CTransitionWaveOutT<false>;
template class CTransitionWaveOutT<true>;
template class CTransitionWaveInT<false>;
template class CTransitionWaveInT<true>;
template class CTransitionWaveBothT<false>;
template class CTransitionWaveBothT<true>;
