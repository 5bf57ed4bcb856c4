// The creation format rule shared by the soft, DIB and DirectDraw images
// (private to image/).
#pragma once

#include "image/soft_image.h"

// The format a creation makes: 103 (kDefaultImageFormat) stands for the
// desktop's format and sets *isDefault, any other code stands for itself.
inline int ResolveCreateFormat(int format, bool* isDefault) {
  *isDefault = format == kDefaultImageFormat;
  return *isDefault ? CSoftImage::DesktopFormat() : format;
}
