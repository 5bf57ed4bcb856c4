// The decoded rows of an image file as the upload front ends take them.
#pragma once

#include <cstdint>

#include "platform/win32/win_types.h"

// Pixel rows as a BMP stores them (first row in memory = bottom row of the
// picture, `pitch` bytes apart) and an optional alpha plane (top row first,
// `alphaPitch` bytes a row, null when there is none).
struct BitmapRows {
  const BYTE* bits = nullptr;
  const BYTE* alphaBits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t pitch = 0;
  int32_t alphaPitch = 0;
};

// The rows of a decoded image file (anything with the queries of an image
// file: GetSize, GetBitsPerPixel, GetBits, GetAlphaBits, GetPitch, GetAlphaPitch).
template <class File>
BitmapRows BitmapRowsOf(File& file) {
  BitmapRows rows;
  const SIZE size = file.GetSize();
  rows.bits = file.GetBits();
  rows.alphaBits = file.GetAlphaBits();
  rows.width = size.cx;
  rows.height = size.cy;
  rows.bitsPerPixel = file.GetBitsPerPixel();
  rows.pitch = file.GetPitch();
  rows.alphaPitch = file.GetAlphaPitch();
  return rows;
}

// The pixel format of decoded rows by their bits per pixel: 15 X1R5G5B5,
// 16 R5G6B5, 24 R8G8B8, 32 X8R8G8B8 (the fourth byte is never alpha); 0 for
// any other depth, which every upload dispatcher refuses.
constexpr int32_t BitmapSourceFormat(int32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 15: return 24;
    case 16: return 23;
    case 24: return 20;
    case 32: return 22;
    default: return 0;
  }
}
