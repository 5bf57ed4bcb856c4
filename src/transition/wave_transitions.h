// Trans_Wave1 to Trans_Wave6: the picture cut into strips 4 pixels thick
// (rows for 1 to 3, columns for 4 to 6), each shifted sideways by
// s = (FixedSin(index) * amplitude) >> 16 while the picture fades.
// A row strip at y draws source (0, y, w, y + 4) at (s, y, w + s, y + 4); a
// column strip at x draws (x, 0, x + 4, h) at (x, s, x + 4, h + s). Strips
// start at 0, 4, 8 ... while start + 3 < extent; a thinner remainder is not
// drawn.
//   Wave1, 4 (kind 1): amplitude progress >> 2, index progress + y, alpha
//     255 - (progress >> 2).
//   Wave2, 5 (kind 2): amplitude (1024 - progress) >> 2, index
//     y + 1024 - progress, alpha progress >> 2.
//   Wave3, 6 (kind 3): the target cleared to opaque black; amplitude
//     progress >> 1 below 512, else (1024 - progress) >> 1; index
//     progress + 2y; each outgoing strip opaque, then the incoming strip with
//     the same shift at alpha progress >> 2.
// Between the ends every run answers true. Draw failures are not detected.
#pragma once

#include "transition/transition_effect.h"

// The shift of one strip.
int WaveShift(int index, int amplitude);

template <bool Columns>
class CTransitionWaveOutT : public CTransitionEffect {
 public:
  int GetKind() override { return 1; }
  bool RunOutgoing(CD3DDevice* device, CTextureImage* outgoing, int progress) override;
};
template <bool Columns>
class CTransitionWaveInT : public CTransitionEffect {
 public:
  int GetKind() override { return 2; }
  bool RunIncoming(CD3DDevice* device, CTextureImage* incoming, int progress) override;
};
template <bool Columns>
class CTransitionWaveBothT : public CTransitionEffect {
 public:
  int GetKind() override { return 3; }
  bool RunBoth(CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming, int progress) override;
};

class CTransitionWave1 : public CTransitionWaveOutT<false> {};
class CTransitionWave2 : public CTransitionWaveInT<false> {};
class CTransitionWave3 : public CTransitionWaveBothT<false> {};
class CTransitionWave4 : public CTransitionWaveOutT<true> {};
class CTransitionWave5 : public CTransitionWaveInT<true> {};
class CTransitionWave6 : public CTransitionWaveBothT<true> {};
