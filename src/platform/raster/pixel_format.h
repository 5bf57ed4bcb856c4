// Pixel formats of the software device: size, and conversion of rows to and
// from A8R8G8B8. Widening replicates each channel's top bits into its low bits
// (as display hardware expands 5- and 6-bit channels); narrowing rounds to the
// nearest level. Formats without alpha read alpha 255.
#pragma once

#include <cstdint>

namespace raster {

// Bytes per pixel of a supported format, 0 for any other.
int BytesPerPixel(uint32_t format);
// True for the formats whose pixels the device reads and writes.
bool IsSupportedFormat(uint32_t format);
bool HasAlpha(uint32_t format);

// count pixels of format at src into A8R8G8B8 values.
void ReadRowArgb(uint32_t format, const uint8_t* src, uint32_t* dst, int count);
// count A8R8G8B8 values into pixels of format.
void WriteRowArgb(uint32_t format, const uint32_t* src, uint8_t* dst, int count);

uint32_t ReadPixelArgb(uint32_t format, const uint8_t* src);
void WritePixelArgb(uint32_t format, uint32_t argb, uint8_t* dst);

}  // namespace raster
