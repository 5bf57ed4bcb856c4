#include "pixel/copy/blit_image.h"

#include "pixel/copy/affected_rect.h"
#include "pixel/copy/blit_image_internal.h"
#include "pixel/copy/blt_convert.h"
#include "pixel/core/color_key.h"

using pixel_copy::Refuses;

bool CBlitImage::Blt(CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight, int srcBottom,
                     int opacity) {
  const SIZE size = GetSize();
  return Blt(src, dx, dy, srcLeft, srcTop, srcRight, srcBottom, 0, 0, size.cx, size.cy, opacity);
}

bool CBlitImage::Blt(CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight, int srcBottom,
                     int clipLeft, int clipTop, int clipRight, int clipBottom, int opacity) {
  return Blt(BlitTag{}, src, dx, dy, RECT{srcLeft, srcTop, srcRight, srcBottom},
             RECT{clipLeft, clipTop, clipRight, clipBottom}, opacity, 0);
}

bool CBlitImage::Blt(BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity,
                     int level) {
  return RunBlit(&BltConvert, tag, src, dx, dy, srcRect, clipRect, opacity, level);
}

bool CBlitImage::RunBlit(BlitDispatcher dispatch, BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect,
                         RECT clipRect, int opacity, int level) {
  CImageLock dstLock(this);
  CImageLock srcLock(src);
  if (Refuses(this, src, srcRect, clipRect, dstLock, srcLock)) return false;
  const bool result = dispatch(MakeBlitParams(src, dx, dy, srcRect, clipRect, opacity, level));
  const RECT affected = GetBltAffectedRect(tag, src, dx, dy, srcRect, clipRect, opacity, level);
  OnBlt(src, dx, dy, srcRect, clipRect, opacity, level, affected);
  return result;
}

RECT CBlitImage::GetBltAffectedRect(BlitTag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect,
                                    int opacity, int level) {
  CImageLock dstLock(this);
  CImageLock srcLock(src);
  if (Refuses(this, src, srcRect, clipRect, dstLock, srcLock)) return {0, 0, 0, 0};
  return BltAffectedRect(MakeBlitParams(src, dx, dy, srcRect, clipRect, opacity, level));
}

BlitParams CBlitImage::MakeBlitParams(CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity,
                                      int level) {
  const SIZE dstSize = GetSize();
  const SIZE srcSize = src->GetSize();
  BlitParams p;
  p.dstBits = GetBits();
  p.srcBits = src->GetBits();
  p.dstFormat = GetFormat();
  p.srcFormat = src->GetFormat();
  p.dstAlpha = GetAlphaBits();
  p.srcAlpha = src->GetAlphaBits();
  p.useColorKey = src->IsColourKeyed() ? 1 : 0;
  p.colorKey = ColourKeyForBlit(src->GetColourKey());
  p.dstWidth = dstSize.cx;
  p.dstHeight = dstSize.cy;
  p.srcWidth = srcSize.cx;
  p.srcHeight = srcSize.cy;
  p.dstPitch = GetPitch();
  p.srcPitch = src->GetPitch();
  p.dstAlphaPitch = GetAlphaPitch();
  p.srcAlphaPitch = src->GetAlphaPitch();
  p.dstX = dx;
  p.dstY = dy;
  p.srcRect = srcRect;
  p.clipRect = clipRect;
  p.opacity = opacity;
  p.level = level;
  return p;
}
