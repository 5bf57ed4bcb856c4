// The pixel classes and their operators: the multiply table, widening and
// narrowing for the ten formats, the worked values, the edge cases per
// destination format, and a brute-force check of every pair's named members
// against the plain model in pixel_reference.h.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pixel/core/pixel.h"
#include "pixel/core/pixel_blender.h"
#include "pixel/core/pixel_pair_table.h"
#include "pixel_core/pixel_reference.h"

namespace {

template <class F>
CPixel<F> Make(uint32_t v) {
  CPixel<F> p;
  p.SetValue(v & F::kValueMask);
  return p;
}

// --- Multiply table ---

TEST(AlphaMulTable, EveryEntryIsTheTruncatedProduct) {
  BuildPixelTables();
  for (uint32_t w = 0; w < 256; ++w)
    for (uint32_t v = 0; v < 256; ++v) {
      ASSERT_EQ(AlphaMulLookup(w * 256 + v), w * v / 255) << w << " " << v;
      ASSERT_EQ(AlphaMul(w, v), AlphaMul(v, w));
    }
  EXPECT_EQ(AlphaMul(255, 77), 77);
  EXPECT_EQ(AlphaMul(0, 77), 0);
  EXPECT_EQ(AlphaMul(128, 128), 64);
  EXPECT_EQ(AlphaMul(254, 254), 253);
  EXPECT_EQ(AlphaMul(100, 100), 39);
  EXPECT_EQ(AlphaMul(128, 255), 128);
  // Only the low byte of each argument counts.
  EXPECT_EQ(AlphaMul(0x1FF, 0x280), AlphaMul(0xFF, 0x80));
}

// --- Widening and narrowing, every format ---

TEST(PixelFormats, TableOfTheTenFormats) {
  struct Row {
    int32_t code;
    const char* name;
    int bytes;
    bool alpha;
  };
  const Row rows[] = {{20, "R8G8B8", 3, false},   {21, "A8R8G8B8", 4, true}, {22, "X8R8G8B8", 4, false},
                      {23, "R5G6B5", 2, false},   {24, "X1R5G5B5", 2, false}, {25, "A1R5G5B5", 2, true},
                      {26, "A4R4G4B4", 2, true},  {27, "R3G3B2", 1, false},  {29, "A8R3G3B2", 2, true},
                      {30, "X4R4G4B4", 2, false}};
  int i = 0;
  ForEachPixelFormat([&](auto fmt) {
    using F = decltype(fmt);
    EXPECT_EQ(F::kCode, rows[i].code);
    EXPECT_STREQ(F::kName, rows[i].name);
    EXPECT_STREQ(kPixelFormatNames[i], rows[i].name);
    EXPECT_EQ(F::kBytes, rows[i].bytes);
    EXPECT_EQ(sizeof(CPixel<F>), size_t(rows[i].bytes));
    EXPECT_EQ(F::kHasAlpha, rows[i].alpha);
    EXPECT_EQ(PixelFormatIndex(F::kCode), i);
    EXPECT_EQ(PixelFormatBytes(F::kCode), rows[i].bytes);
    ++i;
  });
  EXPECT_EQ(i, 10);
  for (int32_t code : {0, 19, 28, 31, 103, -1}) {
    EXPECT_EQ(PixelFormatIndex(code), -1) << code;
    EXPECT_EQ(PixelFormatBytes(code), 0) << code;
  }
}

TEST(PixelFormats, WideningAndNarrowingMatchTheModel) {
  std::mt19937 rng(7);
  ForEachPixelFormat([&](auto fmt) {
    using F = decltype(fmt);
    SCOPED_TRACE(F::kName);
    const uint32_t count = F::kBytes <= 2 ? (1u << (8 * F::kBytes)) : 200000;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t v = (F::kBytes <= 2 ? i : uint32_t(rng())) & F::kValueMask;
      const ref::Wide w = ref::Widen(F::kCode, v);
      ASSERT_EQ(Make<F>(v).Wide(), ref::ToValue(w)) << std::hex << v;
      const uint32_t wide = uint32_t(rng());
      ASSERT_EQ(NarrowPixel<F>(wide), ref::Narrow(F::kCode, ref::Widen(21, wide))) << std::hex << wide;
    }
  });
}

// --- Converters and compares: the worked cases ---

TEST(PixelConverters, WorkedConversions) {
  CPixelA8R8G8B8 a;
  EXPECT_EQ(a.From_X1R5G5B5(Make<FmtX1R5G5B5>(0x7FFF)).Value(), 0xFFF8F8F8u);
  EXPECT_EQ(a.From_X1R5G5B5(Make<FmtX1R5G5B5>(0x001F)).Value(), 0xFF0000F8u);
  EXPECT_EQ(a.From_X1R5G5B5(Make<FmtX1R5G5B5>(0x0008)).Value(), 0xFF000040u);
  EXPECT_EQ(a.From_A4R4G4B4(Make<FmtA4R4G4B4>(0x0FFF)).Value(), 0x00F0F0F0u);
  EXPECT_EQ(WideAlpha(a.From_A4R4G4B4(Make<FmtA4R4G4B4>(0x1000)).Value()), 0x1Fu);
  EXPECT_EQ(a.From_R5G6B5(Make<FmtR5G6B5>(0xFFFF)).Value(), 0xFFF8FCF8u);
  EXPECT_EQ(a.From_R3G3B2(Make<FmtR3G3B2>(0xFF)).Value(), 0xFFE0E0C0u);

  // X4R4G4B4 gets 15 in its top nibble whatever the source alpha.
  CPixelX4R4G4B4 x4;
  EXPECT_EQ(x4.From_A1R5G5B5(Make<FmtA1R5G5B5>(0x0000)).Value() >> 12, 15u);
  EXPECT_EQ(x4.From_A1R5G5B5(Make<FmtA1R5G5B5>(0x8000)).Value() >> 12, 15u);
  EXPECT_EQ(x4.From_A8R8G8B8(Make<FmtA8R8G8B8>(0x80123456)).Value(), 0xF135u);

  // Narrowing keeps the top bits: red 0xE1 into 5 bits is 0x1C; R3G3B2 red 5
  // into 5 bits is 20 and into 8 bits 160.
  CPixelR5G6B5 r565;
  EXPECT_EQ(r565.From_R8G8B8(Make<FmtR8G8B8>(0xE10000)).Value() >> 11, 0x1Cu);
  EXPECT_EQ(r565.From_R8G8B8(Make<FmtR8G8B8>(0xFF8001)).Value(), 0xFC00u);
  EXPECT_EQ(r565.From_R3G3B2(Make<FmtR3G3B2>(5 << 5)).Value() >> 11, 20u);
  EXPECT_EQ(WideRed(a.From_R3G3B2(Make<FmtR3G3B2>(5 << 5)).Value()), 160u);

  CPixelA4R4G4B4 a4;
  EXPECT_EQ(a4.From_A8R8G8B8(Make<FmtA8R8G8B8>(0x0FFFFFFF)).Value(), 0x0FFFu);
  EXPECT_EQ(a4.From_A8R8G8B8(Make<FmtA8R8G8B8>(0x10FFFFFF)).Value(), 0x1FFFu);
  CPixelA1R5G5B5 a1;
  EXPECT_EQ(a1.From_A8R8G8B8(Make<FmtA8R8G8B8>(0x01000000)).Value() >> 15, 1u);
  EXPECT_EQ(a1.From_A8R8G8B8(Make<FmtA8R8G8B8>(0x00FFFFFF)).Value() >> 15, 0u);
  CPixelA8R3G3B2 a332;
  EXPECT_EQ(a332.From_A4R4G4B4(Make<FmtA4R4G4B4>(0x1234)).Value(), 0x1F25u);
}

TEST(PixelConverters, WorkedCompares) {
  CPixelR5G6B5 white = Make<FmtR5G6B5>(0xFFFF);
  EXPECT_TRUE(white.Equals_R8G8B8(Make<FmtR8G8B8>(0xF8FCF8)));
  EXPECT_FALSE(white.Equals_R8G8B8(Make<FmtR8G8B8>(0xFFFFFF)));
  EXPECT_TRUE(white.Differs_R8G8B8(Make<FmtR8G8B8>(0xFFFFFF)));

  // A destination without alpha never equals a source whose alpha bit is clear.
  CPixelR8G8B8 r8 = Make<FmtR8G8B8>(0xF8F8F8);
  EXPECT_TRUE(r8.Equals_A1R5G5B5(Make<FmtA1R5G5B5>(0xFFFF)));
  EXPECT_FALSE(r8.Equals_A1R5G5B5(Make<FmtA1R5G5B5>(0x7FFF)));

  // X bits never take part; every colour bit does.
  CPixelX1R5G5B5 x1 = Make<FmtX1R5G5B5>(0x1234);
  EXPECT_FALSE(x1.Equals_X1R5G5B5(Make<FmtX1R5G5B5>(0x1235)));
  EXPECT_TRUE(x1.Equals_X1R5G5B5(Make<FmtX1R5G5B5>(0x9234)));

  // A source with alpha equals a destination without alpha only at alpha 255.
  CPixelX8R8G8B8 x8 = Make<FmtX8R8G8B8>(0x00112233);
  EXPECT_TRUE(x8.Equals_A8R8G8B8(Make<FmtA8R8G8B8>(0xFF112233)));
  EXPECT_FALSE(x8.Equals_A8R8G8B8(Make<FmtA8R8G8B8>(0xFE112233)));
  EXPECT_FALSE(x8.Equals_A4R4G4B4(Make<FmtA4R4G4B4>(0xF000)));  // colour differs
  EXPECT_TRUE(Make<FmtX8R8G8B8>(0).Equals_A4R4G4B4(Make<FmtA4R4G4B4>(0xF000)));
}

TEST(PixelConverters, WorkedAlphaBlends) {
  // Source alpha 0 changes nothing, X bits included; 255 writes the converted
  // source (X8R8G8B8 byte 3 becomes 0).
  CPixelX8R8G8B8 x8 = Make<FmtX8R8G8B8>(0xAB102030);
  EXPECT_EQ(x8.AlphaBlend_A8R8G8B8(Make<FmtA8R8G8B8>(0x00FFFFFF)).Value(), 0xAB102030u);
  EXPECT_EQ(x8.AlphaBlend_A8R8G8B8(Make<FmtA8R8G8B8>(0xFF405060)).Value(), 0x00405060u);

  CPixelA8R8G8B8 a8 = Make<FmtA8R8G8B8>(0x00102030);
  EXPECT_EQ(a8.AlphaBlend_A8R8G8B8(Make<FmtA8R8G8B8>(0x80405060)).Value(), 0x80405060u);
  a8 = Make<FmtA8R8G8B8>(0xFF102030);
  EXPECT_EQ(WideAlpha(a8.AlphaBlend_A8R8G8B8(Make<FmtA8R8G8B8>(0x80405060)).Value()), 255u);

  // Red 255 at alpha 128 over R5G6B5 red 31: 123 + 128 = 251, top bits 31.
  CPixelR5G6B5 r565 = Make<FmtR5G6B5>(31u << 11);
  EXPECT_EQ(r565.AlphaBlend_A8R8G8B8(Make<FmtA8R8G8B8>(0x80FF0000)).Value() >> 11, 31u);

  CPixelA1R5G5B5 a1 = Make<FmtA1R5G5B5>(0x8000);
  EXPECT_EQ(a1.AlphaBlend_A8R8G8B8(Make<FmtA8R8G8B8>(0x64FFFFFF)).Value() >> 15, 1u);

  // On the blend path X8R8G8B8 and X4R4G4B4 keep their X bits, X1R5G5B5 gets 0.
  x8 = Make<FmtX8R8G8B8>(0xAB000000);
  EXPECT_EQ(x8.AlphaBlend_A8R8G8B8(Make<FmtA8R8G8B8>(0x80FFFFFF)).Value() >> 24, 0xABu);
  CPixelX4R4G4B4 x4 = Make<FmtX4R4G4B4>(0x5000);
  EXPECT_EQ(x4.AlphaBlend_A8R8G8B8(Make<FmtA8R8G8B8>(0x80FFFFFF)).Value() >> 12, 5u);
  CPixelX1R5G5B5 x1 = Make<FmtX1R5G5B5>(0x8000);
  EXPECT_EQ(x1.AlphaBlend_A8R8G8B8(Make<FmtA8R8G8B8>(0x80FFFFFF)).Value() >> 15, 0u);
}

// --- Blend operators: the worked values ---

TEST(BlendOperators, WorkedValues) {
  CPixelR8G8B8 d = Make<FmtR8G8B8>(0x1E140A);  // (30, 20, 10)
  d.Blend_R8G8B8(Make<FmtR8G8B8>(0x3264C8), 128);
  EXPECT_EQ(d.Value(), uint32_t(39 << 16 | 59 << 8 | 104));

  BYTE p = 128;
  d = Make<FmtR8G8B8>(0);
  d.BlendToPlane_R8G8B8(Make<FmtR8G8B8>(0xFFFFFF), p, 128);
  EXPECT_EQ(d.Value(), 0xAAAAAAu);
  EXPECT_EQ(p, 191);

  p = 128;
  d = Make<FmtR8G8B8>(0);
  d.BlendPlanes_R8G8B8(Make<FmtR8G8B8>(0xFFFFFF), p, 200, 100);
  EXPECT_EQ(d.Value(), 0x4C4C4Cu);
  EXPECT_EQ(p, 150);

  p = 128;
  d = Make<FmtR8G8B8>(0);
  d.BlendPlanes_R8G8B8(Make<FmtR8G8B8>(0xFFFFFF), p, 100, 100);
  EXPECT_EQ(d.Value(), 0u);
  EXPECT_EQ(p, 128);

  p = 0;
  d = Make<FmtR8G8B8>(0x030201);
  d.BlendToPlane_R8G8B8(Make<FmtR8G8B8>(0x070809), p, 100);
  EXPECT_EQ(d.Value(), 0x070809u);
  EXPECT_EQ(p, 100);

  p = 200;
  CPixelA8R8G8B8 a = Make<FmtA8R8G8B8>(0x80000000);
  a.BlendToPlane_A8R8G8B8(Make<FmtA8R8G8B8>(0xFFFFFFFF), p, 128);
  EXPECT_EQ(a.Value(), 0xFFB8B8B8u);
  EXPECT_EQ(p, 177);

  CPixelR5G6B5 r = Make<FmtR5G6B5>(0);
  r.Blend_A4R4G4B4(Make<FmtA4R4G4B4>(0x8F00), 128);
  EXPECT_EQ(r.Value(), 8u << 11);
}

// --- Blend operators: edge cases, for every destination format ---

// Operators return the destination itself.
TEST(BlendOperators, ReturnTheDestination) {
  CPixelR5G6B5 d = Make<FmtR5G6B5>(0);
  BYTE p = 0;
  const uint32_t key = 0;
  EXPECT_EQ(&d.Blend_R8G8B8(Make<FmtR8G8B8>(1), 3), &d);
  EXPECT_EQ(&d.BlendKeyed_R8G8B8(Make<FmtR8G8B8>(1), key, 3), &d);
  EXPECT_EQ(&d.BlendToPlane_R8G8B8(Make<FmtR8G8B8>(1), p, 3), &d);
  EXPECT_EQ(&d.BlendPlanes_R8G8B8(Make<FmtR8G8B8>(1), p, 255, 3), &d);
  EXPECT_EQ(&d.From_R8G8B8(Make<FmtR8G8B8>(1)), &d);
  EXPECT_EQ(&d.AlphaBlend_A8R8G8B8(Make<FmtA8R8G8B8>(1)), &d);
}

TEST(BlendOperators, OpacityZeroWritesNothingInAnyOperator) {
  std::mt19937 rng(11);
  ForEachPixelPair([&](auto dfmt, auto sfmt) {
    using D = decltype(dfmt);
    using S = decltype(sfmt);
    for (int i = 0; i < 50; ++i) {
      const uint32_t dv = rng() & D::kValueMask, sv = rng() & S::kValueMask;
      const CPixel<S> s = Make<S>(sv);
      const uint32_t matching = s.Wide(), other = ~matching;
      CPixel<D> d = Make<D>(dv);
      BYTE p = BYTE(rng()), p0 = p;
      d.Blend(s, 0);
      d.BlendKeyed(s, matching, 0);
      d.BlendKeyed(s, other, 0);
      d.BlendToPlane(s, p, 0);
      d.BlendPlanes(s, p, 255, 0);
      ASSERT_EQ(d.Value(), dv) << D::kName << " <- " << S::kName;
      ASSERT_EQ(p, p0);
    }
  });
}

TEST(BlendOperators, EqualPixelsStayUnchangedAtEveryOpacity) {
  std::mt19937 rng(12);
  ForEachPixelFormat([&](auto fmt) {
    using D = decltype(fmt);
    for (int i = 0; i < 40; ++i) {
      const uint32_t v = rng() & D::kValueMask;
      const uint32_t key = 0x12345678;
      for (int o = 1; o < 256; ++o) {
        CPixel<D> d = Make<D>(v);
        d.Blend(Make<D>(v), BYTE(o));
        d.BlendKeyed(Make<D>(v), key, BYTE(o));
        // The same colour in A8R8G8B8, opaque where the destination is.
        d.Blend(Make<FmtA8R8G8B8>(Make<D>(v).Wide()), BYTE(o));
        ASSERT_EQ(d.Value(), v) << D::kName << " o " << o;
      }
    }
  });
  // A translucent colour blended onto itself does not grow the alpha.
  CPixelA8R8G8B8 a = Make<FmtA8R8G8B8>(0x80102030);
  a.Blend_A8R8G8B8(Make<FmtA8R8G8B8>(0x80102030), 200);
  EXPECT_EQ(a.Value(), 0x80102030u);
  // Same colour but source alpha 128 is not equal: truncation lowers 100 to 99.
  CPixelR8G8B8 r = Make<FmtR8G8B8>(0x646464);
  r.Blend_A8R8G8B8(Make<FmtA8R8G8B8>(0x80646464), 255);
  EXPECT_EQ(r.Value(), 0x636363u);
}

TEST(BlendOperators, KeyedBlendMatchesTheKeyColourWhateverTheAlpha) {
  // A source showing the key colour is skipped whether or not the key or the
  // source carries alpha, for every pair: a keyed picture never shows its key.
  ForEachPixelPair([&](auto dfmt, auto sfmt) {
    using D = decltype(dfmt);
    using S = decltype(sfmt);
    const CPixel<S> s = Make<S>(0xFFFFFFFF & S::kValueMask);
    for (const uint32_t key : {s.Wide() & 0x00FFFFFF, s.Wide() | 0xFF000000}) {
      CPixel<D> d = Make<D>(0);
      d.BlendKeyed(s, key, 255);
      EXPECT_EQ(d.Value(), 0u) << D::kName << " <- " << S::kName << " key " << std::hex << key;
    }
  });
  // R5G6B5 pure red (wide R 248) matches a key of R 248 and, at the 5 bits both
  // keep, also a key of R 255; a key of R 240 differs in the fifth bit.
  const CPixelR5G6B5 red = Make<FmtR5G6B5>(0xF800);
  CPixelR5G6B5 d = Make<FmtR5G6B5>(0);
  EXPECT_EQ(d.BlendKeyed_R5G6B5(red, 0xFFF80000, 255).Value(), 0u);
  EXPECT_EQ(d.BlendKeyed_R5G6B5(red, 0x00FF0000, 255).Value(), 0u);
  EXPECT_EQ(d.BlendKeyed_R5G6B5(red, 0x00F00000, 255).Value(), 0xF800u);
  // Into a 32-bit destination the key is compared at the source's precision.
  CPixelX8R8G8B8 x = Make<FmtX8R8G8B8>(0);
  EXPECT_EQ(x.BlendKeyed_R5G6B5(red, 0x00FC0000, 255).Value(), 0u);
  // An A8R8G8B8 source with any alpha but the key colour is skipped; another colour is drawn.
  CPixelX8R8G8B8 y = Make<FmtX8R8G8B8>(0);
  EXPECT_EQ(y.BlendKeyed_A8R8G8B8(Make<FmtA8R8G8B8>(0x4000FF00), 0x0000FF00, 255).Value(), 0u);
  EXPECT_NE(y.BlendKeyed_A8R8G8B8(Make<FmtA8R8G8B8>(0xFF00FE00), 0x0000FF00, 255).Value(), 0u);
}

TEST(BlendOperators, WideningOfFiveBitSources) {
  EXPECT_EQ(Make<FmtX1R5G5B5>(0x001F).Wide(), 0xFF0000F8u);
  EXPECT_EQ(Make<FmtA1R5G5B5>(0x801F).Wide(), 0xFF0000F8u);
  EXPECT_EQ(Make<FmtA4R4G4B4>(0x1000).Wide() >> 24, 31u);
  EXPECT_EQ(Make<FmtA4R4G4B4>(0xF000).Wide() >> 24, 255u);
  EXPECT_EQ(Make<FmtA4R4G4B4>(0x0000).Wide() >> 24, 0u);
}

TEST(BlendOperators, BothPlanesCombineBySumWithAFloor) {
  ForEachPixelFormat([&](auto fmt) {
    using D = decltype(fmt);
    const CPixelR8G8B8 s = Make<FmtR8G8B8>(0xFFFFFF);
    for (int sp = 0; sp < 256; sp += 15)
      for (int o = 1; o < 256; o += 17) {
        CPixel<D> a = Make<D>(0x1234), b = Make<D>(0x1234);
        BYTE pa = 77, pb = 77;
        a.BlendPlanes(s, pa, BYTE(sp), BYTE(o));
        const int o2 = sp + o - 255;
        if (o2 > 0) b.BlendToPlane(s, pb, BYTE(o2));
        ASSERT_EQ(a.Value(), b.Value()) << D::kName;
        ASSERT_EQ(pa, pb);
      }
    // sp 255 passes the opacity on; o 255 uses sp.
    CPixel<D> a = Make<D>(0x4321), b = Make<D>(0x4321);
    BYTE pa = 90, pb = 90;
    a.BlendPlanes(s, pa, 255, 100);
    b.BlendToPlane(s, pb, 100);
    EXPECT_EQ(a.Value(), b.Value());
    EXPECT_EQ(pa, pb);
    a.BlendPlanes(s, pa, 60, 255);
    b.BlendToPlane(s, pb, 60);
    EXPECT_EQ(a.Value(), b.Value());
    EXPECT_EQ(pa, pb);
  });
}

TEST(BlendOperators, ToPlaneStoresAtPlaneZeroAndLeavesOwnAlphaOpaque) {
  ForEachPixelFormat([&](auto fmt) {
    using D = decltype(fmt);
    SCOPED_TRACE(D::kName);
    // Plane 0: the source colour is stored whatever the destination held;
    // with sa 0 (opacity 1, source alpha 128) the plane stays 0.
    CPixel<D> d = Make<D>(0xFFFFFFFF);
    BYTE p = 0;
    d.BlendToPlane_A8R8G8B8(Make<FmtA8R8G8B8>(0x80000000), p, 1);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(d.Wide() & 0x00FFFFFF, 0u);
    if constexpr (D::kHasAlpha) {
      // Own alpha opaque after any write, and alpha 0 takes the store path
      // even when the plane byte is not 0.
      EXPECT_EQ(WideAlpha(d.Wide()), 255u);
      CPixel<D> z = Make<D>(0);
      BYTE pz = 200;
      z.BlendToPlane_R8G8B8(Make<FmtR8G8B8>(0xFFFFFF), pz, 100);
      EXPECT_EQ(pz, 100);
      EXPECT_EQ(z.Wide(), CPixel<D>().From_R8G8B8(Make<FmtR8G8B8>(0xFFFFFF)).Wide());
      CPixel<D> h = Make<D>(0x8000 | 0x80000000);
      BYTE ph = 200;
      h.BlendToPlane_R8G8B8(Make<FmtR8G8B8>(0x102030), ph, 77);
      EXPECT_EQ(WideAlpha(h.Wide()), 255u);
    }
  });
  // A source with alpha 0 leaves pixel and plane untouched, even at plane 0.
  CPixelR8G8B8 r = Make<FmtR8G8B8>(0x010203);
  BYTE p = 0;
  r.BlendToPlane_A8R8G8B8(Make<FmtA8R8G8B8>(0x00FFFFFF), p, 255);
  EXPECT_EQ(r.Value(), 0x010203u);
  EXPECT_EQ(p, 0);
}

TEST(BlendOperators, ToPlanePastTheStorePathWithZeroCoverageStillWrites) {
  const CPixelA8R8G8B8 s = Make<FmtA8R8G8B8>(0x01FFFFFF);  // sa = AlphaMul(100, 1) = 0
  CPixelA8R8G8B8 a = Make<FmtA8R8G8B8>(0x80102030);
  BYTE p = 200;
  a.BlendToPlane_A8R8G8B8(s, p, 100);
  EXPECT_EQ(a.Value(), 0xFF102030u);
  EXPECT_EQ(p, 100);
  CPixelX8R8G8B8 x = Make<FmtX8R8G8B8>(0xAB102030);
  p = 200;
  x.BlendToPlane_A8R8G8B8(s, p, 100);
  EXPECT_EQ(x.Value(), 0x00102030u);
  EXPECT_EQ(p, 200);
  CPixelR8G8B8 r = Make<FmtR8G8B8>(0x102030);
  p = 200;
  r.BlendToPlane_A8R8G8B8(s, p, 100);
  EXPECT_EQ(r.Value(), 0x102030u);
  EXPECT_EQ(p, 200);
}

TEST(BlendOperators, XBitsCopiedBySameFormatStoresOnly) {
  // X8R8G8B8 byte 3, X1R5G5B5 bit 15, X4R4G4B4 bits 12-15 of the source reach
  // a same-format destination; a converted store and every plane write past
  // the store path set them to 0, 0 and 1111.
  auto run = [](auto fmt, uint32_t src, uint32_t xSet, uint32_t xFill) {
    using F = decltype(fmt);
    SCOPED_TRACE(F::kName);
    const CPixel<F> s = Make<F>(src);
    CPixel<F> d = Make<F>(0);
    d.Blend(s, 255);
    EXPECT_EQ(d.Value() & F::kXMask, xSet);
    BYTE p = 0;
    d = Make<F>(0);
    d.BlendToPlane(s, p, 255);
    EXPECT_EQ(d.Value() & F::kXMask, xSet);
    // Converted store: from the same colour in A8R8G8B8 (opaque).
    d = Make<F>(0);
    d.Blend(Make<FmtA8R8G8B8>(s.Wide()), 255);
    EXPECT_EQ(d.Value() & F::kXMask, xFill);
    d = Make<F>(0);
    p = 0;
    d.BlendToPlane(Make<FmtR8G8B8>(s.Wide()), p, 255);
    EXPECT_EQ(d.Value() & F::kXMask, xFill);
    // Past the store path.
    d = Make<F>(F::kXMask);
    p = 128;
    d.BlendToPlane(s, p, 128);
    EXPECT_EQ(d.Value() & F::kXMask, xFill);
  };
  run(FmtX8R8G8B8{}, 0xAB123456, 0xAB000000u, 0u);
  run(FmtX1R5G5B5{}, 0x801F, 0x8000u, 0u);
  run(FmtX4R4G4B4{}, 0x5123, 0x5000u, 0xF000u);
  // X8R8G8B8 onto X8R8G8B8 copies byte 3; R8G8B8 onto X8R8G8B8 writes 0.
  CPixelX8R8G8B8 x = Make<FmtX8R8G8B8>(0);
  EXPECT_EQ(x.Blend_X8R8G8B8(Make<FmtX8R8G8B8>(0xCD010203), 255).Value(), 0xCD010203u);
  x = Make<FmtX8R8G8B8>(0x11000000);
  EXPECT_EQ(x.Blend_R8G8B8(Make<FmtR8G8B8>(0x010203), 255).Value(), 0x00010203u);
}

// --- Brute force: every pair's named members against the model ---

struct PairOps {
  int32_t d, s;
  const char* name;
  uint32_t (*from)(uint32_t dv, uint32_t sv);
  int (*equals)(uint32_t dv, uint32_t sv);  // Equals + 2 x Differs
  uint32_t (*alphaBlend)(uint32_t dv, uint32_t sv);
  uint32_t (*blend)(uint32_t dv, uint32_t sv, BYTE o);
  uint32_t (*keyed)(uint32_t dv, uint32_t sv, uint32_t key, BYTE o);
  uint32_t (*toPlane)(uint32_t dv, uint32_t sv, BYTE& p, BYTE o);
  uint32_t (*planes)(uint32_t dv, uint32_t sv, BYTE& p, BYTE sp, BYTE o);
  void (CPixelBlender::*blendAt)(int32_t, int32_t, int32_t);
};

#define PAIR_OPS_(D, S)                                                                                     \
  PairOps{Fmt##D::kCode, Fmt##S::kCode, #D " <- " #S,                                                       \
          [](uint32_t dv, uint32_t sv) { return Make<Fmt##D>(dv).From_##S(Make<Fmt##S>(sv)).Value(); },     \
          [](uint32_t dv, uint32_t sv) {                                                                    \
            return int(Make<Fmt##D>(dv).Equals_##S(Make<Fmt##S>(sv))) +                                     \
                   2 * int(Make<Fmt##D>(dv).Differs_##S(Make<Fmt##S>(sv)));                                 \
          },                                                                                                \
          [](uint32_t dv, uint32_t sv) { return Make<Fmt##D>(dv).AlphaBlend_##S(Make<Fmt##S>(sv)).Value(); }, \
          [](uint32_t dv, uint32_t sv, BYTE o) { return Make<Fmt##D>(dv).Blend_##S(Make<Fmt##S>(sv), o).Value(); }, \
          [](uint32_t dv, uint32_t sv, uint32_t key, BYTE o) {                                              \
            return Make<Fmt##D>(dv).BlendKeyed_##S(Make<Fmt##S>(sv), key, o).Value();                       \
          },                                                                                                \
          [](uint32_t dv, uint32_t sv, BYTE& p, BYTE o) {                                                   \
            return Make<Fmt##D>(dv).BlendToPlane_##S(Make<Fmt##S>(sv), p, o).Value();                       \
          },                                                                                                \
          [](uint32_t dv, uint32_t sv, BYTE& p, BYTE sp, BYTE o) {                                          \
            return Make<Fmt##D>(dv).BlendPlanes_##S(Make<Fmt##S>(sv), p, sp, o).Value();                    \
          },                                                                                                \
          &CPixelBlender::BlendAt_##D##_##S},
const PairOps kPairOps[] = {PIXEL_PAIR_LIST(PAIR_OPS_)};
#undef PAIR_OPS_

uint32_t Mask(int32_t code) { return PixelFormatBytes(code) == 4 ? 0xFFFFFFFFu : (1u << (8 * PixelFormatBytes(code))) - 1; }

struct Sampler {
  std::mt19937 rng{20240601};
  uint32_t R() { return uint32_t(rng()); }
  uint32_t Pick(std::initializer_list<uint32_t> special, uint32_t randomMask) {
    const uint32_t k = R() % (special.size() + 2);
    if (k < special.size()) return special.begin()[k];
    return R() & randomMask;
  }
  // Source pixels: raw bits, or a narrowed wide value with an extreme alpha.
  uint32_t Source(int32_t code) {
    if (R() & 1) return R() & Mask(code);
    ref::Wide w{Pick({0, 1, 15, 16, 128, 254, 255}, 255), R() & 255, R() & 255, R() & 255};
    return ref::Narrow(code, w);
  }
  // Destination pixels: raw bits, or the source converted (so that equal pixels occur).
  uint32_t Destination(int32_t d, int32_t s, uint32_t sv) {
    const uint32_t k = R() % 4;
    if (k == 0) return ref::From(d, s, sv);
    if (k == 1 && ref::HasAlpha(d)) return ref::Narrow(d, {Pick({0, 255}, 255), R() & 255, R() & 255, R() & 255});
    return R() & Mask(d);
  }
};

TEST(BlendOperators, EveryPairMatchesTheModel) {
  ASSERT_EQ(std::size(kPairOps), 100u);
  Sampler g;
  for (const PairOps& ops : kPairOps) {
    SCOPED_TRACE(ops.name);
    for (int i = 0; i < 4000; ++i) {
      const uint32_t sv = g.Source(ops.s);
      const uint32_t dv = g.Destination(ops.d, ops.s, sv);
      const BYTE o = BYTE(g.Pick({0, 1, 2, 127, 128, 254, 255}, 255));
      const BYTE sp = BYTE(g.Pick({0, 1, 128, 254, 255}, 255));
      const BYTE p0 = BYTE(g.Pick({0, 1, 128, 255}, 255));
      const uint32_t wide = ref::ToValue(ref::Widen(ops.s, sv));
      const uint32_t key = g.Pick({wide, wide ^ 0xFF000000u, wide & 0x00FFFFFFu}, 0xFFFFFFFFu);

      ASSERT_EQ(ops.from(dv, sv), ref::From(ops.d, ops.s, sv)) << std::hex << sv;
      const bool eq = ref::Widen(ops.d, dv) == ref::Widen(ops.s, sv);
      ASSERT_EQ(ops.equals(dv, sv), eq ? 1 : 2) << std::hex << dv << " " << sv;
      ASSERT_EQ(ops.alphaBlend(dv, sv), ref::AlphaBlend(ops.d, dv, ref::Widen(ops.s, sv)))
          << std::hex << dv << " " << sv;
      ASSERT_EQ(ops.blend(dv, sv, o), ref::Blend(ops.d, ops.s, dv, sv, o))
          << std::hex << dv << " " << sv << std::dec << " o " << int(o);
      ASSERT_EQ(ops.keyed(dv, sv, key, o), ref::BlendKeyed(ops.d, ops.s, dv, sv, key, o))
          << std::hex << dv << " " << sv << " key " << key << std::dec << " o " << int(o);
      BYTE p = p0, rp = p0;
      ASSERT_EQ(ops.toPlane(dv, sv, p, o), ref::BlendToPlane(ops.d, ops.s, dv, sv, rp, o))
          << std::hex << dv << " " << sv << std::dec << " p " << int(p0) << " o " << int(o);
      ASSERT_EQ(p, rp);
      p = rp = p0;
      ASSERT_EQ(ops.planes(dv, sv, p, sp, o), ref::BlendPlanes(ops.d, ops.s, dv, sv, rp, sp, o))
          << std::hex << dv << " " << sv << std::dec << " p " << int(p0) << " sp " << int(sp) << " o " << int(o);
      ASSERT_EQ(p, rp);
    }
  }
}

// The blend cursor's 100 named methods, each in the five modes, against the model.
TEST(PixelBlender, EveryPairInEveryModeMatchesTheModel) {
  Sampler g;
  for (const PairOps& ops : kPairOps) {
    SCOPED_TRACE(ops.name);
    const int db = PixelFormatBytes(ops.d), sb = PixelFormatBytes(ops.s);
    for (int i = 0; i < 600; ++i) {
      const uint32_t sv = g.Source(ops.s);
      const uint32_t dv = g.Destination(ops.d, ops.s, sv);
      const BYTE o = BYTE(g.Pick({0, 1, 128, 254, 255}, 255));
      const BYTE sp = BYTE(g.Pick({0, 1, 128, 255}, 255));
      const BYTE p0 = BYTE(g.Pick({0, 1, 128, 255}, 255));
      const uint32_t wide = ref::ToValue(ref::Widen(ops.s, sv));
      const uint32_t key = (g.R() & 1) ? wide : g.R();
      for (int mode = 0; mode < 5; ++mode) {
        // The pixels sit at column 1 of the destination row and column 2 of the source row.
        BYTE dst[16] = {}, src[16] = {}, dplane[4] = {9, 0, 9, 9}, splane[4] = {7, 7, 0, 7};
        StorePixelValue<FmtA8R8G8B8>(dst + db, dv);  // writes 4 bytes; the model reads the pixel's own
        for (int k = 0; k < 4; ++k) src[sb * 2 + k] = BYTE(sv >> (8 * k));
        dplane[1] = p0;
        splane[2] = sp;
        const bool hasDst = mode >= 3, hasSrc = mode == 2 || mode == 4;
        CPixelBlender b(dst, src, hasDst ? dplane : nullptr, hasSrc ? splane : nullptr, mode == 1 ? 0x101 : 0x100,
                        key, 64, 64, 4, 4);
        ASSERT_EQ(b.mode, mode);
        (b.*ops.blendAt)(1, 2, 0x100 | o);  // only the opacity's low byte counts
        const uint32_t got = [&] {
          uint32_t v = 0;
          for (int k = 0; k < db; ++k) v |= uint32_t(dst[db + k]) << (8 * k);
          return v;
        }();
        uint8_t rp = p0;
        const uint32_t dval = dv & Mask(ops.d), sval = sv & Mask(ops.s);
        uint32_t want = 0;
        switch (mode) {
          case 0: want = ref::Blend(ops.d, ops.s, dval, sval, o); break;
          case 1: want = ref::BlendKeyed(ops.d, ops.s, dval, sval, key, o); break;
          case 2: want = ref::Blend(ops.d, ops.s, dval, sval, ref::Mul(sp, o)); break;
          case 3: want = ref::BlendToPlane(ops.d, ops.s, dval, sval, rp, o); break;
          case 4: want = ref::BlendPlanes(ops.d, ops.s, dval, sval, rp, sp, o); break;
        }
        ASSERT_EQ(got, want) << "mode " << mode;
        ASSERT_EQ(dplane[1], hasDst ? rp : p0) << "mode " << mode;
        ASSERT_EQ(dst[0], 0);  // the neighbour column is untouched
        ASSERT_EQ(dplane[0], 9);
        ASSERT_EQ(dplane[2], 9);
      }
    }
  }
}

// The shared bodies: an X8R8G8B8 source behaves as R8G8B8 on the eight other
// destinations, and on R8G8B8 too.
TEST(BlendOperators, X8R8G8B8SourceServedByTheR8G8B8Operators) {
  std::mt19937 rng(5);
  ForEachPixelFormat([&](auto fmt) {
    using D = decltype(fmt);
    if constexpr (D::kCode != FmtX8R8G8B8::kCode) {
      for (int i = 0; i < 2000; ++i) {
        const uint32_t dv = rng() & D::kValueMask, sv = rng();
        const BYTE o = BYTE(rng()), pl = BYTE(rng()), sp = BYTE(rng());
        const uint32_t key = (rng() & 1) ? (sv | 0xFF000000u) : uint32_t(rng());
        CPixel<D> a = Make<D>(dv), b = Make<D>(dv);
        BYTE pa = pl, pb = pl;
        a.Blend_X8R8G8B8(Make<FmtX8R8G8B8>(sv), o);
        b.Blend_R8G8B8(Make<FmtR8G8B8>(sv), o);
        a.BlendKeyed_X8R8G8B8(Make<FmtX8R8G8B8>(sv), key, o);
        b.BlendKeyed_R8G8B8(Make<FmtR8G8B8>(sv), key, o);
        a.BlendToPlane_X8R8G8B8(Make<FmtX8R8G8B8>(sv), pa, o);
        b.BlendToPlane_R8G8B8(Make<FmtR8G8B8>(sv), pb, o);
        a.BlendPlanes_X8R8G8B8(Make<FmtX8R8G8B8>(sv), pa, sp, o);
        b.BlendPlanes_R8G8B8(Make<FmtR8G8B8>(sv), pb, sp, o);
        ASSERT_EQ(a.Value(), b.Value()) << D::kName;
        ASSERT_EQ(pa, pb);
      }
    }
  });
}

}  // namespace
