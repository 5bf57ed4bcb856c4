#include "platform/raster/png_writer.h"

#include <png.h>

#include <vector>

namespace raster {

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, int pitch, bool withAlpha) {
  if (!pixels || width <= 0 || height <= 0) return false;
  const int channels = withAlpha ? 4 : 3;
  std::vector<uint8_t> rgba((size_t)width * height * channels);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + (size_t)y * pitch);
    uint8_t* out = rgba.data() + (size_t)y * width * channels;
    for (int x = 0; x < width; ++x) {
      uint32_t c = row[x];
      out[0] = (uint8_t)(c >> 16);
      out[1] = (uint8_t)(c >> 8);
      out[2] = (uint8_t)c;
      if (withAlpha) out[3] = (uint8_t)(c >> 24);
      out += channels;
    }
  }
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = (png_uint_32)width;
  image.height = (png_uint_32)height;
  image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  int ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), width * channels, nullptr);
  png_image_free(&image);
  return ok != 0;
}

bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height) {
  pixels->clear();
  *width = *height = 0;
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: little-endian A8R8G8B8
  std::vector<uint32_t> out((size_t)image.width * image.height);
  if (!png_image_finish_read(&image, nullptr, out.data(), (png_int_32)image.width * 4, nullptr)) {
    png_image_free(&image);
    return false;
  }
  *width = (int)image.width;
  *height = (int)image.height;
  pixels->swap(out);
  return true;
}

}  // namespace raster
