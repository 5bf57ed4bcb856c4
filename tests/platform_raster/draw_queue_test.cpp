// A queued frame drawn on one thread and split over the pool gives the same
// pixels: fills and blended triangles that overlap, cross the bands of rows
// and come in an order that matters. A queue is split only where its work
// pays for the threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <set>
#include <vector>

#include "platform/raster/png_writer.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/thread_pool.h"

namespace {

constexpr int kSize = 256;
constexpr uint32_t kX8R8G8B8 = 22, kA8R8G8B8 = 21;
constexpr uint32_t kSelectArg1 = 2, kModulate = 4, kDiffuse = 0, kTexture = 2;
constexpr uint32_t kSrcAlpha = 5, kInvSrcAlpha = 6;

// A small fixed sequence, so every run draws the same frame.
struct Lcg {
  uint32_t s = 12345;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  float Unit() { return float(Next() >> 8) / float(1 << 24); }
  float In(float lo, float hi) { return lo + (hi - lo) * Unit(); }
};

raster::Vertex At(float x, float y, const float rgba[4], float u = 0, float v = 0) {
  raster::Vertex p{};
  p.x = x;
  p.y = y;
  p.rhw = 1;
  for (int c = 0; c < 4; ++c) p.color[0][c] = rgba[c];
  p.tex[0][0] = u;
  p.tex[0][1] = v;
  return p;
}

// The frame: a clear, 400 small blended triangles (many across band
// edges), a fill over part of them, a textured quad, 400 more triangles and
// a half-transparent triangle over everything.
// A draw state over a w x h X8R8G8B8 target at pixels, blended by source
// alpha, culling nothing, stage 0 selecting `arg` for colour and alpha.
raster::DrawState BlendedState(uint32_t* pixels, int w, int h, uint32_t arg) {
  raster::DrawState st;
  st.target = {reinterpret_cast<uint8_t*>(pixels), w * 4, w, h, kX8R8G8B8};
  st.clipRight = w;
  st.clipBottom = h;
  st.cullMode = 1;  // none
  st.alphaBlend = true;
  st.srcBlend = kSrcAlpha;
  st.destBlend = kInvSrcAlpha;
  st.stages[0].colorOp = st.stages[0].alphaOp = kSelectArg1;
  st.stages[0].colorArg1 = st.stages[0].alphaArg1 = arg;
  return st;
}

std::vector<uint32_t> DrawFrame(int workers) {
  raster::SetWorkerCount(workers);
  raster::SetWorkPerThread(1);  // a small frame split over every worker
  std::vector<uint32_t> pixels(kSize * kSize, 0);
  std::vector<uint32_t> texels(64 * 64);
  for (int i = 0; i < 64 * 64; ++i) texels[i] = (uint32_t(i * 37) & 0xFF) << 24 | uint32_t(i * 2654435761u) >> 8;

  raster::DrawState st = BlendedState(pixels.data(), kSize, kSize, kDiffuse);

  raster::DrawQueue queue;
  queue.AddFill(st.target, 0, 0, kSize, kSize, 0xFF203040);
  Lcg rng;
  auto triangles = [&](int n) {
    std::vector<raster::Vertex> v;
    for (int i = 0; i < n; ++i) {
      const float cx = rng.In(-8, kSize + 8), cy = rng.In(-8, kSize + 8);
      const float rgba[4] = {rng.Unit(), rng.Unit(), rng.Unit(), rng.In(0.2f, 1)};
      for (int k = 0; k < 3; ++k) v.push_back(At(cx + rng.In(-20, 20), cy + rng.In(-20, 20), rgba));
      if (i % 50 == 49) {  // a draw every 50 triangles, as a game batches them
        queue.AddTriangles(st, v);
        v.clear();
      }
    }
    if (!v.empty()) queue.AddTriangles(st, v);
  };
  triangles(400);
  queue.AddFill(st.target, 40, 70, 200, 150, 0xFF80FF10);

  raster::DrawState textured = st;
  textured.stages[0].colorOp = textured.stages[0].alphaOp = kModulate;
  textured.stages[0].colorArg1 = textured.stages[0].alphaArg1 = kTexture;
  textured.stages[0].colorArg2 = textured.stages[0].alphaArg2 = kDiffuse;
  textured.stages[0].hasTexture = true;
  textured.stages[0].texture = {reinterpret_cast<const uint8_t*>(texels.data()), 64 * 4, 64, 64, kA8R8G8B8};
  const float white[4] = {1, 1, 1, 1};
  const float l = 30.5f, t = 100.5f, r = 30.5f + 64 * 3, b = 100.5f + 64 * 2;  // stretched 3 x 2
  queue.AddTriangles(textured, {At(l, t, white, 0, 0), At(r, t, white, 1, 0), At(l, b, white, 0, 1),
                                At(r, t, white, 1, 0), At(r, b, white, 1, 1), At(l, b, white, 0, 1)});

  triangles(400);
  const float veil[4] = {0.9f, 0.1f, 0.5f, 0.5f};
  queue.AddTriangles(st, {At(-10, -10, veil), At(kSize * 2.0f, 0, veil), At(0, kSize * 2.0f, veil)});
  queue.Flush();
  EXPECT_EQ(raster::LastFlushThreads(), workers);
  raster::SetWorkPerThread(0);
  raster::SetWorkerCount(raster::DefaultWorkerCount());
  return pixels;
}

TEST(DrawQueueTest, EveryThreadSplitDrawsTheSamePixels) {
  const std::vector<uint32_t> one = DrawFrame(1);
  std::set<uint32_t> colours;
  for (uint32_t p : one) colours.insert(p & 0xFFFFFF);
  ASSERT_GT(colours.size(), 2000u) << "the frame is nearly blank";
  if (const char* dir = std::getenv("RASTER_TEST_FRAME_DIR"))  // to look at it
    raster::WritePng(std::string(dir) + "/draw_queue.png", one.data(), kSize, kSize, kSize * 4, false);
  for (int workers : {2, 3, 8}) {
    const std::vector<uint32_t> split = DrawFrame(workers);
    for (int i = 0; i < kSize * kSize; ++i)
      ASSERT_EQ(split[i], one[i]) << workers << " workers, pixel " << i % kSize << "," << i / kSize;
  }
}

// Whether a queue of an 800 x 600 frame is split over a pool of eight: a
// frame's worth of fills and middling draws costs more CPU time on several
// threads than on one and stays on the calling thread; a queue many times
// heavier, and any queue of a pixel program by its pixels, is split; a pool
// of one never is.
void WhiteSpan(const void*, const raster::PixelShaderContext&, const raster::SpanInputs& in, raster::SpanColor& out) {
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < in.count; ++i) out.c[c][i] = 255;
}

TEST(DrawQueueTest, AQueueIsSplitOnlyWhereItsWorkPaysForTheThreads) {
  constexpr int kW = 800, kH = 600;
  std::vector<uint32_t> pixels(kW * kH), texels(64 * 64, 0x80FF8040u);
  raster::DrawState st = BlendedState(pixels.data(), kW, kH, kTexture);
  st.stages[0].hasTexture = true;
  st.stages[0].texture = {reinterpret_cast<const uint8_t*>(texels.data()), 64 * 4, 64, 64, kA8R8G8B8};
  raster::DrawState shaded = st;
  shaded.pixelShader = WhiteSpan;
  const float white[4] = {1, 1, 1, 1};
  // A picture stretched over the rectangle: the general pipeline.
  auto quad = [&](raster::DrawQueue& q, const raster::DrawState& state, float l, float t, float r, float b) {
    q.AddTriangles(state, {At(l, t, white, 0, 0), At(r, t, white, 1, 0), At(l, b, white, 0, 1), At(r, t, white, 1, 0),
                           At(r, b, white, 1, 1), At(l, b, white, 0, 1)});
  };
  struct Case {
    const char* name;
    int workers;
    std::function<void(raster::DrawQueue&)> queue;
    bool split;
  } cases[] = {
      {"a clear, a picture over the frame and a window", 8,
       [&](raster::DrawQueue& q) {
         q.AddFill(st.target, 0, 0, kW, kH, 0xFF000000);
         quad(q, st, 0, 0, kW, kH);
         quad(q, st, 10, 400, 790, 590);
       },
       false},
      {"two clears of the frame", 8,
       [&](raster::DrawQueue& q) {
         q.AddFill(st.target, 0, 0, kW, kH, 0xFF000000);
         q.AddFill(st.target, 0, 0, kW, kH, 0xFF000000);
       },
       false},
      {"twenty pictures over the frame", 8,
       [&](raster::DrawQueue& q) {
         for (int i = 0; i < 20; ++i) quad(q, st, 0, 0, kW, kH);
       },
       true},
      {"twenty pictures over the frame, a pool of one", 1,
       [&](raster::DrawQueue& q) {
         for (int i = 0; i < 20; ++i) quad(q, st, 0, 0, kW, kH);
       },
       false},
      {"a pixel program over a quarter of the frame", 8, [&](raster::DrawQueue& q) { quad(q, shaded, 0, 0, 400, 300); },
       true},
  };
  for (const Case& c : cases) {
    raster::SetWorkerCount(c.workers);
    raster::DrawQueue queue;
    c.queue(queue);
    queue.Flush();
    if (c.split)
      EXPECT_GT(raster::LastFlushThreads(), 1) << c.name;
    else
      EXPECT_EQ(raster::LastFlushThreads(), 1) << c.name;
  }
  raster::SetWorkerCount(raster::DefaultWorkerCount());
}

// Fills queued over fills (a scene clears what its parent scene cleared; a
// queue drops a fill the next one covers) give the pixels of every fill and
// draw made in turn on the target, whatever covers what.
TEST(DrawQueueTest, FillsOverFillsGiveThePixelsOfEachStepInTurn) {
  constexpr int kW = 64, kH = 48;
  struct Step {
    int target;  // 0 or 1, or -1: a triangle on target 0
    int l, t, r, b;
    uint32_t argb;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"the same rectangle twice", {{0, 0, 0, kW, kH, 0xFF102030}, {0, 0, 0, kW, kH, 0xFF405060}}},
      {"a smaller fill, then one around it", {{0, 5, 6, 30, 20, 0xFFFF0000}, {0, 2, 3, 40, 30, 0xFF00FF00}}},
      {"a larger fill, then one inside it", {{0, 2, 3, 40, 30, 0xFF00FF00}, {0, 5, 6, 30, 20, 0xFFFF0000}}},
      {"overlapping fills", {{0, 0, 0, 30, 30, 0xFF0000FF}, {0, 10, 10, 50, 40, 0xFFFFFF00}}},
      {"a fill past the edges, then the whole target",
       {{0, -10, -10, kW + 10, kH + 10, 0xFF808080}, {0, 0, 0, kW, kH, 0xFF202020}}},
      {"the whole target, then a fill past the edges",
       {{0, 0, 0, kW, kH, 0xFF202020}, {0, -10, -10, kW + 10, kH + 10, 0xFF808080}}},
      {"a draw between two fills",
       {{0, 0, 0, kW, kH, 0xFF000000}, {-1, 0, 0, 0, 0, 0}, {0, 0, 0, kW, kH, 0xFF000000}, {-1, 0, 0, 0, 0, 0}}},
      {"three fills, each inside the next",
       {{0, 20, 20, 24, 24, 0xFF111111}, {0, 10, 10, 40, 40, 0xFF222222}, {0, 0, 0, kW, kH, 0xFF333333}}},
      {"the other target's fill, then this one's",
       {{1, 0, 0, kW, kH, 0xFFABCDEF}, {0, 0, 0, kW, kH, 0xFF123456}}},
      {"this target's fill, then the other's", {{0, 0, 0, kW, kH, 0xFF123456}, {1, 0, 0, kW, kH, 0xFFABCDEF}}},
  };
  const float rgba[4] = {0.8f, 0.3f, 0.1f, 0.6f};
  for (const Case& c : cases) {
    std::vector<uint32_t> queued[2], direct[2];
    for (auto* px : {queued, direct})
      for (int k = 0; k < 2; ++k) px[k].assign(kW * kH, 0xFFEEEEEEu);
    auto state = [&](std::vector<uint32_t>* px) { return BlendedState(px[0].data(), kW, kH, kDiffuse); };
    const std::vector<raster::Vertex> tri = {At(3, 2, rgba), At(60, 20, rgba), At(10, 45, rgba)};
    auto target = [&](std::vector<uint32_t>* px, int k) {
      return raster::RenderTarget{reinterpret_cast<uint8_t*>(px[k].data()), kW * 4, kW, kH, kX8R8G8B8};
    };
    raster::DrawQueue queue;
    for (const Step& s : c.steps) {
      if (s.target < 0) {
        queue.AddTriangles(state(queued), tri);
        raster::DrawTriangles(state(direct), tri);
        continue;
      }
      queue.AddFill(target(queued, s.target), s.l, s.t, s.r, s.b, s.argb);
      raster::FillRect(target(direct, s.target), s.l, s.t, s.r, s.b, s.argb);
    }
    queue.Flush();
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < kW * kH; ++i)
        ASSERT_EQ(queued[k][i], direct[k][i]) << c.name << ", target " << k << ", pixel " << i % kW << "," << i / kW;
  }
}

}  // namespace

// A triangle with any one of its vertices' floats not finite (position,
// either colour, any texture coordinate) is dropped; the same triangle with
// every float finite draws.
TEST(DrawQueueTest, ATriangleWithAFloatNotFiniteIsDropped) {
  const float white[4] = {1, 1, 1, 1};
  const int floats = int(sizeof(raster::Vertex) / sizeof(float));
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()})
    for (int corner = 0; corner < 3; ++corner)
      for (int f = -1; f < floats; ++f) {
        std::vector<uint32_t> pixels(16 * 16, 0);
        raster::DrawState st;
        st.target = {reinterpret_cast<uint8_t*>(pixels.data()), 16 * 4, 16, 16, kX8R8G8B8};
        st.clipRight = st.clipBottom = 16;
        st.cullMode = 1;  // none
        st.stages[0].colorOp = st.stages[0].alphaOp = kSelectArg1;
        st.stages[0].colorArg1 = st.stages[0].alphaArg1 = kDiffuse;
        std::vector<raster::Vertex> v = {At(0, 0, white), At(16, 0, white), At(0, 16, white)};
        if (f >= 0) reinterpret_cast<float*>(&v[corner])[f] = bad;
        raster::DrawTriangles(st, v);
        ASSERT_EQ(pixels[1 * 16 + 1], f < 0 ? 0xFFFFFFFFu : 0u) << "corner " << corner << " float " << f << " " << bad;
      }
}
