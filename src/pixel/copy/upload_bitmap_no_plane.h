// The plane-less upload of decoded rows into the system-memory images:
// UploadBitmapNoPlane.
//
// As UploadBitmap (whole source, bottom-up rows turned top-down, no
// clipping), but no alpha plane is read or written: a destination with alpha
// receives the source pixel's own alpha (255 for sources without alpha), as
// BltConvert converts in plane mode 0. Pairs of one format copy each pixel
// whole (alpha and X bits included).
//
// The six destinations without alpha use the UploadBitmap row functions.
// The four destinations with alpha have UploadBitmapNoPlane_<Dst>_<Src>,
// except ten pairs whose result an UploadBitmap function already gives; those
// names are aliases of that function.
#pragma once

#include <type_traits>

#include "pixel/copy/upload_bitmap.h"

// False when either format code is not one of the ten, else true.
bool UploadBitmapNoPlane(BlitParams params);

template <class D, class S>
struct UploadBitmapNoPlaneRow {
  static bool Run(const BlitParams& p);
};

template <class D, class S>
struct UploadBitmapNoPlaneCell
    : std::conditional_t<D::kHasAlpha, UploadBitmapNoPlaneRow<D, S>, UploadBitmapCell<D, S>> {};
#define UPLOAD_NO_PLANE_SHARED_(D, S, D2, S2) \
  template <>                                 \
  struct UploadBitmapNoPlaneCell<Fmt##D, Fmt##S> : UploadBitmapCell<Fmt##D2, Fmt##S2> {};
UPLOAD_NO_PLANE_SHARED_(A8R8G8B8, A8R8G8B8, X8R8G8B8, X8R8G8B8)
UPLOAD_NO_PLANE_SHARED_(A1R5G5B5, A1R5G5B5, R5G6B5, R5G6B5)
UPLOAD_NO_PLANE_SHARED_(A4R4G4B4, A4R4G4B4, R5G6B5, R5G6B5)
UPLOAD_NO_PLANE_SHARED_(A8R3G3B2, A8R3G3B2, R5G6B5, R5G6B5)
UPLOAD_NO_PLANE_SHARED_(A4R4G4B4, R8G8B8, X4R4G4B4, R8G8B8)
UPLOAD_NO_PLANE_SHARED_(A4R4G4B4, X8R8G8B8, X4R4G4B4, A8R8G8B8)
UPLOAD_NO_PLANE_SHARED_(A4R4G4B4, R5G6B5, X4R4G4B4, R5G6B5)
UPLOAD_NO_PLANE_SHARED_(A4R4G4B4, X1R5G5B5, X4R4G4B4, X1R5G5B5)
UPLOAD_NO_PLANE_SHARED_(A4R4G4B4, R3G3B2, X4R4G4B4, R3G3B2)
UPLOAD_NO_PLANE_SHARED_(A4R4G4B4, X4R4G4B4, X4R4G4B4, A4R4G4B4)
#undef UPLOAD_NO_PLANE_SHARED_

#define UPLOAD_NO_PLANE_NAME_(D, S) \
  inline constexpr auto& UploadBitmapNoPlane_##D##_##S = UploadBitmapNoPlaneCell<Fmt##D, Fmt##S>::Run;
PIXEL_FORMAT_LIST_WITH(UPLOAD_NO_PLANE_NAME_, A8R8G8B8)
PIXEL_FORMAT_LIST_WITH(UPLOAD_NO_PLANE_NAME_, A1R5G5B5)
PIXEL_FORMAT_LIST_WITH(UPLOAD_NO_PLANE_NAME_, A4R4G4B4)
PIXEL_FORMAT_LIST_WITH(UPLOAD_NO_PLANE_NAME_, A8R3G3B2)
#undef UPLOAD_NO_PLANE_NAME_
