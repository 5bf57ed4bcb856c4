// Writes BMP fixtures (and ".alp" planes) for the image tests: pictures given
// top row first as 0x00RRGGBB values, stored the way BMP files store them.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/byte_writer.h"

struct BmpFixture {
  int width = 0;
  int height = 0;
  int bits = 24;             // 8, 24 or 32
  uint32_t headerSize = 40;  // 40 or 108 (masks, colour space and gamma follow the 40 bytes)
  uint32_t compression = 0;
  uint32_t dataOffsetField = 0;   // written as the data offset; 0 means the true offset
  std::vector<uint32_t> pixels;   // top row first; for 8 bits, palette indices
  std::vector<uint32_t> palette;  // 8 bits: up to 256 0x00RRGGBB entries (the rest 0)
  // 8 bits: the "colours used" field (-1 writes 256); 1..255 also writes only
  // that many palette entries, as a short-palette writer does.
  int colorsUsed = -1;
  uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};

  // The file's bytes: headers, palette (8 bits), rows bottom row first with
  // each row padded to 4 bytes (padding bytes 0xEE, so a reader that shows
  // them is caught).
  std::vector<uint8_t> Bytes() const {
    ByteWriter w;
    const int rowBytes = width * (bits / 8);
    const int pitch = (rowBytes + 3) & ~3;
    const int entries = bits != 8 ? 0 : colorsUsed >= 1 && colorsUsed <= 255 ? colorsUsed : 256;
    const uint32_t offset = 14 + headerSize + uint32_t(4 * entries);
    w.U16(0x4D42).U32(offset + uint32_t(pitch * height)).U16(0).U16(0).U32(dataOffsetField ? dataOffsetField : offset);
    w.U32(headerSize).I32(width).I32(height).U16(1).U16(uint16_t(bits)).U32(compression);
    const uint32_t coloursField = bits != 8 ? 0 : colorsUsed < 0 ? 256 : uint32_t(colorsUsed);
    w.U32(uint32_t(pitch * height)).I32(2835).I32(2835).U32(coloursField).U32(0);
    if (headerSize >= 108) w.U32(masks[0]).U32(masks[1]).U32(masks[2]).U32(0xFF000000u).U32(0x73524742u);  // "sRGB"
    while (w.Bytes().size() < 14 + headerSize) w.U8(0);
    for (int i = 0; i < entries; ++i) w.U32(i < int(palette.size()) ? palette[size_t(i)] | 0xAA000000u : 0);
    for (int y = height - 1; y >= 0; --y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t v = pixels[size_t(y) * size_t(width) + size_t(x)];
        if (bits == 8)
          w.U8(uint8_t(v));
        else {
          w.U8(uint8_t(v)).U8(uint8_t(v >> 8)).U8(uint8_t(v >> 16));
          if (bits == 32) w.U8(0x77);  // the fourth byte is never alpha
        }
      }
      for (int i = rowBytes; i < pitch; ++i) w.U8(0xEE);
    }
    return w.Bytes();
  }
};

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
