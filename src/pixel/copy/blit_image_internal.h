// What the front-end files of CBlitImage share (internal to pixel/copy).
#pragma once

#include "pixel/copy/blit_image.h"

namespace pixel_copy {

inline bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The refusals every plain front end tests before it fills its record, in order.
inline bool Refuses(CBlitImage* dst, CBlitImage* src, const RECT& srcRect, const RECT& clipRect,
                    const CImageLock& dstLock, const CImageLock& srcLock) {
  return src == nullptr || !dst->IsValid() || !src->IsValid() || IsEmptyRect(srcRect) || IsEmptyRect(clipRect) ||
         !dstLock.IsLocked() || !srcLock.IsLocked();
}

}  // namespace pixel_copy
