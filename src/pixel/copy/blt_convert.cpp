#include "pixel/copy/blt_convert.h"

#include "pixel/copy/copy_rows.h"
#include "pixel/core/pixel_pair_table.h"

template <class D, class S>
bool BltConvertRow<D, S>::Run(const BlitParams& p) {
  return pixel_copy::CopyWorker<D, S, false>(p);
}
template <class D, class S>
bool BltConvertFlippedRow<D, S>::Run(const BlitParams& p) {
  return pixel_copy::CopyWorker<D, S, true>(p);
}

#define BLT_CONVERT_INSTANTIATE_(D, S)              \
  template struct BltConvertRow<Fmt##D, Fmt##S>;   \
  template struct BltConvertFlippedRow<Fmt##D, Fmt##S>;
PIXEL_PAIR_LIST(BLT_CONVERT_INSTANTIATE_)
#undef BLT_CONVERT_INSTANTIATE_

bool BltConvert(BlitParams params) {
  const auto fn = PixelPairTable<BltConvertCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr && fn(params);
}

bool BltConvertFlipped(BlitParams params) {
  const auto fn = PixelPairTable<BltConvertFlippedCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr && fn(params);
}
