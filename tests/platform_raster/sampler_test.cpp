// Point sampling picks the texel whose cell holds the coordinate: just below
// a texel edge it is still the texel before it, at any distance from zero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/raster/rasterizer.h"
#include "platform/raster/span.h"

namespace {

constexpr uint32_t kA8R8G8B8 = 21;
constexpr uint32_t kWrap = 1, kClamp = 3, kPoint = 1;

// A texture of width x height whose texel (x, y) holds x in blue and green
// (low and high byte) and y in red and alpha.
struct IndexTexture {
  IndexTexture(int w, int h) : width(w), height(h), texels(size_t(w) * size_t(h)) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        texels[size_t(y) * size_t(w) + size_t(x)] =
            uint32_t(x & 255) | uint32_t(x >> 8) << 8 | uint32_t(y & 255) << 16 | uint32_t(y >> 8) << 24;
  }
  raster::Sampler Sampler(uint32_t address, bool bounded) const {
    raster::Sampler s;
    s.view.bits = reinterpret_cast<const uint8_t*>(texels.data());
    s.view.pitch = width * 4;
    s.view.width = width;
    s.view.height = height;
    s.view.format = kA8R8G8B8;
    s.addressU = s.addressV = address;
    s.filter = kPoint;
    s.bounded = bounded;
    return s;
  }
  int width, height;
  std::vector<uint32_t> texels;
};

struct Picked {
  int x, y;
};

// Samples one span at texel-space coordinates (tx[i], ty[i]) divided by the size.
std::vector<Picked> Pick(const IndexTexture& t, const raster::Sampler& s, const std::vector<float>& tx,
                         const std::vector<float>& ty) {
  std::vector<float> u(tx.size()), v(ty.size());
  for (size_t i = 0; i < tx.size(); ++i) {
    u[i] = tx[i] / float(t.width);
    v[i] = ty[i] / float(t.height);
  }
  raster::SpanColor out;
  raster::SampleSpan(s, u.data(), v.data(), int(u.size()), out);
  std::vector<Picked> picked;
  for (size_t i = 0; i < u.size(); ++i)
    picked.push_back({out.c[raster::kB][i] | out.c[raster::kG][i] << 8, out.c[raster::kR][i] | out.c[raster::kA][i] << 8});
  return picked;
}

TEST(PointSampling, JustBelowATexelEdgeIsTheTexelBefore) {
  const IndexTexture t(1024, 1024);
  const struct {
    const char* name;
    float at;   // u * w and v * h
    int texel;  // the texel expected on both axes
  } cases[] = {
      {"a thousandth below 1", 1.0f - 0.001f, 0},     {"on 1", 1.0f, 1},
      {"a thousandth below 400", 399.999f, 399},      {"a thousandth below 512", 511.999f, 511},
      {"a thousandth below 800", 799.999f, 799},      {"on 800", 800.0f, 800},
      {"a thousandth below 1000", 999.999f, 999},     {"the centre of 1000", 1000.5f, 1000},
      {"a ten-thousandth above 0", 0.0001f, 0},       {"a thousandth below 1024", 1023.999f, 1023},
  };
  for (bool bounded : {true, false}) {
    const raster::Sampler s = t.Sampler(kClamp, bounded);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (bounded ? " bounded" : " clamped"));
      const std::vector<Picked> p = Pick(t, s, {c.at}, {c.at});
      EXPECT_EQ(p[0].x, c.texel);
      EXPECT_EQ(p[0].y, c.texel);
    }
  }
}

TEST(PointSampling, BelowZeroWrapsToTheLastTexelOrClampsToTheFirst) {
  const IndexTexture t(64, 32);
  for (bool bounded : {true, false}) {
    SCOPED_TRACE(bounded ? "bounded" : "clamped");
    const std::vector<Picked> wrap = Pick(t, t.Sampler(kWrap, bounded), {-0.001f, -64.001f}, {-0.001f, 31.999f});
    EXPECT_EQ(wrap[0].x, 63);
    EXPECT_EQ(wrap[0].y, 31);
    EXPECT_EQ(wrap[1].x, 63);
    EXPECT_EQ(wrap[1].y, 31);
    const std::vector<Picked> clamp = Pick(t, t.Sampler(kClamp, bounded), {-0.001f}, {-5.5f});
    EXPECT_EQ(clamp[0].x, 0);
    EXPECT_EQ(clamp[0].y, 0);
  }
}

TEST(PointSampling, AOneToOneRowStillReadsEveryTexelOnce) {
  // Texel centres of a row from 700: the copy path, with the same texels the
  // gather gives.
  const IndexTexture t(1024, 4);
  std::vector<float> tx, ty;
  for (int i = 0; i < raster::kSpanWidth; ++i) {
    tx.push_back(700.5f + float(i));
    ty.push_back(2.5f);
  }
  const std::vector<Picked> p = Pick(t, t.Sampler(kClamp, true), tx, ty);
  for (int i = 0; i < raster::kSpanWidth; ++i) {
    EXPECT_EQ(p[size_t(i)].x, 700 + i);
    EXPECT_EQ(p[size_t(i)].y, 2);
  }
}

// Bilinear filtering, written out texel by texel: the texel index of each
// corner after the address mode, and the four weights of 8-bit fractions.
uint32_t BilinearTexel(const std::vector<uint32_t>& texels, int w, int h, uint32_t format, uint32_t address,
                       float u, float v) {
  auto index = [&](int i, int size) {
    if (address == kWrap) return ((i % size) + size) % size;
    return std::min(std::max(i, 0), size - 1);
  };
  const float tx = (u * float(w) - 0.5f) * 256.0f, ty = (v * float(h) - 0.5f) * 256.0f;
  const int fx = int(tx + 8388608.0f) - 8388608, fy = int(ty + 8388608.0f) - 8388608;
  const int x0 = fx >> 8, y0 = fy >> 8;
  const uint32_t ax = uint32_t(fx & 255), ay = uint32_t(fy & 255);
  auto at = [&](int x, int y) {
    uint32_t c = texels[size_t(index(y, h)) * size_t(w) + size_t(index(x, w))];
    return format == 22 ? c | 0xFF000000u : c;
  };
  const uint32_t c[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)};
  const uint32_t wt[4] = {(256 - ax) * (256 - ay), ax * (256 - ay), (256 - ax) * ay, ax * ay};
  uint32_t argb = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t sum = 0;
    for (int k = 0; k < 4; ++k) sum += ((c[k] >> shift) & 255) * wt[k];
    argb |= ((sum + 32768) >> 16) << shift;
  }
  return argb;
}

// Every 32-bit format, address mode, texture size (a power of two or not)
// and kernel choice gives the texel-by-texel result at scattered coordinates,
// inside, on the edges and beyond them.
TEST(BilinearSampling, MatchesTheFourWeightsAtEveryCoordinate) {
  struct Case {
    const char* name;
    uint32_t format, address;
    int w, h;
    raster::SpanKernels kernels;
  };
  const Case cases[] = {
      {"argb wrap pow2", 21, kWrap, 64, 32, raster::SpanKernels::kBest},
      {"argb clamp odd", 21, kClamp, 37, 19, raster::SpanKernels::kBest},
      {"argb wrap odd baseline", 21, kWrap, 37, 19, raster::SpanKernels::kBaseline},
      {"xrgb clamp", 22, kClamp, 50, 40, raster::SpanKernels::kBest},
      {"xrgb wrap baseline", 22, kWrap, 16, 16, raster::SpanKernels::kBaseline},
  };
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> texels(size_t(c.w) * size_t(c.h));
    for (uint32_t& t : texels) t = rng();
    raster::Sampler s;
    s.view.bits = reinterpret_cast<const uint8_t*>(texels.data());
    s.view.pitch = c.w * 4;
    s.view.width = c.w;
    s.view.height = c.h;
    s.view.format = c.format;
    s.addressU = s.addressV = c.address;
    s.filter = 2;  // linear
    s.bounded = true;
    std::uniform_real_distribution<float> coord(-1.5f, 2.5f);
    raster::SetSpanKernels(c.kernels);
    for (int count : {raster::kSpanWidth, 13, 1}) {
      float u[raster::kSpanWidth], v[raster::kSpanWidth];
      for (int i = 0; i < count; ++i) {
        u[i] = coord(rng);
        v[i] = coord(rng);
      }
      if (count > 2) u[1] = 0.0f, v[1] = 1.0f;  // on the corners
      raster::SpanColor out;
      raster::SampleSpan(s, u, v, count, out);
      for (int i = 0; i < count; ++i) {
        const uint32_t got = uint32_t(out.c[raster::kA][i]) << 24 | uint32_t(out.c[raster::kR][i]) << 16 |
                             uint32_t(out.c[raster::kG][i]) << 8 | uint32_t(out.c[raster::kB][i]);
        ASSERT_EQ(got, BilinearTexel(texels, c.w, c.h, c.format, c.address, u[i], v[i]))
            << "u " << u[i] << " v " << v[i] << " count " << count;
      }
    }
  }
  raster::SetSpanKernels(raster::SpanKernels::kBest);
}

}  // namespace
