// Alpha blend, fills and stretch over an 800 x 600 picture, in megapixels per
// second, beside memcpy of the destination's bytes in the same run.
//
// Sources carry a per-pixel alpha ramp (in the pixels or in a plane), so the
// blends mix rather than copy or skip; the rectangle routines also run on
// sprite-like planes (opaque discs with soft edges on a clear ground), beside
// pixman's OVER through the same plane as an a8 mask.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "pixel_core/bench_images.h"
#include "foundation/cpu_info.h"
#include "pixel/blend/blt_alpha_blend.h"
#include "pixel/blend/blt_fill.h"
#include "pixel/blend/stretch_blit.h"
#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/pixel_format.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Picture {
  int format, width, height, pitch;
  std::vector<BYTE> bytes;
  std::vector<BYTE> plane;
  Picture(int format_, int width_ = kWidth, int height_ = kHeight, bool withPlane = false,
          pixel_bench::AlphaKind planeKind = pixel_bench::kRampAlpha)
      : format(format_), width(width_), height(height_) {
    pitch = (width * PixelFormatBytes(format) + 3) & ~3;
    bytes.resize(size_t(pitch) * height);
    std::mt19937 rng(1);
    for (auto& b : bytes) b = BYTE(rng());
    if (format == 21)  // alpha ramp along each row
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bytes[size_t(y) * pitch + size_t(x) * 4 + 3] = BYTE(x * 255 / (width - 1));
    if (withPlane) {
      plane.resize(size_t(width) * height);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) plane[size_t(y) * width + x] = pixel_bench::AlphaAt(planeKind, x, y, width, 0);
    }
  }
};

BlitParams Record(Picture& dst, Picture& src, int opacity) {
  BlitParams p;
  p.dstBits = dst.bytes.data();
  p.srcBits = src.bytes.data();
  p.dstFormat = dst.format;
  p.srcFormat = src.format;
  p.srcAlpha = src.plane.empty() ? nullptr : src.plane.data();
  p.dstWidth = dst.width;
  p.dstHeight = dst.height;
  p.srcWidth = src.width;
  p.srcHeight = src.height;
  p.dstPitch = dst.pitch;
  p.srcPitch = src.pitch;
  p.srcAlphaPitch = src.plane.empty() ? 0 : src.width;
  p.srcRect = {0, 0, src.width, src.height};
  p.clipRect = {0, 0, dst.width, dst.height};
  p.opacity = opacity;
  return p;
}

void Report(benchmark::State& state, size_t bytesPerFrame) {
  // Shown as pixels per second ("892M/s" is 892 megapixels a second).
  state.counters["pixels"] =
      benchmark::Counter(double(kWidth) * kHeight * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesPerFrame));
}

void BM_Memcpy(benchmark::State& state) {
  Picture dst(22), src(22);
  for (auto _ : state) {
    std::memcpy(dst.bytes.data(), src.bytes.data(), dst.bytes.size());
    benchmark::ClobberMemory();
  }
  Report(state, dst.bytes.size());
}
BENCHMARK(BM_Memcpy);

// Arguments: destination format, source format, source plane (1 ramp, 2
// sprites), opacity, CPU features (-1: the processor's own; 0: the per-pixel
// walk in every cell).
void BM_AlphaBlend(benchmark::State& state) {
  BuildPixelTables();
  if (state.range(4) >= 0) SetCpuFeaturesOverride(DWORD(state.range(4)));
  Picture dst(int(state.range(0))),
      src(int(state.range(1)), kWidth, kHeight, state.range(2) != 0, pixel_bench::AlphaKind(state.range(2)));
  const BlitParams p = Record(dst, src, int(state.range(3)));
  const std::vector<BYTE> start = dst.bytes;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BltAlphaBlend(p));
    benchmark::ClobberMemory();
  }
  ClearCpuFeaturesOverride();
  Report(state, dst.bytes.size());
}
BENCHMARK(BM_AlphaBlend)
    ->ArgNames({"dst", "src", "plane", "opacity", "cpu"})
    ->Args({22, 21, 0, 200, -1})   // A8R8G8B8 ramp into X8R8G8B8 with opacity (four pixels at a time)
    ->Args({22, 21, 0, 255, -1})   // the same at full opacity
    ->Args({20, 21, 0, 200, -1})   // the generic per-pixel walk: A8R8G8B8 ramp into R8G8B8
    ->Args({23, 21, 0, 200, -1})   // and into R5G6B5
    ->Args({22, 22, 1, 255, -1})   // same format, plane ramp: the rectangle routine
    ->Args({22, 22, 2, 255, -1})   // the same with sprite planes
    ->Args({22, 22, 1, 255, 1})    // the same with the MMX-only choice (no prefetching)
    ->Args({22, 22, 1, 255, 0})    // the same cell on the per-pixel walk
    ->Args({22, 22, 0, 200, -1})   // same format, one opacity
    ->Args({23, 23, 1, 255, -1})   // 16-bit, plane ramp
    ->Args({23, 23, 2, 255, -1});  // 16-bit, sprite planes

// pixman's OVER of the same source through its plane as an a8 mask (the
// rectangle routine's work). Arguments: format (22 or 23), plane (1 ramp, 2 sprites).
void BM_PixmanOverPlane(benchmark::State& state) {
  const int f = int(state.range(0));
  Picture dst(f), src(f, kWidth, kHeight, true, pixel_bench::AlphaKind(state.range(1)));
  const pixman_format_code_t pf = f == 23 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8;
  pixel_bench::PixmanImage s(pf, kWidth, kHeight, src.bytes.data(), src.pitch);
  pixel_bench::PixmanImage m(PIXMAN_a8, kWidth, kHeight, src.plane.data(), kWidth);
  pixel_bench::PixmanImage d(pf, kWidth, kHeight, dst.bytes.data(), dst.pitch);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s.image, m.image, d.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  Report(state, dst.bytes.size());
}
BENCHMARK(BM_PixmanOverPlane)->ArgNames({"format", "plane"})->Args({22, 1})->Args({22, 2})->Args({23, 1})->Args({23, 2});

// pixman's OVER of an A8R8G8B8 ramp onto X8R8G8B8 (through a solid mask below 255).
void BM_PixmanOver(benchmark::State& state) {
  const int opacity = int(state.range(0));
  Picture dst(22), src(21);
  pixel_bench::PixmanImage s(PIXMAN_a8r8g8b8, kWidth, kHeight, src.bytes.data(), src.pitch);
  pixel_bench::PixmanImage d(PIXMAN_x8r8g8b8, kWidth, kHeight, dst.bytes.data(), dst.pitch);
  pixel_bench::PixmanImage m(opacity);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s.image, opacity < 255 ? m.image : nullptr, d.image, 0, 0, 0, 0, 0, 0,
                             kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  Report(state, dst.bytes.size());
}
BENCHMARK(BM_PixmanOver)->ArgNames({"opacity"})->Arg(200)->Arg(255);

void BM_Fill(benchmark::State& state) {
  Picture dst(int(state.range(0)), kWidth, kHeight, state.range(2) != 0);
  const uint32_t colour = 0x80FF8040;
  BlitParams p;
  p.dstBits = dst.bytes.data();
  p.srcBits = reinterpret_cast<const BYTE*>(&colour);
  p.dstFormat = dst.format;
  p.srcFormat = 21;
  p.dstAlpha = dst.plane.empty() ? nullptr : dst.plane.data();
  p.dstAlphaPitch = dst.plane.empty() ? 0 : kWidth;
  p.dstWidth = p.srcWidth = kWidth;
  p.dstHeight = p.srcHeight = kHeight;
  p.dstPitch = dst.pitch;
  p.srcRect = p.clipRect = {0, 0, kWidth, kHeight};
  const auto family = state.range(1) ? &BltFillColor : &BltFill;
  for (auto _ : state) {
    benchmark::DoNotOptimize(family(p));
    benchmark::ClobberMemory();
  }
  Report(state, dst.bytes.size());
}
// Arguments: destination format, colour only, destination plane.
BENCHMARK(BM_Fill)
    ->ArgNames({"dst", "colour", "plane"})
    ->Args({22, 0, 0})
    ->Args({21, 0, 1})
    ->Args({20, 0, 0})
    ->Args({23, 0, 0})
    ->Args({21, 1, 0})
    ->Args({23, 1, 0});

// A 400 x 300 source stretched over the whole 800 x 600 destination.
void BM_Stretch(benchmark::State& state) {
  BuildPixelTables();
  Picture dst(int(state.range(0))), src(int(state.range(1)), kWidth / 2, kHeight / 2);
  StretchBlitParams p;
  p.dstBits = dst.bytes.data();
  p.srcBits = src.bytes.data();
  p.dstFormat = dst.format;
  p.srcFormat = src.format;
  p.dstWidth = kWidth;
  p.dstHeight = kHeight;
  p.srcWidth = kWidth / 2;
  p.srcHeight = kHeight / 2;
  p.dstPitch = dst.pitch;
  p.srcPitch = src.pitch;
  p.dstRect = p.clipRect = {0, 0, kWidth, kHeight};
  p.srcRect = {0, 0, kWidth / 2, kHeight / 2};
  p.opacity = 255;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BltStretch(p));
    benchmark::ClobberMemory();
  }
  Report(state, dst.bytes.size());
}
// Arguments: destination format, source format.
BENCHMARK(BM_Stretch)->ArgNames({"dst", "src"})->Args({22, 22})->Args({22, 21})->Args({23, 20});

}  // namespace

BENCHMARK_MAIN();
