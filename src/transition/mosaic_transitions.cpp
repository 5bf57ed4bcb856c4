/*
 * Pixelates pictures by shrinking them into a corner of the render target and stretching the small
 * copy back over the full area. RunBoth derives the divisor from progress, and ReducedSize,
 * ShrinkIntoCorner and StretchCorner do the work in that order. The plain variant swaps pictures
 * halfway, when the blocks are coarsest; the fading one blends both.
 */
#include "transition/mosaic_transitions.h"

#include "image/d3d_surface.h"

SIZE ReducedSize(ShrinkAxes axes, SIZE full, int k) {
  SIZE r = full;
  // The enum values are bit flags, so kBoth passes both tests. With k = 4, 640 x 480 becomes 160 x
  // 480 for kWidth and 160 x 120 for kBoth. k must not be 0.
  if (int(axes) & int(ShrinkAxes::kWidth)) r.cx = full.cx / k;
  if (int(axes) & int(ShrinkAxes::kHeight)) r.cy = full.cy / k;
  return r;
}

void ShrinkIntoCorner(CTextureImage* picture, CD3DSurface* target, SIZE full, SIZE reduced) {
  picture->DrawRect(CFloatRect{0, 0, float(reduced.cx), float(reduced.cy)},
                    CFloatRect{0, 0, float(full.cx), float(full.cy)}, 0xFFFFFFFFu);
  // Overwrites the picture's own top-left corner, so its full image is gone afterwards and
  // StretchCorner must be given the same reduced size.
  picture->UploadFromSurface(target, 0, 0, 0, 0, reduced.cx, reduced.cy);
}

void StretchCorner(CTextureImage* picture, SIZE full, SIZE reduced, D3DCOLOR colour) {
  picture->DrawRect(CFloatRect{0, 0, float(full.cx), float(full.cy)},
                    CFloatRect{0, 0, float(reduced.cx), float(reduced.cy)}, colour);
}

template <ShrinkAxes A, bool Fade>
bool CTransitionMosaicT<A, Fade>::RunBoth(CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming,
                                          int progress) {
  if (!device || !outgoing || !incoming) return false;
  if (progress < 1) return DrawWholePicture(outgoing);
  if (progress > 1022) return DrawWholePicture(incoming);
  CD3DSurface target;
  if (!target.Attach(device->GetRenderTargetSurface())) return false;
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  SIZE full = incoming->GetSize();
  if (!Fade) {
    CTextureImage* picture = progress < 512 ? outgoing : incoming;
    // The divisor peaks at the swap: 63 at progress 511 and 64 at 512, where a width of 640 is
    // left with 10 samples.
    int k = progress < 512 ? progress >> 3 : (1024 - progress) >> 3;
    if (k == 0) k = 1;
    SIZE reduced = ReducedSize(A, full, k);
    ShrinkIntoCorner(picture, &target, full, reduced);
    StretchCorner(picture, full, reduced, 0xFFFFFFFFu);
    return true;
  }
  int kOut = progress > 15 ? progress >> 4 : 1;
  int kIn = (1024 - progress) >> 4;
  if (kIn <= 0) kIn = 1;
  SIZE rOut = ReducedSize(A, full, kOut), rIn = ReducedSize(A, full, kIn);
  // Both pictures pass through the same corner of the target, so each is copied back before the
  // next is drawn, and stretching waits until both are done.
  ShrinkIntoCorner(outgoing, &target, full, rOut);
  ShrinkIntoCorner(incoming, &target, full, rIn);
  StretchCorner(outgoing, full, rOut, 0xFFFFFFFFu);
  StretchCorner(incoming, full, rIn, FadeInColour(progress));
  return true;
}

template class CTransitionMosaicT<ShrinkAxes::kWidth, false>;
template class CTransitionMosaicT<ShrinkAxes::kHeight, false>;
template class CTransitionMosaicT<ShrinkAxes::kBoth, false>;
template class CTransitionMosaicT<ShrinkAxes::kWidth, true>;
template class CTransitionMosaicT<ShrinkAxes::kHeight, true>;
template class CTransitionMosaicT<ShrinkAxes::kBoth, true>;
