// Writes A8R8G8B8 pixels as a PNG file (libpng), so a developer can look at a
// frame the software device drew.
#pragma once

#include <cstdint>
#include <string>

namespace raster {

// pixels: height rows of width A8R8G8B8 values, pitch bytes apart. withAlpha
// false writes RGB (the alpha byte ignored). True on success.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, int pitch, bool withAlpha);

}  // namespace raster
