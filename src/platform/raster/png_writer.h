// Writes A8R8G8B8 pixels as a PNG file (libpng), so a developer can look at a
// frame the software device drew, and reads one back (stored reference frames).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace raster {

// pixels: height rows of width A8R8G8B8 values, pitch bytes apart. withAlpha
// false writes RGB (the alpha byte ignored). True on success.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, int pitch, bool withAlpha);

// Reads a PNG file as opaque-or-not A8R8G8B8 pixels, rows packed (pitch
// width x 4). False (pixels cleared, sizes 0) when the file is missing or
// not a readable PNG.
bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height);

}  // namespace raster
