/*
 * Removes the outgoing picture pixel by pixel on the CPU. RunOutgoing reads the picture back into
 * a surface, DissolveBlt copies the pixels still kept into a cleared CSoftwareFrame, and drawing
 * that frame lets whatever lies beneath show through the holes. Each frame starts again from the
 * picture, so no dissolve state is carried over.
 */
#include "transition/dissolve_transitions.h"

#include "image/d3d_surface.h"
#include "image/d3d_texture.h"
#include "pixel/fade/dither_fade.h"
#include "pixel/fade/random_block_fade.h"
#include "transition/software_frame.h"

bool DissolveBlt(DissolvePattern pattern, CImage* dst, CImage* src, int dx, int dy, int opacity, int level) {
  if (!dst || !src) return false;
  if (!dst->Lock()) return false;
  // From here on both images are locked, and every way out has to release both; a failed source
  // lock must give back the destination's.
  if (!src->Lock()) {
    dst->Unlock();
    return false;
  }
  SIZE ds = dst->GetSize(), ss = src->GetSize();
  BlitParams p;
  p.dstBits = dst->GetBits();
  p.srcBits = src->GetBits();
  p.dstFormat = dst->GetFormat();
  p.srcFormat = src->GetFormat();
  p.dstAlpha = dst->GetAlphaBits();
  p.srcAlpha = src->GetAlphaBits();
  p.dstWidth = ds.cx;
  p.dstHeight = ds.cy;
  p.srcWidth = ss.cx;
  p.srcHeight = ss.cy;
  p.dstPitch = dst->GetPitch();
  p.srcPitch = src->GetPitch();
  p.dstAlphaPitch = dst->GetAlphaPitch();
  p.srcAlphaPitch = src->GetAlphaPitch();
  p.dstX = dx;
  p.dstY = dy;
  // The whole source is offered and the clip rectangle is the whole destination, so dx and dy
  // alone decide the placement.
  p.srcRect = RECT{0, 0, ss.cx, ss.cy};
  p.clipRect = RECT{0, 0, ds.cx, ds.cy};
  p.opacity = opacity;
  p.level = level;
  bool ok = false;
  switch (pattern) {
    case DissolvePattern::kDitherA: ok = BltDitherFadeA(p); break;
    case DissolvePattern::kDitherB: ok = BltDitherFadeB(p); break;
    case DissolvePattern::kRandomBlock: ok = BltRandomBlockFade(p); break;
  }
  src->Unlock();
  dst->Unlock();
  return ok;
}

template <DissolvePattern P>
bool CTransitionBitT<P>::RunOutgoing(CD3DDevice* device, CTextureImage* outgoing, int progress) {
  if (!device || !outgoing) return false;
  if (progress < 1) return DrawWholePicture(outgoing);
  if (progress > 1022) return true;
  SIZE size = outgoing->GetSize();
  CD3DSurface surface;
  if (!surface.Create(size.cx, size.cy, outgoing->GetFormat())) return false;
  // One texture, or a tiled image on a device whose textures are smaller than
  // the picture.
  CSoftwareFrame frame;
  if (!frame.Create(size.cx, size.cy, D3DFMT_A8R8G8B8)) return false;
  if (!BlendTextureImageToImage(&surface, outgoing, 0, 0, 0, 0, size.cx, size.cy)) return false;
  // The dissolve leaves dropped pixels unwritten, so the frame must be zeroed first for them to be
  // transparent.
  if (!frame.GetImage()->Clear()) return false;
  // The level counts down as progress rises: 256 gives 768, which keeps about three quarters of
  // the picture.
  if (!DissolveBlt(P, frame.GetImage(), &surface, 0, 0, 255, 1024 - progress)) return false;
  return frame.Draw(0xFFFFFFFFu);
}

template class CTransitionBitT<DissolvePattern::kDitherA>;
template class CTransitionBitT<DissolvePattern::kDitherB>;
template class CTransitionBitT<DissolvePattern::kRandomBlock>;
