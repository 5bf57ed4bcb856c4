// Point sampling picks the texel whose cell holds the coordinate: just below
// a texel edge it is still the texel before it, at any distance from zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

}  // namespace
