// CBlitImage: the front ends of the alpha blend and of the stretch.
#include "pixel/blend/blt_alpha_blend.h"
#include "pixel/blend/stretch_blit.h"
#include "pixel/copy/blit_image_internal.h"

using pixel_copy::IsEmptyRect;
using pixel_copy::Refuses;

// --- Alpha blend ---

bool CBlitImage::BlendImage(CBlitImage* src, int x, int y, int opacity) {
  if (src == nullptr) return false;
  const SIZE size = src->GetSize();
  return BlendBlt(src, x, y, 0, 0, size.cx, size.cy, opacity);
}

bool CBlitImage::BlendBlt(CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight, int srcBottom,
                          int opacity) {
  const SIZE size = GetSize();
  return BlendBlt(src, dx, dy, srcLeft, srcTop, srcRight, srcBottom, 0, 0, size.cx, size.cy, opacity);
}

bool CBlitImage::BlendBlt(CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight, int srcBottom,
                          int clipLeft, int clipTop, int clipRight, int clipBottom, int opacity) {
  return BlendBlt(BlitTag{}, src, dx, dy, RECT{srcLeft, srcTop, srcRight, srcBottom},
                  RECT{clipLeft, clipTop, clipRight, clipBottom}, opacity, 0);
}

bool CBlitImage::BlendBlt(BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity,
                          int level) {
  return RunBlit(&BltAlphaBlend, tag, src, dx, dy, srcRect, clipRect, opacity, level);
}

// --- Stretch ---

namespace {

// The stretch refusals, in order: as a plain blit's, with the destination
// rectangle tested before the source rectangle.
bool RefusesStretch(CBlitImage* dst, CBlitImage* src, const RECT& dstRect, const RECT& srcRect,
                    const RECT& clipRect, const CImageLock& dstLock, const CImageLock& srcLock) {
  return src == nullptr || !dst->IsValid() || !src->IsValid() || IsEmptyRect(dstRect) ||
         Refuses(dst, src, srcRect, clipRect, dstLock, srcLock);
}

// The stretch record from both images (both locked) and the arguments.
StretchBlitParams MakeStretchBlitParams(CBlitImage* dst, CBlitImage* src, RECT dstRect, RECT srcRect, RECT clipRect,
                                        int opacity, int level) {
  const BlitParams b = dst->MakeBlitParams(src, 0, 0, srcRect, clipRect, opacity, level);
  StretchBlitParams p;
  p.dstBits = b.dstBits;
  p.srcBits = b.srcBits;
  p.dstFormat = b.dstFormat;
  p.srcFormat = b.srcFormat;
  p.dstAlpha = b.dstAlpha;
  p.srcAlpha = b.srcAlpha;
  p.useColorKey = b.useColorKey;
  p.colorKey = b.colorKey;
  p.dstWidth = b.dstWidth;
  p.dstHeight = b.dstHeight;
  p.srcWidth = b.srcWidth;
  p.srcHeight = b.srcHeight;
  p.dstPitch = b.dstPitch;
  p.srcPitch = b.srcPitch;
  p.dstAlphaPitch = b.dstAlphaPitch;
  p.srcAlphaPitch = b.srcAlphaPitch;
  p.dstRect = dstRect;
  p.srcRect = srcRect;
  p.clipRect = clipRect;
  p.opacity = opacity;
  p.level = level;
  return p;
}

}  // namespace

bool CBlitImage::StretchBlt(CBlitImage* src, RECT dstRect, RECT srcRect) {
  return StretchBlt(BlitTag{}, src, dstRect, srcRect, 255, 0);
}

bool CBlitImage::StretchBlt(BlitTag tag, CBlitImage* src, RECT dstRect, RECT srcRect, int opacity, int level) {
  const SIZE size = GetSize();
  return StretchBlt(tag, src, dstRect, srcRect, RECT{0, 0, size.cx, size.cy}, opacity, level);
}

bool CBlitImage::StretchBlt(BlitTag tag, CBlitImage* src, RECT dstRect, RECT srcRect, RECT clipRect, int opacity,
                            int level) {
  CImageLock dstLock(this);
  CImageLock srcLock(src);
  if (RefusesStretch(this, src, dstRect, srcRect, clipRect, dstLock, srcLock)) return false;
  const bool result = BltStretch(MakeStretchBlitParams(this, src, dstRect, srcRect, clipRect, opacity, level));
  const RECT affected = GetStretchBltAffectedRect(tag, src, dstRect, srcRect, clipRect, opacity, level);
  OnStretchBlt(src, dstRect, srcRect, clipRect, opacity, level, affected);
  return result;
}

RECT CBlitImage::GetStretchBltAffectedRect(BlitTag, CBlitImage* src, RECT dstRect, RECT srcRect, RECT clipRect,
                                           int opacity, int level) {
  CImageLock dstLock(this);
  CImageLock srcLock(src);
  if (RefusesStretch(this, src, dstRect, srcRect, clipRect, dstLock, srcLock)) return {0, 0, 0, 0};
  return BltStretchAffectedRect(MakeStretchBlitParams(this, src, dstRect, srcRect, clipRect, opacity, level));
}
