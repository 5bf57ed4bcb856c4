// The colour key of the software blits: how it is stored and how a pixel is
// compared with it. Every front end and every keyed worker goes through these
// helpers, so a key is stored one way and matched one way everywhere.
//
// Storage. An image keeps its key as an A8R8G8B8 value 0xAARRGGBB (default
// 0xFF00FF00). The image reports it in its own precision with
// ReduceColourKey, and a blit front end puts that value into
// BlitParams::colorKey with ColourKeyForBlit: red, green and blue stay where
// they are (bits 16-23, 8-15, 0-7, in memory B, G, R as in a pixel) and the
// alpha byte is cleared, since alpha never takes part in a match.
//
// Match. A source pixel matches the key when its red, green and blue, each
// narrowed to the precision of the destination format (and never finer than
// the source format holds), equal the key's channels reduced to the same
// precision. Narrowing to a format's precision is the same as clearing the
// low bits that the format does not keep, so both sides are masked with
// ColourKeyMask. A key therefore matches the pixels that show the key colour
// in the destination, whatever precision the key was stored or reduced in,
// and a source without alpha can match (its alpha is not compared).
#pragma once

#include <cstdint>

#include "pixel/core/pixel_format.h"

// The colour bits F keeps of each 8-bit channel, as a 0x00RRGGBB mask.
template <class F>
constexpr uint32_t ColourKeyMaskOf() {
  constexpr uint32_t r = (0xFFu << (8 - F::kRBits)) & 0xFF;
  constexpr uint32_t g = (0xFFu << (8 - F::kGBits)) & 0xFF;
  constexpr uint32_t b = (0xFFu << (8 - F::kBBits)) & 0xFF;
  return r << 16 | g << 8 | b;
}

// ColourKeyMaskOf for a format code; 0x00FFFFFF (full precision) for a code
// that is not one of the ten.
constexpr uint32_t ColourKeyMask(int32_t format) {
  constexpr uint32_t kMasks[] = {
#define COLOUR_KEY_MASK_(N) ColourKeyMaskOf<Fmt##N>(),
      PIXEL_FORMAT_LIST(COLOUR_KEY_MASK_)
#undef COLOUR_KEY_MASK_
  };
  const int i = PixelFormatIndex(format);
  return i < 0 ? 0x00FFFFFFu : kMasks[i];
}

// An image's stored key in the image's own precision (what the image reports
// as its colour key): for the formats with fewer than eight bits a channel
// the channels keep their top bits and the alpha byte is 0; for R8G8B8,
// A8R8G8B8, X8R8G8B8 and codes outside the ten the stored key unchanged.
constexpr uint32_t ReduceColourKey(uint32_t storedKey, int32_t format) {
  const uint32_t mask = ColourKeyMask(format);
  return mask == 0x00FFFFFFu ? storedKey : storedKey & mask;
}

// The value a blit front end stores in BlitParams::colorKey for a source
// image whose reported key is imageKey.
constexpr uint32_t ColourKeyForBlit(uint32_t imageKey) { return imageKey & 0x00FFFFFFu; }

// The keyed test of one (destination, source) pair, made once per blit from
// BlitParams::colorKey: Matches takes the source pixel in its wide
// (A8R8G8B8) form and ignores its alpha.
template <class D, class S>
struct CColourKeyTest {
  static constexpr uint32_t kMask = ColourKeyMaskOf<D>() & ColourKeyMaskOf<S>();
  uint32_t m_Key;

  explicit constexpr CColourKeyTest(uint32_t colorKey) : m_Key(colorKey & kMask) {}
  constexpr bool Matches(uint32_t wideSource) const { return (wideSource & kMask) == m_Key; }
};

// The same test for formats known only at run time (codes outside the ten
// count as full precision).
constexpr bool ColourKeyMatches(uint32_t wideSource, uint32_t colorKey, int32_t dstFormat, int32_t srcFormat) {
  const uint32_t mask = ColourKeyMask(dstFormat) & ColourKeyMask(srcFormat);
  return (wideSource & mask) == (colorKey & mask);
}
