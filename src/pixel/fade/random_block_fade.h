// The random block dissolve: a source rectangle blended onto the destination
// in blocks of 4 x 4 pixels, each block drawn whole or left alone by one
// random number against the level.
//
// The grid starts at the clipped area's top-left pixel. With W x H the
// clipped size, a band's last block is W mod 4 wide when W is not a multiple
// of 4, and the last band H mod 4 high when H is not. Blocks are visited
// bands from the top, blocks from the left; each takes one number
// r = Random(1024) from the pair's generator, whatever the test gives, and
// is drawn (CPixelBlender::BlendBlock with the pair's operators, in the mode
// the planes and the key select) when level - r >= 0: a chance of
// (level + 1) / 1024, every block from level 1023 on. A call past clipping
// takes ceil(W / 4) * ceil(H / 4) numbers.
//
// Each of the 100 (destination, source) cells has its worker
// BltRandomBlockFade_<Dst>_<Src> with a generator of its own
// (CPairRandom<RandomBlockFadeFamily, D, S>, pair_random.h), made and seeded
// from the clock by the worker's first call that gets past clipping. A worker
// returns false for null destination or source bits (nothing touched, no
// number drawn), else true, also when clipping leaves nothing (then no
// number is drawn either). It clamps the opacity to 0..255 and the level
// (below 0 to 0, above 1023 to 1024). Only destination pixels and plane bytes
// of the clipped area are written. Window thread only (the generators are
// not guarded); no allocation, no log.
#pragma once

#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_format.h"

// The worker of the record's format pair; false for a format code outside the
// ten (no worker called, nothing touched).
bool BltRandomBlockFade(BlitParams params);

// Names the family's generators.
struct RandomBlockFadeFamily {};

template <class D, class S>
struct BltRandomBlockFadeCell {
  static bool Run(const BlitParams& p);
};

#define BLT_RANDOM_BLOCK_FADE_NAME_(D, S) \
  inline constexpr auto& BltRandomBlockFade_##D##_##S = BltRandomBlockFadeCell<Fmt##D, Fmt##S>::Run;
PIXEL_PAIR_LIST(BLT_RANDOM_BLOCK_FADE_NAME_)
#undef BLT_RANDOM_BLOCK_FADE_NAME_
