// The four forms of a plain blit front end whose full form is RunBlit with
// one dispatcher (internal to pixel/copy): whole image, four integers (clip
// to this image), eight integers, full form. Each shorter form fills in what
// it leaves out and returns the longer form's result.
#pragma once

#include "pixel/copy/blit_image.h"

#define CBLIT_IMAGE_FOUR_FORMS(Name, Dispatcher)                                                                    \
  bool CBlitImage::Name(BlitTag tag, CBlitImage* src, int dx, int dy, int opacity, int level) {                    \
    if (src == nullptr) return false;                                                                               \
    const SIZE size = src->GetSize();                                                                               \
    return Name(tag, src, dx, dy, 0, 0, size.cx, size.cy, opacity, level);                                          \
  }                                                                                                                 \
  bool CBlitImage::Name(BlitTag tag, CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight,       \
                        int srcBottom, int opacity, int level) {                                                    \
    const SIZE size = GetSize();                                                                                    \
    return Name(tag, src, dx, dy, srcLeft, srcTop, srcRight, srcBottom, 0, 0, size.cx, size.cy, opacity, level);    \
  }                                                                                                                 \
  bool CBlitImage::Name(BlitTag tag, CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight,       \
                        int srcBottom, int clipLeft, int clipTop, int clipRight, int clipBottom, int opacity,       \
                        int level) {                                                                                \
    return Name(tag, src, dx, dy, RECT{srcLeft, srcTop, srcRight, srcBottom},                                      \
                RECT{clipLeft, clipTop, clipRight, clipBottom}, opacity, level);                                    \
  }                                                                                                                 \
  bool CBlitImage::Name(BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity,    \
                        int level) {                                                                                \
    return RunBlit(&Dispatcher, tag, src, dx, dy, srcRect, clipRect, opacity, level);                              \
  }
