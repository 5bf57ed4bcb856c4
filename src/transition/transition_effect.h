// CTransitionEffect: the contract of every screen transition effect, and the
// three effects that need no family of their own (None, Fade, Flush).
//
// Progress runs from 0 (nothing done) to 1024 (done). An effect's kind says
// which captured pictures it needs: 0 none (Run), 1 the outgoing set
// (RunOutgoing), 2 the incoming set (RunIncoming), 3 both (RunBoth). Common
// rules of every run: a null device or a needed picture missing answers false
// and draws nothing; below progress 1 the start state is drawn (kinds 1 and 3
// draw the outgoing picture whole, kind 2 draws nothing), from 1023 on the end
// state (kind 1 draws nothing, kinds 2 and 3 draw the incoming picture whole).
// "Whole" means DrawImage at (0, 0) with 0xFFFFFFFF. Before a run the target
// shows the incoming set for kinds 0 and 1 and the outgoing set for kind 2; a
// kind-3 effect covers the whole screen itself.
//
// Effects hold no data: anything needed across frames lives outside them,
// so one object could serve any number of transitions. Window thread only.
#pragma once

#include <cstdint>

#include "d3d/d3d_device.h"
#include "image/texture_image.h"

class CTransitionEffect {
 public:
  virtual int GetKind() = 0;
  // The base run operations draw nothing and answer false.
  virtual bool Run(CD3DDevice* device, int progress);
  virtual bool RunOutgoing(CD3DDevice* device, CTextureImage* outgoing, int progress);
  virtual bool RunIncoming(CD3DDevice* device, CTextureImage* incoming, int progress);
  virtual bool RunBoth(CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming, int progress);
  virtual ~CTransitionEffect() = default;
};

// The colour Trans_Flush clears to; the ADV colour fade sets it. Initially
// opaque white; it keeps its last value for the life of the process.
extern uint32_t g_FlushColor;

// Shared steps of the effects.
// DrawImage at (0, 0) with opaque white.
bool DrawWholePicture(CTextureImage* picture);
// alpha << 24 | 0x00FFFFFF for alpha = progress >> 2 (fading in) and
// 255 - (progress >> 2) (fading out).
inline D3DCOLOR FadeInColour(int progress) { return D3DCOLOR(uint32_t(progress >> 2) << 24 | 0x00FFFFFFu); }
inline D3DCOLOR FadeOutColour(int progress) {
  return D3DCOLOR(uint32_t(255 - (progress >> 2)) << 24 | 0x00FFFFFFu);
}

// Trans_None: draws nothing, the incoming set shows from the first frame.
class CTransitionNone : public CTransitionEffect {
 public:
  int GetKind() override { return 0; }
  bool Run(CD3DDevice* device, int progress) override;
};

// Trans_Fade: the outgoing picture over the incoming set with alpha
// 255 - (progress >> 2).
class CTransitionFade : public CTransitionEffect {
 public:
  int GetKind() override { return 1; }
  bool RunOutgoing(CD3DDevice* device, CTextureImage* outgoing, int progress) override;
};

// Trans_Flush: every frame cleared to g_FlushColor (progress ignored).
class CTransitionFlush : public CTransitionEffect {
 public:
  int GetKind() override { return 0; }
  bool Run(CD3DDevice* device, int progress) override;
};
