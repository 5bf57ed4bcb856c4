// The alpha-mask upload: the blue channel of decoded rows into the alpha
// channel of an image, UploadAlphaMask.
//
// The whole source lands at the destination's top-left corner, bottom-up
// rows turned top-down. The mask value of a pixel is its blue field widened
// to eight bits (low bits zero); it goes into the destination's alpha field
// (A8R8G8B8 and A8R3G3B2 the byte, A4R4G4B4 its top nibble, A1R5G5B5 set
// when the value is not 0) and every other bit of the pixel keeps its value.
// A destination without alpha receives nothing.
//
// Row functions UploadAlphaMask_<Dst>_<Src> exist for the four destinations
// with alpha; sources with one blue layout share the function named after
// the first of them (R8G8B8; A8R8G8B8 and X8R8G8B8; R5G6B5 and A1R5G5B5;
// X1R5G5B5; A4R4G4B4 and X4R4G4B4; R3G3B2; A8R3G3B2), the other names being
// aliases.
#pragma once

#include <type_traits>

#include "pixel/copy/bitmap_rows.h"
#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_format.h"

class CBlitImage;

// True when the pair has a row function and for every destination without
// alpha paired with a source of the ten; false for any other code.
bool UploadAlphaMask(BlitParams params);

// The alpha-mask front end: writes the mask of the bitmap rows into the
// alpha of `image` (at least the bitmap's size), locked for the call. True
// also for an image format without alpha (nothing written). False, writing
// nothing, when the image is null, its lock is not taken, it has no pixel
// rows or is smaller than the bitmap, or either format is not one of the ten
// (a depth other than 15, 16, 24 and 32 bits among them).
bool UploadAlphaMaskToImage(CBlitImage* image, const BitmapRows& rows);

template <class D, class S>
struct UploadAlphaMaskRow {
  static bool Run(const BlitParams& p);
};
// The cell of a destination without alpha: nothing to write.
struct UploadAlphaMaskNone {
  static bool Run(const BlitParams& p);
};

// The source whose function serves S (same blue field).
template <class S>
struct UploadAlphaMaskSource {
  using Type = S;
};
template <>
struct UploadAlphaMaskSource<FmtX8R8G8B8> {
  using Type = FmtA8R8G8B8;
};
template <>
struct UploadAlphaMaskSource<FmtA1R5G5B5> {
  using Type = FmtR5G6B5;
};
template <>
struct UploadAlphaMaskSource<FmtX4R4G4B4> {
  using Type = FmtA4R4G4B4;
};

template <class D, class S>
struct UploadAlphaMaskCell
    : std::conditional_t<D::kHasAlpha, UploadAlphaMaskRow<D, typename UploadAlphaMaskSource<S>::Type>,
                         UploadAlphaMaskNone> {};

#define UPLOAD_ALPHA_MASK_NAME_(D, S) \
  inline constexpr auto& UploadAlphaMask_##D##_##S = UploadAlphaMaskCell<Fmt##D, Fmt##S>::Run;
PIXEL_FORMAT_LIST_WITH(UPLOAD_ALPHA_MASK_NAME_, A8R8G8B8)
PIXEL_FORMAT_LIST_WITH(UPLOAD_ALPHA_MASK_NAME_, A1R5G5B5)
PIXEL_FORMAT_LIST_WITH(UPLOAD_ALPHA_MASK_NAME_, A4R4G4B4)
PIXEL_FORMAT_LIST_WITH(UPLOAD_ALPHA_MASK_NAME_, A8R3G3B2)
#undef UPLOAD_ALPHA_MASK_NAME_
