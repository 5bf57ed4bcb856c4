// Blends and conversions over an 800 x 600 row set for the common pairs, each
// next to memcpy of the same bytes and pixman's OVER on the same pictures in
// the same run (items/s are pixels/s).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pixel_core/bench_images.h"
#include "foundation/fast_mem_copy.h"
#include "pixel/core/blend_rect.h"
#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_blender.h"
#include "pixel/core/simd_level.h"

namespace {

constexpr int kW = 800, kH = 600;

struct Images {
  std::vector<BYTE> dst, src, dplane, splane;
  BlitParams params;
  template <class D, class S>
  static Images Make(bool srcPlane, bool dstPlane, bool key, pixel_bench::AlphaKind alpha = pixel_bench::kRandomAlpha) {
    Images im;
    std::mt19937 rng(1);
    im.dst.resize(size_t(kW) * kH * D::kBytes);
    im.src.resize(size_t(kW) * kH * S::kBytes);
    im.dplane.resize(size_t(kW) * kH);
    im.splane.resize(size_t(kW) * kH);
    for (auto* v : {&im.dst, &im.src, &im.dplane, &im.splane})
      for (BYTE& b : *v) b = BYTE(rng());
    if constexpr (S::kCode == FmtA8R8G8B8::kCode)
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          BYTE& a = im.src[(size_t(y) * kW + x) * 4 + 3];
          a = pixel_bench::AlphaAt(alpha, x, y, kW, a);
        }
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

// The walk every blending worker performs: the mode taken once, whole rows
// through BlendBlock (the pair's row kernel where it has one).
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
  b.BlendBlock<D, S>(0, 0, p.opacity, r.right - r.left, r.bottom - r.top);
}

// BlendAt for every pixel, the mode switched per pixel: what a walk costs
// without the block and its kernels.
template <class D, class S>
void WalkPerPixel(const BlitParams& p) {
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

// The plain walk on a picture with ramp or sprite alpha; perPixel: BlendAt per pixel.
// sse2: the row kernels kept at SSE2 on a processor with AVX2.
template <class D, class S>
void BM_BlendPicture(benchmark::State& state, pixel_bench::AlphaKind alpha, int opacity, bool perPixel, bool sse2) {
  Images im = Images::Make<D, S>(false, false, false, alpha);
  im.params.opacity = opacity;
  HoldBackPixelAvx2(sse2);
  for (auto _ : state) {
    (perPixel ? WalkPerPixel<D, S> : Walk<D, S>)(im.params);
    benchmark::ClobberMemory();
  }
  HoldBackPixelAvx2(false);
  Finish(state);
}

// pixman's OVER of the same A8R8G8B8 picture onto the destination format
// (through a solid mask below opacity 255).
template <class D>
void BM_PixmanOver(benchmark::State& state, pixel_bench::AlphaKind alpha, int opacity) {
  Images im = Images::Make<D, FmtA8R8G8B8>(false, false, false, alpha);
  using pixel_bench::PixmanImage;
  PixmanImage src(PIXMAN_a8r8g8b8, kW, kH, im.src.data(), kW * 4);
  PixmanImage dst(D::kCode == FmtR5G6B5::kCode ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, kW, kH, im.dst.data(), kW * D::kBytes);
  PixmanImage mask(opacity);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src.image, opacity < 255 ? mask.image : nullptr, dst.image, 0, 0, 0, 0, 0,
                             0, kW, kH);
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
  using pixel_bench::kRampAlpha;
  using pixel_bench::kSpriteAlpha;
  for (int o : {200, 255}) {
    const std::string op = "/opacity_" + std::to_string(o);
    RegisterBenchmark(("pixman_over/A8R8G8B8_onto_X8R8G8B8/ramp" + op).c_str(), BM_PixmanOver<FmtX8R8G8B8>, kRampAlpha, o);
    RegisterBenchmark(("blend/A8R8G8B8_onto_X8R8G8B8/ramp" + op).c_str(), BM_BlendPicture<FmtX8R8G8B8, FmtA8R8G8B8>,
                      kRampAlpha, o, false, false);
    RegisterBenchmark(("pixman_over/A8R8G8B8_onto_X8R8G8B8/sprite" + op).c_str(), BM_PixmanOver<FmtX8R8G8B8>,
                      kSpriteAlpha, o);
    RegisterBenchmark(("blend/A8R8G8B8_onto_X8R8G8B8/sprite" + op).c_str(), BM_BlendPicture<FmtX8R8G8B8, FmtA8R8G8B8>,
                      kSpriteAlpha, o, false, false);
    RegisterBenchmark(("pixman_over/A8R8G8B8_onto_R5G6B5/ramp" + op).c_str(), BM_PixmanOver<FmtR5G6B5>, kRampAlpha, o);
    RegisterBenchmark(("blend/A8R8G8B8_onto_R5G6B5/ramp" + op).c_str(), BM_BlendPicture<FmtR5G6B5, FmtA8R8G8B8>,
                      kRampAlpha, o, false, false);
    RegisterBenchmark(("pixman_over/A8R8G8B8_onto_R5G6B5/sprite" + op).c_str(), BM_PixmanOver<FmtR5G6B5>, kSpriteAlpha,
                      o);
    RegisterBenchmark(("blend/A8R8G8B8_onto_R5G6B5/sprite" + op).c_str(), BM_BlendPicture<FmtR5G6B5, FmtA8R8G8B8>,
                      kSpriteAlpha, o, false, false);
  }
  for (int o : {200, 255}) {
    const std::string op = "/opacity_" + std::to_string(o);
    RegisterBenchmark(("blend_sse2/A8R8G8B8_onto_X8R8G8B8/ramp" + op).c_str(),
                      BM_BlendPicture<FmtX8R8G8B8, FmtA8R8G8B8>, kRampAlpha, o, false, true);
    RegisterBenchmark(("blend_sse2/A8R8G8B8_onto_X8R8G8B8/sprite" + op).c_str(),
                      BM_BlendPicture<FmtX8R8G8B8, FmtA8R8G8B8>, kSpriteAlpha, o, false, true);
  }
  RegisterBenchmark("blend_at_per_pixel/A8R8G8B8_onto_X8R8G8B8/ramp/opacity_200",
                    BM_BlendPicture<FmtX8R8G8B8, FmtA8R8G8B8>, kRampAlpha, 200, true, false);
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
