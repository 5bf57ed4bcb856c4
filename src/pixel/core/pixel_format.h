// The ten pixel formats the CPU pixel library handles, one traits type each,
// and the wide (A8R8G8B8) form through which every compare and blend works.
//
// A traits type gives the format's code, size and bit layout; widening and
// narrowing are generated from the layout, so one rule serves all formats:
// widening puts each channel's bits at the top of its byte with zero low bits
// (no replication), a format without alpha reads as alpha 255; narrowing keeps
// the top bits and writes the unused (X) bits with the format's fill value.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/win32/win_types.h"

static_assert(std::endian::native == std::endian::little, "pixel memory is read little-endian");

// The ten formats in table order. Every per-format list, name table and
// dispatch table of the library is generated from this one list.
#define PIXEL_FORMAT_LIST(X) \
  X(R8G8B8)                  \
  X(A8R8G8B8)                \
  X(X8R8G8B8)                \
  X(R5G6B5)                  \
  X(X1R5G5B5)                \
  X(A1R5G5B5)                \
  X(A4R4G4B4)                \
  X(R3G3B2)                  \
  X(A8R3G3B2)                \
  X(X4R4G4B4)

// The same list with an extra leading argument, for nesting inside an
// expansion of PIXEL_FORMAT_LIST (the preprocessor cannot re-enter a macro).
// Its order is checked against PIXEL_FORMAT_LIST below.
#define PIXEL_FORMAT_LIST_WITH(X, A) \
  X(A, R8G8B8)                       \
  X(A, A8R8G8B8)                     \
  X(A, X8R8G8B8)                     \
  X(A, R5G6B5)                       \
  X(A, X1R5G5B5)                     \
  X(A, A1R5G5B5)                     \
  X(A, A4R4G4B4)                     \
  X(A, R3G3B2)                       \
  X(A, A8R3G3B2)                     \
  X(A, X4R4G4B4)

// Every (destination, source) pair, destination first: X(Dst, Src), 100 times.
#define PIXEL_PAIR_ROW_(X, D) PIXEL_FORMAT_LIST_WITH(X, D)
#define PIXEL_PAIR_LIST(X)         \
  PIXEL_PAIR_ROW_(X, R8G8B8)       \
  PIXEL_PAIR_ROW_(X, A8R8G8B8)     \
  PIXEL_PAIR_ROW_(X, X8R8G8B8)     \
  PIXEL_PAIR_ROW_(X, R5G6B5)       \
  PIXEL_PAIR_ROW_(X, X1R5G5B5)     \
  PIXEL_PAIR_ROW_(X, A1R5G5B5)     \
  PIXEL_PAIR_ROW_(X, A4R4G4B4)     \
  PIXEL_PAIR_ROW_(X, R3G3B2)       \
  PIXEL_PAIR_ROW_(X, A8R3G3B2)     \
  PIXEL_PAIR_ROW_(X, X4R4G4B4)

// Bit layout of a format. Shifts are positions in the pixel value read
// little-endian; a channel of 0 bits is absent. kXMask holds the bits that
// carry no channel, kXFill what a conversion writes into them.
template <int32_t Code, int Bytes, int RShift, int RBits, int GShift, int GBits, int BShift, int BBits,
          int AShift, int ABits, uint32_t XMask, uint32_t XFill>
struct PixelLayout {
  static constexpr int32_t kCode = Code;
  static constexpr int kBytes = Bytes;
  static constexpr int kRShift = RShift, kRBits = RBits;
  static constexpr int kGShift = GShift, kGBits = GBits;
  static constexpr int kBShift = BShift, kBBits = BBits;
  static constexpr int kAShift = AShift, kABits = ABits;
  static constexpr bool kHasAlpha = ABits != 0;
  static constexpr uint32_t kXMask = XMask;
  static constexpr uint32_t kXFill = XFill;
  static constexpr uint32_t kValueMask = Bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * Bytes)) - 1;
};

// Arguments: code, bytes, red shift and bits, green, blue, alpha, X mask, X fill.
struct FmtR8G8B8 : PixelLayout<20, 3, 16, 8, 8, 8, 0, 8, 0, 0, 0, 0> {
  static constexpr const char* kName = "R8G8B8";
};
struct FmtA8R8G8B8 : PixelLayout<21, 4, 16, 8, 8, 8, 0, 8, 24, 8, 0, 0> {
  static constexpr const char* kName = "A8R8G8B8";
};
struct FmtX8R8G8B8 : PixelLayout<22, 4, 16, 8, 8, 8, 0, 8, 0, 0, 0xFF000000u, 0> {
  static constexpr const char* kName = "X8R8G8B8";
};
struct FmtR5G6B5 : PixelLayout<23, 2, 11, 5, 5, 6, 0, 5, 0, 0, 0, 0> {
  static constexpr const char* kName = "R5G6B5";
};
struct FmtX1R5G5B5 : PixelLayout<24, 2, 10, 5, 5, 5, 0, 5, 0, 0, 0x8000u, 0> {
  static constexpr const char* kName = "X1R5G5B5";
};
struct FmtA1R5G5B5 : PixelLayout<25, 2, 10, 5, 5, 5, 0, 5, 15, 1, 0, 0> {
  static constexpr const char* kName = "A1R5G5B5";
};
struct FmtA4R4G4B4 : PixelLayout<26, 2, 8, 4, 4, 4, 0, 4, 12, 4, 0, 0> {
  static constexpr const char* kName = "A4R4G4B4";
};
struct FmtR3G3B2 : PixelLayout<27, 1, 5, 3, 2, 3, 0, 2, 0, 0, 0, 0> {
  static constexpr const char* kName = "R3G3B2";
};
struct FmtA8R3G3B2 : PixelLayout<29, 2, 5, 3, 2, 3, 0, 2, 8, 8, 0, 0> {
  static constexpr const char* kName = "A8R3G3B2";
};
struct FmtX4R4G4B4 : PixelLayout<30, 2, 8, 4, 4, 4, 0, 4, 0, 0, 0xF000u, 0xF000u> {
  static constexpr const char* kName = "X4R4G4B4";
};

// The format list as a type list, in PIXEL_FORMAT_LIST order.
template <class... F>
struct PixelFormatList {
  static constexpr size_t kCount = sizeof...(F);
};
#define PIXEL_FORMAT_TYPE_(N) Fmt##N,
struct PixelFormatListEnd_ {};
template <class T, class... F>
struct PixelFormatListAppend_;
template <class T, class... F>
struct PixelFormatListAppend_<T, PixelFormatList<F...>> {
  using Type = PixelFormatList<T, F...>;
};
template <class... F>
struct PixelFormatListTrim_;
template <>
struct PixelFormatListTrim_<PixelFormatListEnd_> {
  using Type = PixelFormatList<>;
};
template <class H, class... F>
struct PixelFormatListTrim_<H, F...> {
  using Type = typename PixelFormatListAppend_<H, typename PixelFormatListTrim_<F...>::Type>::Type;
};
using AllPixelFormats = PixelFormatListTrim_<PIXEL_FORMAT_LIST(PIXEL_FORMAT_TYPE_) PixelFormatListEnd_>::Type;
static_assert(AllPixelFormats::kCount == 10);

// Format codes in list order, and the checks that keep the two macro lists
// and the type list in one order.
#define PIXEL_FORMAT_CODE_(N) Fmt##N::kCode,
#define PIXEL_FORMAT_CODE_WITH_(A, N) Fmt##N::kCode,
inline constexpr int32_t kPixelFormatCodes[] = {PIXEL_FORMAT_LIST(PIXEL_FORMAT_CODE_)};
inline constexpr int32_t kPixelFormatCodesWith_[] = {PIXEL_FORMAT_LIST_WITH(PIXEL_FORMAT_CODE_WITH_, 0)};
constexpr bool PixelFormatListsAgree_() {
  for (size_t i = 0; i < 10; ++i)
    if (kPixelFormatCodes[i] != kPixelFormatCodesWith_[i]) return false;
  return true;
}
static_assert(PixelFormatListsAgree_(), "PIXEL_FORMAT_LIST and PIXEL_FORMAT_LIST_WITH differ");

#define PIXEL_FORMAT_NAME_(N) #N,
inline constexpr const char* kPixelFormatNames[] = {PIXEL_FORMAT_LIST(PIXEL_FORMAT_NAME_)};

// Position of a format code in the list, or -1 for a code that is not one of
// the ten (28, 103 and every other value included).
constexpr int PixelFormatIndex(int32_t code) {
  for (int i = 0; i < 10; ++i)
    if (kPixelFormatCodes[i] == code) return i;
  return -1;
}

// Bytes per pixel of a format code; 0 for a code that is not one of the ten.
constexpr int PixelFormatBytes(int32_t code) {
  constexpr int kBytes[] = {
#define PIXEL_FORMAT_BYTES_(N) Fmt##N::kBytes,
      PIXEL_FORMAT_LIST(PIXEL_FORMAT_BYTES_)
#undef PIXEL_FORMAT_BYTES_
  };
  const int i = PixelFormatIndex(code);
  return i < 0 ? 0 : kBytes[i];
}

// Reads and writes a pixel value of F at p (little-endian, F::kBytes bytes).
template <class F>
inline uint32_t LoadPixelValue(const BYTE* p) {
  if constexpr (F::kBytes == 1) {
    return p[0];
  } else if constexpr (F::kBytes == 2) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
  } else if constexpr (F::kBytes == 3) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  } else {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
}
template <class F>
inline void StorePixelValue(BYTE* p, uint32_t v) {
  p[0] = BYTE(v);
  if constexpr (F::kBytes >= 2) p[1] = BYTE(v >> 8);
  if constexpr (F::kBytes >= 3) p[2] = BYTE(v >> 16);
  if constexpr (F::kBytes >= 4) p[3] = BYTE(v >> 24);
}

// Wide values are A8R8G8B8 pixel values: 0xAARRGGBB, in memory B, G, R, A.
constexpr uint32_t WideAlpha(uint32_t w) { return w >> 24; }
constexpr uint32_t WideRed(uint32_t w) { return (w >> 16) & 0xFF; }
constexpr uint32_t WideGreen(uint32_t w) { return (w >> 8) & 0xFF; }
constexpr uint32_t WideBlue(uint32_t w) { return w & 0xFF; }
constexpr uint32_t MakeWide(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}
constexpr uint32_t WithWideAlpha(uint32_t w, uint32_t a) { return (w & 0x00FFFFFFu) | (a & 0xFF) << 24; }

// Widens a colour channel of `Bits` bits at `Shift`: its bits at the top of the byte.
template <int Shift, int Bits>
constexpr uint32_t WidenChannel(uint32_t v) {
  return ((v >> Shift) & ((1u << Bits) - 1)) << (8 - Bits);
}
// Narrows an 8-bit channel into `Bits` bits at `Shift`, keeping the top bits.
template <int Shift, int Bits>
constexpr uint32_t NarrowChannel(uint32_t c8) {
  return ((c8 & 0xFF) >> (8 - Bits)) << Shift;
}

// The wide alpha of F's alpha field (255 for a format without alpha).
template <class F>
constexpr uint32_t WidenAlpha(uint32_t v) {
  if constexpr (F::kABits == 8) {
    return (v >> F::kAShift) & 0xFF;
  } else if constexpr (F::kABits == 4) {
    const uint32_t n = (v >> F::kAShift) & 15;
    return n == 0 ? 0 : n * 16 + 15;
  } else if constexpr (F::kABits == 1) {
    return (v >> F::kAShift) & 1 ? 255 : 0;
  } else {
    return 255;
  }
}

// Pixel value of F -> wide value. Unused bits never take part.
template <class F>
constexpr uint32_t WidenPixel(uint32_t v) {
  return WidenAlpha<F>(v) << 24 | WidenChannel<F::kRShift, F::kRBits>(v) << 16 |
         WidenChannel<F::kGShift, F::kGBits>(v) << 8 | WidenChannel<F::kBShift, F::kBBits>(v);
}

// Wide value -> pixel value of F: colour keeps the top bits; an 8-bit alpha is
// stored as is, a 4-bit alpha as its top nibble, a 1-bit alpha set when the
// wide alpha is not 0; X bits get the format's fill value.
template <class F>
constexpr uint32_t NarrowPixel(uint32_t w) {
  uint32_t v = NarrowChannel<F::kRShift, F::kRBits>(WideRed(w)) |
               NarrowChannel<F::kGShift, F::kGBits>(WideGreen(w)) |
               NarrowChannel<F::kBShift, F::kBBits>(WideBlue(w)) | F::kXFill;
  if constexpr (F::kABits == 8) {
    v |= WideAlpha(w) << F::kAShift;
  } else if constexpr (F::kABits == 4) {
    v |= (WideAlpha(w) >> 4) << F::kAShift;
  } else if constexpr (F::kABits == 1) {
    v |= (WideAlpha(w) != 0 ? 1u : 0u) << F::kAShift;
  }
  return v;
}

// The value whose alpha field reads fully opaque (255, 15 or 1), 0 without alpha.
template <class F>
constexpr uint32_t OpaqueAlphaBits() {
  if constexpr (F::kABits == 0) {
    return 0;
  } else {
    return ((1u << F::kABits) - 1) << F::kAShift;
  }
}
