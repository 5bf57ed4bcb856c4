#include "pixel/fade/random_block_fade.h"

#include <cstddef>

#include "pixel/core/pair_random.h"
#include "pixel/core/pixel_blender.h"
#include "pixel/core/pixel_pair_table.h"

namespace {

constexpr int32_t kBlock = 4;

// One band of blocks `height` rows high from the cursors' rows.
template <class D, class S>
void DrawBand(CPixelBlender& b, CRandom& random, int32_t level, int32_t opacity, int32_t wholeWidth,
              int32_t lastWidth, int32_t height) {
  for (int32_t x = 0; x < wholeWidth; x += kBlock)
    if (level - int32_t(random.Random(1024)) >= 0) b.BlendBlock<D, S>(x, x, opacity, kBlock, height);
  if (lastWidth != 0 && level - int32_t(random.Random(1024)) >= 0)
    b.BlendBlock<D, S>(wholeWidth, wholeWidth, opacity, lastWidth, height);
}

}  // namespace

template <class D, class S>
bool BltRandomBlockFadeCell<D, S>::Run(const BlitParams& p) {
  if (p.dstBits == nullptr || p.srcBits == nullptr) return false;
  const int32_t opacity = ClampBlitOpacity(p.opacity);
  const int32_t level = ClampBlitLevel(p.level);
  POINT pt{p.dstX, p.dstY};
  RECT r = p.srcRect;
  if (!ClipBlt(pt, r, p.clipRect, p.dstWidth, p.dstHeight, p.srcWidth, p.srcHeight)) return true;
  CPixelBlender b = BlenderAt(p, D::kBytes, S::kBytes, pt, r);
  CRandom& random = CPairRandom<RandomBlockFadeFamily, D, S>::Get();
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  const int32_t lastWidth = w % kBlock, lastHeight = h % kBlock;
  const int32_t wholeWidth = w - lastWidth;
  for (int32_t band = 0; band < (h - lastHeight) / kBlock; ++band) {
    DrawBand<D, S>(b, random, level, opacity, wholeWidth, lastWidth, kBlock);
    b.dstRow += kBlock * b.dstPitch;
    b.srcRow += kBlock * b.srcPitch;
    b.dstAlphaRow += kBlock * b.dstAlphaPitch;
    b.srcAlphaRow += kBlock * b.srcAlphaPitch;
  }
  if (lastHeight != 0) DrawBand<D, S>(b, random, level, opacity, wholeWidth, lastWidth, lastHeight);
  return true;
}

#define BLT_RANDOM_BLOCK_FADE_INSTANTIATE_(D, S) template struct BltRandomBlockFadeCell<Fmt##D, Fmt##S>;
PIXEL_PAIR_LIST(BLT_RANDOM_BLOCK_FADE_INSTANTIATE_)
#undef BLT_RANDOM_BLOCK_FADE_INSTANTIATE_

bool BltRandomBlockFade(BlitParams params) {
  const auto fn = PixelPairTable<BltRandomBlockFadeCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr && fn(params);
}
