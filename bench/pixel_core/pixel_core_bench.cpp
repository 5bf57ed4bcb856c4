// Blends and conversions over an 800 x 600 row set for the common pairs, each
// next to memcpy of the same bytes in the same run (items/s are pixels/s).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "foundation/fast_mem_copy.h"
#include "pixel/core/blend_rect.h"
#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_blender.h"

namespace {

constexpr int kW = 800, kH = 600;

struct Images {
  std::vector<BYTE> dst, src, dplane, splane;
  BlitParams params;
  template <class D, class S>
  static Images Make(bool srcPlane, bool dstPlane, bool key) {
    Images im;
    std::mt19937 rng(1);
    im.dst.resize(size_t(kW) * kH * D::kBytes);
    im.src.resize(size_t(kW) * kH * S::kBytes);
    im.dplane.resize(size_t(kW) * kH);
    im.splane.resize(size_t(kW) * kH);
    for (auto* v : {&im.dst, &im.src, &im.dplane, &im.splane})
      for (BYTE& b : *v) b = BYTE(rng());
    BlitParams& p = im.params;
    p.dstBits = im.dst.data();
    p.srcBits = im.src.data();
    p.dstFormat = D::kCode;
    p.srcFormat = S::kCode;
    p.dstAlpha = dstPlane ? im.dplane.data() : nullptr;
    p.srcAlpha = srcPlane ? im.splane.data() : nullptr;
    p.useColorKey = key;
    p.colorKey = CPixel<S>::At(im.src.data()).Wide();
    p.dstWidth = p.srcWidth = kW;
    p.dstHeight = p.srcHeight = kH;
    p.dstPitch = kW * D::kBytes;
    p.srcPitch = kW * S::kBytes;
    p.dstAlphaPitch = p.srcAlphaPitch = kW;
    p.srcRect = {0, 0, kW, kH};
    p.clipRect = {0, 0, kW, kH};
    p.opacity = 200;
    return im;
  }
};

// The per-pixel walk every blending worker performs.
template <class D, class S>
void Walk(const BlitParams& p) {
  POINT pt{p.dstX, p.dstY};
  RECT r = p.srcRect;
  if (!ClipBlt(pt, r, p.clipRect, p.dstWidth, p.dstHeight, p.srcWidth, p.srcHeight)) return;
  CPixelBlender b(p.dstBits, p.srcBits, p.dstAlpha, p.srcAlpha, p.useColorKey, p.colorKey, p.dstPitch, p.srcPitch,
                  p.dstAlphaPitch, p.srcAlphaPitch);
  b.dstRow = b.dstBits + pt.y * b.dstPitch + pt.x * D::kBytes;
  b.dstAlphaRow = b.dstAlpha + pt.y * b.dstAlphaPitch + pt.x * b.hasDstAlpha;
  b.srcRow = b.srcBits + r.top * b.srcPitch + r.left * S::kBytes;
  b.srcAlphaRow = b.srcAlpha + r.top * b.srcAlphaPitch + r.left * b.hasSrcAlpha;
  const int w = r.right - r.left;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int j = 0; j < w; ++j) b.BlendAt<D, S>(j, j, p.opacity);
    b.dstRow += b.dstPitch;
    b.srcRow += b.srcPitch;
    b.dstAlphaRow += b.dstAlphaPitch;
    b.srcAlphaRow += b.srcAlphaPitch;
  }
}

// A row-by-row conversion with the pair's converter.
template <class D, class S>
void ConvertRow(BYTE* __restrict d, const BYTE* __restrict s, int width) {
  for (int x = 0; x < width; ++x)
    StorePixelValue<D>(d + x * D::kBytes, NarrowPixel<D>(WidenPixel<S>(LoadPixelValue<S>(s + x * S::kBytes))));
}
template <class D, class S>
void Convert(const BlitParams& p) {
  for (int y = 0; y < p.srcHeight; ++y) ConvertRow<D, S>(p.dstBits + y * p.dstPitch, p.srcBits + y * p.srcPitch, p.srcWidth);
}

void Finish(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH); }

template <class D, class S>
void BM_Blend(benchmark::State& state, bool srcPlane, bool dstPlane, bool key) {
  Images im = Images::Make<D, S>(srcPlane, dstPlane, key);
  for (auto _ : state) {
    Walk<D, S>(im.params);
    benchmark::ClobberMemory();
  }
  Finish(state);
}

template <class D, class S>
void BM_Convert(benchmark::State& state) {
  Images im = Images::Make<D, S>(false, false, false);
  for (auto _ : state) {
    Convert<D, S>(im.params);
    benchmark::ClobberMemory();
  }
  Finish(state);
}

template <class F>
void BM_Fast(benchmark::State& state, void (*fn)(const BlitParams&), bool srcPlane) {
  Images im = Images::Make<F, F>(srcPlane, false, false);
  for (auto _ : state) {
    fn(im.params);
    benchmark::ClobberMemory();
  }
  Finish(state);
}

// memcpy of one image's bytes (bytesPerPixel x 800 x 600), in pixels per second.
void BM_Memcpy(benchmark::State& state, int bytesPerPixel, bool fast) {
  std::vector<BYTE> a(size_t(kW) * kH * bytesPerPixel, 1), b(a.size());
  for (auto _ : state) {
    if (fast)
      FastMemCopy(b.data(), a.data(), a.size());
    else
      std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
  Finish(state);
}

// Each case runs next to memcpy of the bytes of its larger image.
const bool kRegistered = [] {
  using benchmark::RegisterBenchmark;
  RegisterBenchmark("memcpy/4_bytes_per_pixel", BM_Memcpy, 4, false);
  RegisterBenchmark("memcpy/2_bytes_per_pixel", BM_Memcpy, 2, false);
  RegisterBenchmark("FastMemCopy/4_bytes_per_pixel", BM_Memcpy, 4, true);
  RegisterBenchmark("convert/X8R8G8B8_to_R5G6B5", BM_Convert<FmtR5G6B5, FmtX8R8G8B8>);
  RegisterBenchmark("convert/R5G6B5_to_X8R8G8B8", BM_Convert<FmtX8R8G8B8, FmtR5G6B5>);
  RegisterBenchmark("blend/A8R8G8B8_onto_X8R8G8B8", BM_Blend<FmtX8R8G8B8, FmtA8R8G8B8>, false, false, false);
  RegisterBenchmark("blend/A8R8G8B8_onto_R5G6B5", BM_Blend<FmtR5G6B5, FmtA8R8G8B8>, false, false, false);
  RegisterBenchmark("blend/X8R8G8B8_onto_R5G6B5", BM_Blend<FmtR5G6B5, FmtX8R8G8B8>, false, false, false);
  RegisterBenchmark("keyed/A8R8G8B8_onto_X8R8G8B8", BM_Blend<FmtX8R8G8B8, FmtA8R8G8B8>, false, false, true);
  RegisterBenchmark("keyed/R5G6B5_onto_R5G6B5", BM_Blend<FmtR5G6B5, FmtR5G6B5>, false, false, true);
  RegisterBenchmark("srcplane/X8R8G8B8_onto_X8R8G8B8", BM_Blend<FmtX8R8G8B8, FmtX8R8G8B8>, true, false, false);
  RegisterBenchmark("srcplane/A8R8G8B8_onto_R5G6B5", BM_Blend<FmtR5G6B5, FmtA8R8G8B8>, true, false, false);
  RegisterBenchmark("dstplane/A8R8G8B8_onto_X8R8G8B8", BM_Blend<FmtX8R8G8B8, FmtA8R8G8B8>, false, true, false);
  RegisterBenchmark("fast/X8R8G8B8", BM_Fast<FmtX8R8G8B8>, &BlendRectSse_X8R8G8B8, false);
  RegisterBenchmark("fast/plane_X8R8G8B8", BM_Fast<FmtX8R8G8B8>, &BlendRectPlaneSse_X8R8G8B8, true);
  RegisterBenchmark("fast/R5G6B5", BM_Fast<FmtR5G6B5>, &BlendRectSse_R5G6B5, false);
  RegisterBenchmark("fast/plane_R5G6B5", BM_Fast<FmtR5G6B5>, &BlendRectPlaneSse_R5G6B5, true);
  RegisterBenchmark("fast/R8G8B8", BM_Fast<FmtR8G8B8>, &BlendRectSse_R8G8B8, false);
  RegisterBenchmark("fast/plane_R8G8B8", BM_Fast<FmtR8G8B8>, &BlendRectPlaneSse_R8G8B8, true);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
