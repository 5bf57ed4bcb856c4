// Pixel value types, one per format, with their converters, compares, alpha
// blends and the four blend operators against a pixel of every format.
//
// CPixel<Fmt> is laid over the pixel's own bytes in an image row, so a row
// pointer can be used as a pointer to it. Each kind of method is one template
// over the source format; the system's names (CPixelR5G6B5::Blend_A4R4G4B4,
// CPixelA8R8G8B8::From_X1R5G5B5, ...) are generated members forwarding to it.
// Every product of two levels goes through the multiply table.
#pragma once

#include <cstring>
#include <type_traits>

#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/color_key.h"
#include "pixel/core/pixel_format.h"

template <class F>
struct CPixel;

#define PIXEL_CLASS_ALIAS_(N) using CPixel##N = CPixel<Fmt##N>;
PIXEL_FORMAT_LIST(PIXEL_CLASS_ALIAS_)
#undef PIXEL_CLASS_ALIAS_

// The format whose operator body serves source S on destination D. An
// X8R8G8B8 source is read as R8G8B8 (bytes 0-2, alpha 255), so destinations
// other than R8G8B8 and X8R8G8B8 use their R8G8B8-source operators for it.
template <class D, class S>
struct PixelOperatorSource {
  using Type = S;
};
template <class D>
struct PixelOperatorSource<D, FmtX8R8G8B8> {
  using Type = FmtR8G8B8;
};
template <>
struct PixelOperatorSource<FmtR8G8B8, FmtX8R8G8B8> {
  using Type = FmtX8R8G8B8;
};
template <>
struct PixelOperatorSource<FmtX8R8G8B8, FmtX8R8G8B8> {
  using Type = FmtX8R8G8B8;
};

template <class F>
struct CPixel {
  using Format = F;

  BYTE m_Bytes[F::kBytes];

  // The pixel value read little-endian, and its wide (A8R8G8B8) form.
  uint32_t Value() const { return LoadPixelValue<F>(m_Bytes); }
  void SetValue(uint32_t v) { StorePixelValue<F>(m_Bytes, v); }
  uint32_t Wide() const { return WidenPixel<F>(Value()); }

  // Views a pixel of F at p (an address inside an image row).
  static CPixel& At(BYTE* p) { return *reinterpret_cast<CPixel*>(p); }
  static const CPixel& At(const BYTE* p) { return *reinterpret_cast<const CPixel*>(p); }

  // --- Converters, compares and the alpha blend (one template per kind) ---

  // Overwrites this pixel with s converted: colour narrowed or widened with
  // zero low bits, alpha converted, X bits written with the fill value.
  template <class S>
  CPixel& From(const CPixel<S>& s) {
    SetValue(NarrowPixel<F>(s.Wide()));
    return *this;
  }

  // True when the wide forms agree in all four channels.
  template <class S>
  bool Equals(const CPixel<S>& s) const {
    return Wide() == s.Wide();
  }
  template <class S>
  bool Differs(const CPixel<S>& s) const {
    return !Equals(s);
  }

  // Blends s over this pixel by the source's own alpha.
  template <class S>
  CPixel& AlphaBlend(const CPixel<S>& s) {
    return AlphaBlendWide(s.Wide());
  }

  // Blends a wide value over this pixel by its alpha (the body of every
  // AlphaBlend_<Src>, and AlphaBlend_A8R8G8B8 itself).
  CPixel& AlphaBlendWide(uint32_t sw) {
    const uint32_t a = WideAlpha(sw);
    if (a == 0) return *this;
    const uint32_t v = Value();
    const uint32_t dw = WidenPixel<F>(v);
    if (a == 255 || (F::kHasAlpha && WideAlpha(dw) == 0)) {
      SetValue(NarrowPixel<F>(sw));
      return *this;
    }
    uint32_t n, wd, ws;
    if constexpr (F::kHasAlpha) {
      const uint32_t e = AlphaMulLookup(WideAlpha(dw) << 8 | (255 - a));
      n = a + e;
      wd = e * 255 / n;
      ws = a * 255 / n;
    } else {
      n = 255;
      wd = 255 - a;
      ws = a;
    }
    const uint32_t r = AlphaMulLookup(wd << 8 | WideRed(dw)) + AlphaMulLookup(ws << 8 | WideRed(sw));
    const uint32_t g = AlphaMulLookup(wd << 8 | WideGreen(dw)) + AlphaMulLookup(ws << 8 | WideGreen(sw));
    const uint32_t b = AlphaMulLookup(wd << 8 | WideBlue(dw)) + AlphaMulLookup(ws << 8 | WideBlue(sw));
    // X8R8G8B8 and X4R4G4B4 keep their X bits on this path; X1R5G5B5 gets 0.
    constexpr bool kKeepX = F::kCode == FmtX8R8G8B8::kCode || F::kCode == FmtX4R4G4B4::kCode;
    uint32_t out = NarrowPixel<F>(MakeWide(n, r, g, b));
    if constexpr (kKeepX) out = (out & ~F::kXMask) | (v & F::kXMask);
    SetValue(out);
    return *this;
  }

  // --- The four blend operators (Blend, BlendKeyed, BlendToPlane, BlendPlanes) ---

  // Blends s with the source's alpha scaled by opacity o.
  template <class S>
  CPixel& Blend(const CPixel<S>& s, BYTE o) {
    using Op = typename PixelOperatorSource<F, S>::Type;
    if constexpr (!std::is_same_v<Op, S>) {
      return Blend(reinterpret_cast<const CPixel<Op>&>(s), o);
    } else {
      if (o == 0) return *this;
      const uint32_t sw = s.Wide();
      if (Wide() == sw) return *this;
      if (o == 255) {
        if constexpr (S::kHasAlpha) {
          return AlphaBlendWide(sw);
        } else {
          StoreSource(s, sw);
          return *this;
        }
      }
      return AlphaBlendWide(WithWideAlpha(sw, AlphaMul(o, WideAlpha(sw))));
    }
  }

  // As Blend, except that a source showing the key colour leaves this pixel
  // untouched. The match is the shared colour-key rule (color_key.h): red,
  // green and blue at the precision both formats keep, alpha ignored, so a
  // keyed picture never shows its key colour.
  template <class S>
  CPixel& BlendKeyed(const CPixel<S>& s, const uint32_t& key, BYTE o) {
    using Op = typename PixelOperatorSource<F, S>::Type;
    if constexpr (!std::is_same_v<Op, S>) {
      return BlendKeyed(reinterpret_cast<const CPixel<Op>&>(s), key, o);
    } else {
      if (CColourKeyTest<F, S>(key).Matches(s.Wide())) return *this;
      return Blend(s, o);
    }
  }

  // Blends s into this pixel whose coverage is the destination plane byte p;
  // updates p. A destination with alpha ends opaque after every write.
  template <class S>
  CPixel& BlendToPlane(const CPixel<S>& s, BYTE& p, BYTE o) {
    using Op = typename PixelOperatorSource<F, S>::Type;
    if constexpr (!std::is_same_v<Op, S>) {
      return BlendToPlane(reinterpret_cast<const CPixel<Op>&>(s), p, o);
    } else {
      if (o == 0) return *this;
      uint32_t sw = s.Wide();
      if (S::kHasAlpha && WideAlpha(sw) == 0) return *this;
      const BYTE sa = AlphaMul(o, WideAlpha(sw));
      uint32_t dw = Wide();
      if (p == 0 || (F::kHasAlpha && WideAlpha(dw) == 0)) {
        StoreSource(s, sw | 0xFF000000u);
        p = sa;
        return *this;
      }
      dw = WithWideAlpha(dw, AlphaMul(p, WideAlpha(dw)));
      sw = WithWideAlpha(sw, sa);
      CPixel<FmtA8R8G8B8> w;
      w.SetValue(dw);
      w.AlphaBlendWide(sw);
      dw = w.Value();
      SetValue(NarrowPixel<F>(dw | 0xFF000000u));
      p = BYTE(WideAlpha(dw));
      return *this;
    }
  }

  // Both planes: the source plane value sp and the opacity combine into
  // max(0, sp + o - 255) for BlendToPlane.
  template <class S>
  CPixel& BlendPlanes(const CPixel<S>& s, BYTE& p, BYTE sp, BYTE o) {
    using Op = typename PixelOperatorSource<F, S>::Type;
    if constexpr (!std::is_same_v<Op, S>) {
      return BlendPlanes(reinterpret_cast<const CPixel<Op>&>(s), p, sp, o);
    } else {
      if (o == 0) return *this;
      const int o2 = int(sp) + int(o) - 255;
      return BlendToPlane(s, p, BYTE(o2 < 0 ? 0 : o2));
    }
  }

  // --- The system's names: one set per source format ---
#define PIXEL_SOURCE_MEMBERS_(S)                                                                          \
  CPixel& From_##S(const CPixel<Fmt##S>& s) { return From(s); }                                           \
  bool Equals_##S(const CPixel<Fmt##S>& s) const { return Equals(s); }                                    \
  bool Differs_##S(const CPixel<Fmt##S>& s) const { return Differs(s); }                                  \
  CPixel& AlphaBlend_##S(const CPixel<Fmt##S>& s) { return AlphaBlend(s); }                               \
  CPixel& Blend_##S(const CPixel<Fmt##S>& s, BYTE o) { return Blend(s, o); }                              \
  CPixel& BlendKeyed_##S(const CPixel<Fmt##S>& s, const uint32_t& key, BYTE o) { return BlendKeyed(s, key, o); } \
  CPixel& BlendToPlane_##S(const CPixel<Fmt##S>& s, BYTE& p, BYTE o) { return BlendToPlane(s, p, o); }    \
  CPixel& BlendPlanes_##S(const CPixel<Fmt##S>& s, BYTE& p, BYTE sp, BYTE o) { return BlendPlanes(s, p, sp, o); }
  PIXEL_FORMAT_LIST(PIXEL_SOURCE_MEMBERS_)
#undef PIXEL_SOURCE_MEMBERS_

 private:
  // The store of a source without blending: the bits copied between two
  // pixels of one format without alpha (X bits included), else converted.
  // `sw` is the wide value to convert (its alpha already chosen by the caller).
  template <class S>
  void StoreSource(const CPixel<S>& s, uint32_t sw) {
    if constexpr (std::is_same_v<S, F> && !F::kHasAlpha) {
      std::memcpy(m_Bytes, s.m_Bytes, F::kBytes);
    } else {
      SetValue(NarrowPixel<F>(sw));
    }
  }
};

#define PIXEL_CLASS_CHECK_(N)                                                               \
  static_assert(sizeof(CPixel##N) == Fmt##N::kBytes && alignof(CPixel##N) == 1);            \
  static_assert(std::is_trivially_copyable_v<CPixel##N> && std::is_standard_layout_v<CPixel##N>);
PIXEL_FORMAT_LIST(PIXEL_CLASS_CHECK_)
#undef PIXEL_CLASS_CHECK_
