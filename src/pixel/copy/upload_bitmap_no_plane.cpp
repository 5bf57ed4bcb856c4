#include "pixel/copy/upload_bitmap_no_plane.h"

#include <cstring>

#include "pixel/copy/copy_rows.h"
#include "pixel/core/pixel_pair_table.h"

template <class D, class S>
bool UploadBitmapNoPlaneRow<D, S>::Run(const BlitParams& p) {
  using namespace pixel_copy;
  if (p.srcWidth <= 0 || p.srcHeight <= 0) return true;
  const int32_t n = p.srcWidth;
  if constexpr (std::is_same_v<D, S>) {
    return ForEachUploadRow(p, [&](BYTE* d, const BYTE* s, int32_t) { std::memcpy(d, s, size_t(n) * D::kBytes); });
  } else {
    return ForEachUploadRow(p, [&](BYTE* d, const BYTE* s, int32_t) {
      ForEachSourcePixel<S>(s, n, [&](int x, uint32_t v) {
        StoreValue<D>(d + ptrdiff_t(x) * D::kBytes, NarrowPixel<D>(WidenPixel<S>(v)));
      });
    });
  }
}

#define UPLOAD_NO_PLANE_INSTANTIATE_(D, S) template struct UploadBitmapNoPlaneRow<Fmt##D, Fmt##S>;
PIXEL_FORMAT_LIST_WITH(UPLOAD_NO_PLANE_INSTANTIATE_, A8R8G8B8)
PIXEL_FORMAT_LIST_WITH(UPLOAD_NO_PLANE_INSTANTIATE_, A1R5G5B5)
PIXEL_FORMAT_LIST_WITH(UPLOAD_NO_PLANE_INSTANTIATE_, A4R4G4B4)
PIXEL_FORMAT_LIST_WITH(UPLOAD_NO_PLANE_INSTANTIATE_, A8R3G3B2)
#undef UPLOAD_NO_PLANE_INSTANTIATE_

bool UploadBitmapNoPlane(BlitParams params) {
  const auto fn = PixelPairTable<UploadBitmapNoPlaneCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr && fn(params);
}
