#include "pixel/copy/upload_alpha_mask.h"

#include "pixel/copy/blit_image.h"
#include "pixel/copy/copy_rows.h"
#include "pixel/core/pixel_pair_table.h"

template <class D, class S>
bool UploadAlphaMaskRow<D, S>::Run(const BlitParams& p) {
  using namespace pixel_copy;
  static_assert(D::kHasAlpha);
  if (p.srcWidth <= 0 || p.srcHeight <= 0) return true;
  const int32_t n = p.srcWidth;
  return ForEachUploadRow(p, [&](BYTE* d, const BYTE* s, int32_t) {
    for (int32_t x = 0; x < n; ++x, d += D::kBytes, s += S::kBytes) {
      const uint32_t b8 = WidenChannel<S::kBShift, S::kBBits>(LoadPixelValue<S>(s));
      if constexpr (D::kABits == 8 && D::kAShift % 8 == 0) {
        d[D::kAShift / 8] = BYTE(b8);  // only the alpha byte is stored
      } else {
        constexpr uint32_t kField = ((1u << D::kABits) - 1) << D::kAShift;
        const uint32_t a = D::kABits == 1 ? (b8 != 0 ? 1u : 0u) : b8 >> (8 - D::kABits);
        StorePixelValue<D>(d, (LoadPixelValue<D>(d) & ~kField) | a << D::kAShift);
      }
    }
  });
}

bool UploadAlphaMaskNone::Run(const BlitParams&) { return true; }

// One function per destination with alpha and blue layout.
#define UPLOAD_ALPHA_MASK_SOURCES_(X, D) \
  X(D, R8G8B8) X(D, A8R8G8B8) X(D, R5G6B5) X(D, X1R5G5B5) X(D, A4R4G4B4) X(D, R3G3B2) X(D, A8R3G3B2)
#define UPLOAD_ALPHA_MASK_INSTANTIATE_(D, S) template struct UploadAlphaMaskRow<Fmt##D, Fmt##S>;
UPLOAD_ALPHA_MASK_SOURCES_(UPLOAD_ALPHA_MASK_INSTANTIATE_, A8R8G8B8)
UPLOAD_ALPHA_MASK_SOURCES_(UPLOAD_ALPHA_MASK_INSTANTIATE_, A1R5G5B5)
UPLOAD_ALPHA_MASK_SOURCES_(UPLOAD_ALPHA_MASK_INSTANTIATE_, A4R4G4B4)
UPLOAD_ALPHA_MASK_SOURCES_(UPLOAD_ALPHA_MASK_INSTANTIATE_, A8R3G3B2)
#undef UPLOAD_ALPHA_MASK_INSTANTIATE_
#undef UPLOAD_ALPHA_MASK_SOURCES_

bool UploadAlphaMask(BlitParams params) {
  const auto fn = PixelPairTable<UploadAlphaMaskCell>::Find(params.dstFormat, params.srcFormat);
  return fn != nullptr && fn(params);
}

bool UploadAlphaMaskToImage(CBlitImage* image, const BitmapRows& rows) {
  if (image == nullptr) return false;
  CImageLock lock(image);
  if (!lock.IsLocked()) return false;
  const SIZE size = image->GetSize();
  BlitParams p;
  p.dstBits = image->GetBits();
  p.srcBits = rows.bits;
  p.dstFormat = image->GetFormat();
  p.srcFormat = BitmapSourceFormat(rows.bitsPerPixel);
  p.srcAlpha = rows.alphaBits;
  p.dstWidth = size.cx;
  p.dstHeight = size.cy;
  p.srcWidth = rows.width;
  p.srcHeight = rows.height;
  p.dstPitch = image->GetPitch();
  p.srcPitch = rows.pitch;
  p.srcAlphaPitch = rows.alphaPitch;
  p.srcRect = {0, 0, size.cx, size.cy};
  p.clipRect = {0, 0, size.cx, size.cy};
  p.opacity = 255;
  // The row functions trust the destination to hold the whole source.
  if (p.dstBits == nullptr || (rows.width > 0 && rows.height > 0 && rows.bits == nullptr)) return false;
  if (size.cx < rows.width || size.cy < rows.height) return false;
  return UploadAlphaMask(p);
}
