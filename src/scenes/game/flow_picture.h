// Loading of the game scenes' pictures: a whole BMP (with its optional ".alp"
// alpha plane) as an A8R8G8B8 picture in the managed pool, without a colour
// key. A picture that does not load is null (one log line), and the scenes
// simply do not draw it. Window thread only.
#pragma once

#include <memory>
#include <string>

#include "image/tiled_texture_image.h"

// Null for an empty name or a file that does not load.
std::unique_ptr<CTiledTextureImage> LoadFlowPicture(const std::string& file);

// The menu scenes' form: the picture is released, then loaded the same way
// into the given image; false (and the image empty) when it does not load.
bool LoadMenuPicture(CTiledTextureImage& image, const char* name);

// A file name from a printf pattern with one number ("obj\b_001_%03d.bmp").
std::string NumberedName(const char* pattern, int number);

// White with the alpha (clamped to 0..255).
inline uint32_t WhiteWithAlpha(int alpha) {
  if (alpha < 0) alpha = 0;
  if (alpha > 255) alpha = 255;
  return (uint32_t(alpha) << 24) | 0xffffffu;
}
