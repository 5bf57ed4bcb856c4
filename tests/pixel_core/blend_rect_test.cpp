// The same-format rectangle blends against the formulas written out plainly,
// both forms of each, and the path choice under forced CPU feature bits.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "foundation/cpu_info.h"
#include "pixel/core/blend_rect.h"
#include "pixel/core/pixel.h"
#include "pixel/core/simd_level.h"
#include "pixel_core/pixel_reference.h"

namespace {

// floor(x / 256) for any sign.
int FloorDiv256(int x) { return x >= 0 ? x / 256 : -((-x + 255) / 256); }

struct Image {
  int width, height, bytes;
  ptrdiff_t pitch;
  std::vector<BYTE> data;
  Image(int w, int h, int b, int pad) : width(w), height(h), bytes(b), pitch(w * b + pad), data(pitch * h) {}
  BYTE* Pixel(int x, int y) { return data.data() + y * pitch + x * bytes; }
  uint32_t Get(int x, int y) {
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) v |= uint32_t(Pixel(x, y)[k]) << (8 * k);
    return v;
  }
  void Set(int x, int y, uint32_t v) {
    for (int k = 0; k < bytes; ++k) Pixel(x, y)[k] = BYTE(v >> (8 * k));
  }
};

struct Blit {
  int dstX, dstY;
  RECT src;
  int op;
};

// The plain formulas, one row at a time, on a copy of the destination.
void ReferencePlain(int code, Image& dst, Image& src, const Blit& b) {
  const int w = b.src.right - b.src.left, h = b.src.bottom - b.src.top, op = b.op;
  for (int y = 0; y < h; ++y) {
    BYTE* d = dst.Pixel(b.dstX, b.dstY + y);
    const BYTE* s = src.Pixel(b.src.left, b.src.top + y);
    if (code == 20 || code == 22) {
      const int weight = op == 0 ? 256 : 255 - op;
      const int bytes = code == 20 ? 3 * w : 4 * (w & ~1);
      const int main = code == 20 ? bytes & ~7 : bytes;
      for (int i = 0; i < main; ++i) d[i] = BYTE(s[i] + FloorDiv256((d[i] - s[i]) * weight));
      for (int i = main; i < bytes; ++i) d[i] = BYTE(d[i] + FloorDiv256((s[i] - d[i]) * op));
      if (code == 22 && (w & 1)) {
        const int x = w - 1;
        dst.Set(b.dstX + x, b.dstY + y, ref::Blend(22, 22, dst.Get(b.dstX + x, b.dstY + y),
                                                  src.Get(b.src.left + x, b.src.top + y), op));
      }
    } else {
      const int weight = op == 255 ? 256 : op;
      const int gbits = code == 23 ? 6 : 5, rshift = code == 23 ? 11 : 10;
      for (int x = 0; x < w; ++x) {
        const uint32_t dv = dst.Get(b.dstX + x, b.dstY + y), sv = src.Get(b.src.left + x, b.src.top + y);
        if (x < (w & ~3)) {
          auto ch = [&](int shift, int bits) {
            const int m = (1 << bits) - 1, dc = int(dv >> shift) & m, sc = int(sv >> shift) & m;
            return uint32_t(dc + FloorDiv256((sc - dc) * weight)) << shift;
          };
          dst.Set(b.dstX + x, b.dstY + y, ch(rshift, 5) | ch(5, gbits) | ch(0, 5));
        } else {
          dst.Set(b.dstX + x, b.dstY + y, ref::Blend(code, code, dv, sv, op));
        }
      }
    }
  }
}

// The plane formulas, alpha = max(0, plane + op - 255).
void ReferencePlane(int code, Image& dst, Image& src, Image& plane, const Blit& b) {
  const int w = b.src.right - b.src.left, h = b.src.bottom - b.src.top, op = b.op;
  const int main = w & ~7;
  for (int y = 0; y < h; ++y) {
    const BYTE* pl = plane.Pixel(b.src.left, b.src.top + y);
    auto alpha = [&](int x) { return pl[x] + op - 255; };
    for (int x = 0; x < w; ++x) {
      BYTE* d = dst.Pixel(b.dstX + x, b.dstY + y);
      const BYTE* s = src.Pixel(b.src.left + x, b.src.top + y);
      const int a = alpha(x);
      if (x < main) {
        const int g = x & ~7;
        bool allZero = true;
        for (int k = g; k < g + 8; ++k) allZero = allZero && pl[k] == 0;
        if (allZero) continue;
        if (code == 22 && pl[x & ~1] == 0 && pl[(x & ~1) + 1] == 0) continue;
        // The 16-bit forms leave a half of four pixels whose plane bytes are all 0.
        if ((code == 23 || code == 24) && pl[x & ~3] == 0 && pl[(x & ~3) + 1] == 0 && pl[(x & ~3) + 2] == 0 &&
            pl[(x & ~3) + 3] == 0)
          continue;
        if (code == 20 || code == 22) {
          const int wgt = a > 0 ? a : 0;
          for (int k = 0; k < dst.bytes; ++k) d[k] = BYTE(d[k] + FloorDiv256((s[k] - d[k]) * wgt));
        } else {
          const int wgt = a > 0 ? a + 1 : 0;
          const uint32_t dv = dst.Get(b.dstX + x, b.dstY + y), sv = src.Get(b.src.left + x, b.src.top + y);
          const int gbits = code == 23 ? 6 : 5, rshift = code == 23 ? 11 : 10;
          auto ch = [&](int shift, int bits) {
            const int m = (1 << bits) - 1, dc = int(dv >> shift) & m, sc = int(sv >> shift) & m;
            return uint32_t(dc + FloorDiv256((sc - dc) * wgt)) << shift;
          };
          dst.Set(b.dstX + x, b.dstY + y, ch(rshift, 5) | ch(5, gbits) | ch(0, 5));  // X bit 0
        }
      } else if (a > 0) {
        if (code == 20) {
          for (int k = 0; k < 3; ++k)
            d[k] = pl[x] + op == 510 ? s[k] : BYTE(ref::Mul(a, s[k]) + ref::Mul(255 - a, d[k]));
        } else if (a == 255) {
          for (int k = 0; k < dst.bytes; ++k) d[k] = s[k];
        } else {
          dst.Set(b.dstX + x, b.dstY + y,
                  ref::Blend(code, code, dst.Get(b.dstX + x, b.dstY + y), src.Get(b.src.left + x, b.src.top + y), a));
        }
      }
    }
  }
}

struct Routines {
  int code;
  int bytes;
  void (*mmx)(const BlitParams&);
  void (*sse)(const BlitParams&);
  void (*planeMmx)(const BlitParams&);
  void (*planeSse)(const BlitParams&);
};
const Routines kRoutines[] = {
    {20, 3, &BlendRectMmx_R8G8B8, &BlendRectSse_R8G8B8, &BlendRectPlaneMmx_R8G8B8, &BlendRectPlaneSse_R8G8B8},
    {22, 4, &BlendRectMmx_X8R8G8B8, &BlendRectSse_X8R8G8B8, &BlendRectPlaneMmx_X8R8G8B8, &BlendRectPlaneSse_X8R8G8B8},
    {23, 2, &BlendRectMmx_R5G6B5, &BlendRectSse_R5G6B5, &BlendRectPlaneMmx_R5G6B5, &BlendRectPlaneSse_R5G6B5},
    {24, 2, &BlendRectMmx_X1R5G5B5, &BlendRectSse_X1R5G5B5, &BlendRectPlaneMmx_X1R5G5B5, &BlendRectPlaneSse_X1R5G5B5},
};

BlitParams Params(Image& dst, Image& src, Image* plane, const Blit& b) {
  BlitParams p;
  p.dstBits = dst.data.data();
  p.srcBits = src.data.data();
  p.dstPitch = dst.pitch;
  p.srcPitch = src.pitch;
  p.srcAlpha = plane ? plane->data.data() : nullptr;
  p.srcAlphaPitch = plane ? plane->pitch : 0;
  p.dstX = b.dstX;
  p.dstY = b.dstY;
  p.srcRect = b.src;
  p.opacity = b.op;
  return p;
}

void FillRandom(std::mt19937& rng, Image& img, bool sparse) {
  for (BYTE& x : img.data) x = BYTE(rng());
  if (sparse) {  // runs of 0 and 255 plane bytes, so whole groups are skipped or take the opaque shortcut
    for (size_t i = 0; i < img.data.size(); ++i) {
      if ((i / 8) % 3 == 0)
        img.data[i] = 0;
      else if ((i / 16) % 3 == 1)
        img.data[i] = 255;
    }
  }
}

TEST(BlendRect, BothFormsMatchTheFormulasForRandomBlits) {
  std::mt19937 rng(31);
  const int ops[] = {0, 1, 2, 100, 127, 128, 200, 254, 255};
  for (const Routines& r : kRoutines) {
    for (int i = 0; i < 1500; ++i) {
      SCOPED_TRACE(testing::Message() << "format " << r.code << " blit " << i);
      Image dst(48, 6, r.bytes, int(rng() % 9)), src(48, 6, r.bytes, int(rng() % 9)), plane(48, 6, 1, int(rng() % 5));
      FillRandom(rng, dst, false);
      FillRandom(rng, src, false);
      FillRandom(rng, plane, rng() & 1);
      const int w = 1 + int(rng() % 40), h = 1 + int(rng() % 5);
      Blit b;
      b.src.left = int(rng() % (48 - w + 1));
      b.src.top = int(rng() % (6 - h + 1));
      b.src.right = b.src.left + w;
      b.src.bottom = b.src.top + h;
      b.dstX = int(rng() % (48 - w + 1));
      b.dstY = int(rng() % (6 - h + 1));
      b.op = (rng() & 1) ? ops[rng() % std::size(ops)] : int(rng() % 256);
      const bool withPlane = rng() & 1;

      Image want = dst;
      if (withPlane)
        ReferencePlane(r.code, want, src, plane, b);
      else
        ReferencePlain(r.code, want, src, b);
      void (*const forms[2])(const BlitParams&) = {withPlane ? r.planeMmx : r.mmx, withPlane ? r.planeSse : r.sse};
      // Both forms, with the processor's best kernels and with AVX2 held back.
      for (bool sse2Only : {false, true})
        for (auto fn : forms) {
          Image got = dst;
          HoldBackPixelAvx2(sse2Only);
          fn(Params(got, src, withPlane ? &plane : nullptr, b));
          HoldBackPixelAvx2(false);
          ASSERT_EQ(got.data, want.data) << "width " << w << " op " << b.op << (withPlane ? " plane" : "")
                                         << (sse2Only ? " SSE2" : "");
        }
    }
  }
}

TEST(BlendRect, EdgeCases) {
  // Plain R8G8B8 at op 255 writes the source bytes exactly (whole 8-byte
  // steps: 8 pixels are 24 bytes), at op 0 leaves the destination.
  for (int op : {0, 255}) {
    Image d(8, 2, 3, 0), s(8, 2, 3, 0);
    for (size_t i = 0; i < d.data.size(); ++i) d.data[i] = BYTE(i * 7), s.data[i] = BYTE(255 - i * 3);
    const auto before = d.data;
    BlendRectMmx_R8G8B8(Params(d, s, nullptr, {0, 0, {0, 0, 8, 2}, op}));
    EXPECT_EQ(d.data, op == 255 ? s.data : before) << op;
  }
  // A 3-pixel R8G8B8 row is one 8-byte step and one byte by the remainder rule.
  {
    Image d(3, 1, 3, 0), s(3, 1, 3, 0);
    std::fill(s.data.begin(), s.data.end(), 255);
    BlendRectSse_R8G8B8(Params(d, s, nullptr, {0, 0, {0, 0, 3, 1}, 128}));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d.data[i], 128) << i;  // 255 + floor(-255 x 127 / 256)
    EXPECT_EQ(d.data[8], 127);                                    // 0 + floor(255 x 128 / 256)
  }
  // Plain R5G6B5 at op 255 copies exactly, at op 0 leaves the destination.
  for (int op : {0, 255}) {
    Image d(7, 2, 2, 2), s(7, 2, 2, 2);
    for (size_t i = 0; i < d.data.size(); ++i) d.data[i] = BYTE(i * 13), s.data[i] = BYTE(i * 29 + 5);
    const auto before = d.data;
    BlendRectMmx_R5G6B5(Params(d, s, nullptr, {0, 0, {0, 0, 7, 2}, op}));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 7; ++x) {
        const BYTE* b = before.data() + y * d.pitch + 2 * x;
        EXPECT_EQ(d.Get(x, y), op == 255 ? s.Get(x, y) : uint32_t(b[0] | b[1] << 8)) << x;
      }
  }
  // Plane R5G6B5: plane 255 at op 255 copies exactly; plane 100 at op 100 leaves the destination.
  for (int pv : {255, 100}) {
    Image d(16, 1, 2, 0), s(16, 1, 2, 0), pl(16, 1, 1, 0);
    for (size_t i = 0; i < d.data.size(); ++i) d.data[i] = BYTE(i * 11 + 1), s.data[i] = BYTE(i * 17 + 3);
    std::fill(pl.data.begin(), pl.data.end(), BYTE(pv));
    const auto before = d.data;
    BlendRectPlaneSse_R5G6B5(Params(d, s, &pl, {0, 0, {0, 0, 16, 1}, pv}));
    EXPECT_EQ(d.data, pv == 255 ? s.data : before) << pv;
  }
  // X1R5G5B5: the computed pixels get bit 15 = 0.
  {
    Image d(4, 1, 2, 0), s(4, 1, 2, 0);
    for (int x = 0; x < 4; ++x) d.Set(x, 0, 0x8000 | 0x1234), s.Set(x, 0, 0x8000 | 0x0421);
    BlendRectMmx_X1R5G5B5(Params(d, s, nullptr, {0, 0, {0, 0, 4, 1}, 100}));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(d.Get(x, 0) & 0x8000, 0u);
  }
  // Plane X1R5G5B5: of eight pixels, a half of four whose plane bytes are all 0
  // is left whole (bit 15 kept); the pixels of the other half are computed
  // (plane 255 at op 255 copies the colour) and get bit 15 = 0.
  for (auto fn : {&BlendRectPlaneMmx_X1R5G5B5, &BlendRectPlaneSse_X1R5G5B5}) {
    for (int zeroHalf = 0; zeroHalf < 2; ++zeroHalf) {
      Image d(8, 1, 2, 0), s(8, 1, 2, 0), pl(8, 1, 1, 0);
      for (int x = 0; x < 8; ++x) {
        d.Set(x, 0, 0x8000 | 0x1234);
        s.Set(x, 0, 0x8000 | 0x0421);
        pl.data[x] = x / 4 == zeroHalf ? 0 : 255;
      }
      fn(Params(d, s, &pl, {0, 0, {0, 0, 8, 1}, 255}));
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(d.Get(x, 0), x / 4 == zeroHalf ? 0x9234u : 0x0421u) << "half " << zeroHalf << " pixel " << x;
    }
  }
}

TEST(BlendRect, PathChoiceFollowsPlanesKeyAndFeatureBits) {
  using P = BlendRectPath;
  struct Case {
    bool dst, src;
    uint32_t key;
    DWORD features;
    P path;
  };
  const Case cases[] = {
      {true, false, 0, 3, P::kPerPixel},   {true, true, 0, 3, P::kPerPixel},   {false, true, 0, 1, P::kPlaneMmx},
      {false, true, 1, 2, P::kPlaneSse},   {false, true, 0, 3, P::kPlaneSse},  {false, true, 0, 0, P::kPerPixel},
      {false, true, 0, 4, P::kPerPixel},   {false, false, 1, 3, P::kPerPixel}, {false, false, 0x100, 1, P::kMmx},
      {false, false, 0, 2, P::kSse},       {false, false, 0, 3, P::kSse},      {false, false, 0, 0, P::kPerPixel},
      {false, false, 0, 0x1C, P::kPerPixel}, {false, false, 0, 0x1D, P::kMmx},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseBlendRectPath(c.dst, c.src, c.key, c.features), c.path)
        << c.dst << c.src << " key " << c.key << " features " << c.features;
}

TEST(BlendRect, FastCellRunsByTheForcedFeatureBits) {
  // Plane byte 127 at opacity 128: the fast path leaves the pixel (alpha 0),
  // the per-pixel path would blend it with weight 63.
  Image d(8, 1, 2, 0), s(8, 1, 2, 0), pl(8, 1, 1, 0);
  for (int x = 0; x < 8; ++x) d.Set(x, 0, 0), s.Set(x, 0, 0xFFFF);
  std::fill(pl.data.begin(), pl.data.end(), BYTE(127));
  pl.data[0] = 255;  // this pixel is blended on the fast path too
  for (DWORD features : {0u, 1u, 2u, 3u}) {
    SetCpuFeaturesOverride(features);
    Image got = d;
    const BlitParams p = Params(got, s, &pl, {0, 0, {0, 0, 8, 1}, 128});
    const bool ran = TryBlendRectFast<FmtR5G6B5>(p);
    EXPECT_EQ(ran, features != 0) << features;
    if (ran) {
      EXPECT_NE(got.Get(0, 0), 0u);
      for (int x = 1; x < 8; ++x) EXPECT_EQ(got.Get(x, 0), 0u) << x;
    } else {
      EXPECT_EQ(got.data, d.data);  // the caller runs the per-pixel path
    }
    // With a destination plane or a colour key (no planes) the fast path never runs.
    BlitParams withDst = p;
    BYTE dplane[8] = {};
    withDst.dstAlpha = dplane;
    EXPECT_FALSE(TryBlendRectFast<FmtR5G6B5>(withDst));
    BlitParams keyed = p;
    keyed.srcAlpha = nullptr;
    keyed.useColorKey = 1;
    EXPECT_FALSE(TryBlendRectFast<FmtR5G6B5>(keyed));
    keyed.useColorKey = 0x100;
    EXPECT_EQ(TryBlendRectFast<FmtR5G6B5>(keyed), features != 0);
  }
  ClearCpuFeaturesOverride();
}

}  // namespace
