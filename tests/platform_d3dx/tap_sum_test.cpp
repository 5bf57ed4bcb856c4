#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3dx/tap_sum.h"

namespace {

const shader::TapSum& TapsOf(const void* program) { return *static_cast<const shader::TapSum*>(program); }

// A block of spans of a pass along the columns (each tap its own row, every
// tap one run of columns) summed over several draws at once gives each span
// what the draws give it one at a time, also where one draw differs from the
// others in a way that keeps it from being summed with them.
TEST(TapSumDraws, DrawsSummedTogetherGiveWhatEachGivesAlone) {
  constexpr int kW = 128, kH = 32, kDraws = 3, kSpans = 8;
  std::vector<uint32_t> texels(size_t(kW) * kH);
  for (int i = 0; i < kW * kH; ++i) {
    uint32_t h = uint32_t(i) * 2654435761u;
    texels[size_t(i)] = h ^ (h >> 15);
  }
  std::vector<uint32_t> others(texels.size());
  for (size_t i = 0; i < others.size(); ++i) others[i] = ~texels[i];
  raster::Sampler sampler;
  sampler.view = raster::TextureView{reinterpret_cast<const uint8_t*>(texels.data()), kW * 4, kW, kH, 21};
  sampler.addressU = sampler.addressV = 3;  // clamp
  sampler.filter = 1;                       // point
  raster::Sampler other = sampler;
  other.view.bits = reinterpret_cast<const uint8_t*>(others.data());
  shader::TapSum taps;
  taps.count = 4;
  for (int k = 0; k < 4; ++k) taps.stage[k] = taps.constant[k] = k;
  struct Case {
    const char* name;
    float step1 = 1.0f;       // draw 1's u step, texels a pixel
    float base1 = 0.0f;       // texels added to draw 1's third tap's u
    float thirdWeight = 1.0f;  // draw 1's weights' third components scaled
    bool silentTap = false;   // draw 2's second tap weighs nothing
    bool otherTexture = false;  // draw 1 reads another texture
  } cases[] = {
      {"every draw alike"},
      {"a draw of a step of its own", 0.5f},
      {"a tap starting apart", 1.0f, 3.0f},
      {"a draw weighing a channel apart", 1.0f, 0.0f, 0.5f},
      {"a tap weighing nothing", 1.0f, 0.0f, 1.0f, true},
      {"a draw reading another texture", 1.0f, 0.0f, 1.0f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float weights[kDraws][4][4];
    for (int d = 0; d < kDraws; ++d)
      for (int k = 0; k < 4; ++k)
        for (int ch = 0; ch < 4; ++ch) weights[d][k][ch] = 0.02f * float(d + k + 1);
    for (int k = 0; k < 4; ++k) weights[1][k][2] *= c.thirdWeight;
    if (c.silentTap)
      for (int ch = 0; ch < 4; ++ch) weights[2][1][ch] = 0.0f;
    raster::SpanDraw draws[kDraws];
    for (int d = 0; d < kDraws; ++d) {
      draws[d].program = &taps;
      for (int s = 0; s < 4; ++s) draws[d].context.samplers[s] = d == 1 && c.otherTexture ? &other : &sampler;
      draws[d].context.constants = weights[d];
      draws[d].context.constantCount = 4;
      draws[d].context.flush = 0x5A5A000000000001ull;
      for (int s = 0; s < raster::kMaxTexCoordSets; ++s) draws[d].texStep[s][0] = draws[d].texStep[s][1] = 0.0f;
      for (int k = 0; k < 4; ++k) draws[d].texStep[k][0] = (d == 1 ? c.step1 : 1.0f) / float(kW);
      draws[d].replace = d == 0;
    }
    // Span s is row s from column 10, tap k of draw d reading row s + d + k.
    int n[kSpans];
    float base[kSpans * kDraws][raster::kMaxTexCoordSets][2] = {};
    for (int s = 0; s < kSpans; ++s) {
      n[s] = 64;
      for (int d = 0; d < kDraws; ++d)
        for (int k = 0; k < 4; ++k) {
          base[s * kDraws + d][k][0] = (10.5f + (d == 1 && k == 2 ? c.base1 : 0.0f)) / float(kW);
          base[s * kDraws + d][k][1] = (float(s + d + k) + 0.5f) / float(kH);
        }
    }
    raster::SpanColor sums[kSpans];
    std::memset(sums, 0, sizeof sums);
    raster::SpanBlock block;
    block.count = kSpans;
    block.n = n;
    block.sums = sums;
    block.base = base;
    shader::SumTapDraws(draws, kDraws, block, TapsOf);

    for (int s = 0; s < kSpans; ++s) {
      raster::SpanColor alone;
      std::memset(&alone, 0, sizeof alone);
      for (int d = 0; d < kDraws; ++d) {
        raster::SpanBlock one;
        one.count = 1;
        one.n = &n[s];
        one.sums = &alone;
        one.base = &base[s * kDraws + d];
        shader::SumTapDraws(&draws[d], 1, one, TapsOf);
      }
      for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < n[s]; ++i)
          ASSERT_EQ(sums[s].c[ch][i], alone.c[ch][i]) << "span " << s << " channel " << ch << " pixel " << i;
    }
  }
}

}  // namespace
