#include "pixel/copy/upload_bitmap.h"

#include <cstring>

#include "pixel/copy/blit_image.h"
#include "pixel/copy/copy_rows.h"
#include "pixel/core/color_key.h"
#include "pixel/core/pixel_pair_table.h"

namespace {

using namespace pixel_copy;

template <class D, class S, bool Keyed>
bool UploadRows(const BlitParams& p) {
  if (p.srcWidth <= 0 || p.srcHeight <= 0) return true;
  const int32_t n = p.srcWidth;
  if constexpr (kSameWithoutAlpha<D, S>) {
    return ForEachUploadRow(p, [&](BYTE* d, const BYTE* s, int32_t) { std::memcpy(d, s, size_t(n) * D::kBytes); });
  } else {
    const CColourKeyTest<D, S> key(p.colorKey);
    return ForEachUploadRow(p, [&](BYTE* d, const BYTE* s, int32_t y) {
      const BYTE* plane = D::kHasAlpha && p.srcAlpha ? p.srcAlpha + ptrdiff_t(y) * p.srcAlphaPitch : nullptr;
      ForEachSourcePixel<S>(s, n, [&](int x, uint32_t v) {
        const uint32_t w = WidenPixel<S>(v);
        uint32_t a = plane ? plane[x] : 255;
        if constexpr (Keyed) {
          if (key.Matches(w)) a = 0;
        }
        StoreValue<D>(d + ptrdiff_t(x) * D::kBytes, NarrowPixel<D>(WithWideAlpha(w, a)));
      });
    });
  }
}

}  // namespace

template <class D, class S>
bool UploadBitmapRow<D, S>::Run(const BlitParams& p) {
  return UploadRows<D, S, false>(p);
}
template <class D, class S>
bool UploadBitmapKeyedRow<D, S>::Run(const BlitParams& p) {
  return UploadRows<D, S, true>(p);
}

#define UPLOAD_BITMAP_INSTANTIATE_(D, S) template struct UploadBitmapRow<Fmt##D, Fmt##S>;
PIXEL_PAIR_LIST(UPLOAD_BITMAP_INSTANTIATE_)
#undef UPLOAD_BITMAP_INSTANTIATE_
#define UPLOAD_BITMAP_KEYED_INSTANTIATE_(D, S) template struct UploadBitmapKeyedRow<Fmt##D, Fmt##S>;
PIXEL_FORMAT_LIST_WITH(UPLOAD_BITMAP_KEYED_INSTANTIATE_, A8R8G8B8)
PIXEL_FORMAT_LIST_WITH(UPLOAD_BITMAP_KEYED_INSTANTIATE_, A1R5G5B5)
PIXEL_FORMAT_LIST_WITH(UPLOAD_BITMAP_KEYED_INSTANTIATE_, A4R4G4B4)
PIXEL_FORMAT_LIST_WITH(UPLOAD_BITMAP_KEYED_INSTANTIATE_, A8R3G3B2)
#undef UPLOAD_BITMAP_KEYED_INSTANTIATE_

bool UploadBitmap(BlitParams params) {
  const auto fn = PixelPairTable<UploadBitmapCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr && fn(params);
}

bool UploadBitmapKeyed(BlitParams params) {
  const auto fn = PixelPairTable<UploadBitmapKeyedCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr && fn(params);
}

bool UploadBitmapToImage(CBlitImage* image, const BitmapRows& rows, bool keyed) {
  if (image == nullptr) return false;
  CImageLock lock(image);
  if (!lock.IsLocked()) return false;
  const SIZE size = image->GetSize();
  BlitParams p;
  p.dstBits = image->GetBits();
  p.srcBits = rows.bits;
  p.dstFormat = image->GetFormat();
  p.srcFormat = BitmapSourceFormat(rows.bitsPerPixel);
  p.dstAlpha = nullptr;
  p.srcAlpha = rows.alphaBits;
  p.useColorKey = keyed ? 1 : 0;
  p.colorKey = keyed ? ColourKeyForBlit(image->GetColourKey()) : 0;
  p.dstWidth = size.cx;
  p.dstHeight = size.cy;
  p.srcWidth = rows.width;
  p.srcHeight = rows.height;
  p.dstPitch = image->GetPitch();
  p.srcPitch = rows.pitch;
  p.dstAlphaPitch = 0;
  p.srcAlphaPitch = rows.alphaPitch;
  p.dstX = 0;
  p.dstY = 0;
  p.srcRect = {0, 0, size.cx, size.cy};
  p.clipRect = {0, 0, size.cx, size.cy};
  p.opacity = 255;
  p.level = 0;
  // The row functions trust the destination to hold the whole source.
  if (p.dstBits == nullptr || (rows.width > 0 && rows.height > 0 && rows.bits == nullptr)) return false;
  if (size.cx < rows.width || size.cy < rows.height) return false;
  return keyed ? UploadBitmapKeyed(p) : UploadBitmap(p);
}
