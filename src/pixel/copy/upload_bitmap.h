// Uploads of decoded bitmaps into images: UploadBitmap and UploadBitmapKeyed.
//
// The whole source (source width x source height) lands at the destination's
// top-left corner, its bottom-up rows turned into top-down rows; no clipping,
// no null test (the front end guarantees both). Each pixel's colour is
// widened and narrowed into the destination format; the destination alpha is
// the source plane byte of the pixel (plane row y belongs to destination row
// y) or 255 without a plane; the source pixel's own alpha is never read.
// UploadBitmapKeyed gives alpha 0 to a pixel that matches the colour key
// (CColourKeyTest: compared at the destination's precision), keeping its
// colour; destinations without alpha take the plain upload. A pixel copied
// onto its own format without alpha keeps all its bits.
//
// Row functions are named UploadBitmap_<Dst>_<Src> and
// UploadBitmapKeyed_<Dst>_<Src> (the keyed ones for the four destinations
// with alpha). Pairs whose work is identical share one function, named after
// the first pair; the names of the other pairs are aliases of it.
#pragma once

#include <type_traits>

#include "pixel/copy/bitmap_rows.h"
#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_format.h"

class CBlitImage;

// False when either format code is not one of the ten, else true.
bool UploadBitmap(BlitParams params);
bool UploadBitmapKeyed(BlitParams params);

// The upload front end: converts the bitmap rows into `image` (which must be
// at least the bitmap's size), colour-keyed with the image's GetColourKey
// when `keyed`. The image is locked for the call. False, writing nothing,
// when the image is null, its lock is not taken, it has no pixel rows or is
// smaller than the bitmap, or either format is not one of the ten (a depth
// other than 15, 16, 24 and 32 bits among them).
bool UploadBitmapToImage(CBlitImage* image, const BitmapRows& rows, bool keyed);

template <class D, class S>
struct UploadBitmapRow {
  static bool Run(const BlitParams& p);
};
template <class D, class S>
struct UploadBitmapKeyedRow {
  static bool Run(const BlitParams& p);
};

// The row function each cell uses.
template <class D, class S>
struct UploadBitmapCell : UploadBitmapRow<D, S> {};
#define UPLOAD_BITMAP_SHARED_(D, S, D2, S2) \
  template <>                               \
  struct UploadBitmapCell<Fmt##D, Fmt##S> : UploadBitmapRow<Fmt##D2, Fmt##S2> {};
UPLOAD_BITMAP_SHARED_(R8G8B8, X8R8G8B8, R8G8B8, A8R8G8B8)
UPLOAD_BITMAP_SHARED_(R8G8B8, X4R4G4B4, R8G8B8, A4R4G4B4)
UPLOAD_BITMAP_SHARED_(X8R8G8B8, X4R4G4B4, X8R8G8B8, A4R4G4B4)
UPLOAD_BITMAP_SHARED_(R5G6B5, X8R8G8B8, R5G6B5, A8R8G8B8)
UPLOAD_BITMAP_SHARED_(R5G6B5, X4R4G4B4, R5G6B5, A4R4G4B4)
UPLOAD_BITMAP_SHARED_(X1R5G5B5, X1R5G5B5, R5G6B5, R5G6B5)
UPLOAD_BITMAP_SHARED_(X4R4G4B4, X4R4G4B4, R5G6B5, R5G6B5)
UPLOAD_BITMAP_SHARED_(X1R5G5B5, X8R8G8B8, X1R5G5B5, A8R8G8B8)
UPLOAD_BITMAP_SHARED_(X1R5G5B5, X4R4G4B4, X1R5G5B5, A4R4G4B4)
UPLOAD_BITMAP_SHARED_(R3G3B2, X8R8G8B8, R3G3B2, A8R8G8B8)
UPLOAD_BITMAP_SHARED_(R3G3B2, X4R4G4B4, R3G3B2, A4R4G4B4)
UPLOAD_BITMAP_SHARED_(X4R4G4B4, X8R8G8B8, X4R4G4B4, A8R8G8B8)
#undef UPLOAD_BITMAP_SHARED_

template <class D, class S>
struct UploadBitmapKeyedCell : std::conditional_t<D::kHasAlpha, UploadBitmapKeyedRow<D, S>, UploadBitmapCell<D, S>> {};

#define UPLOAD_BITMAP_NAME_(D, S) inline constexpr auto& UploadBitmap_##D##_##S = UploadBitmapCell<Fmt##D, Fmt##S>::Run;
PIXEL_PAIR_LIST(UPLOAD_BITMAP_NAME_)
#undef UPLOAD_BITMAP_NAME_

#define UPLOAD_BITMAP_KEYED_NAME_(D, S) \
  inline constexpr auto& UploadBitmapKeyed_##D##_##S = UploadBitmapKeyedCell<Fmt##D, Fmt##S>::Run;
PIXEL_FORMAT_LIST_WITH(UPLOAD_BITMAP_KEYED_NAME_, A8R8G8B8)
PIXEL_FORMAT_LIST_WITH(UPLOAD_BITMAP_KEYED_NAME_, A1R5G5B5)
PIXEL_FORMAT_LIST_WITH(UPLOAD_BITMAP_KEYED_NAME_, A4R4G4B4)
PIXEL_FORMAT_LIST_WITH(UPLOAD_BITMAP_KEYED_NAME_, A8R3G3B2)
#undef UPLOAD_BITMAP_KEYED_NAME_
