// Alpha blend, fills and stretch over an 800 x 600 picture, in megapixels per
// second, beside memcpy of the destination's bytes in the same run.
//
// Sources carry a per-pixel alpha ramp (in the pixels or in a plane), so the
// blends mix rather than copy or skip; the rectangle routines also run on
// sprite-like planes (opaque discs with soft edges on a clear ground), beside
// pixman's OVER through the same plane as an a8 mask. Each blend family
// (destination format, source format, mode) and each stretch runs beside
// pixman's OVER of the same pictures.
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
          pixel_bench::AlphaKind planeKind = pixel_bench::kRampAlpha, unsigned seed = 1)
      : format(format_), width(width_), height(height_) {
    pitch = (width * PixelFormatBytes(format) + 3) & ~3;
    bytes.resize(size_t(pitch) * height);
    std::mt19937 rng(seed);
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

// The blend families one by one, each beside pixman's OVER of the same
// pictures in the same run (BM_PixmanFamily with the same arguments).
// Arguments: destination format, source format, mode (0 plain, 1 keyed,
// 2 source plane, 3 destination plane, 4 both planes), opacity. An A8R8G8B8
// source carries the alpha ramp; planes are ramps (the destination's runs
// down the columns, so that every pair of plane bytes occurs; modes 13 and 14
// are 3 and 4 with the destination plane of sprites, opaque discs on a clear
// ground, as a composed layer has); a keyed source shows its key colour
// wherever the sprite pattern is clear.
struct FamilyPictures {
  Picture dst, src;
  uint32_t key = 0;
  FamilyPictures(int d, int s, int mode_)
      : dst(d, kWidth, kHeight, mode_ % 10 >= 3, pixel_bench::kRampAlpha, 2),
        src(s, kWidth, kHeight, mode_ % 10 == 2 || mode_ % 10 == 4) {
    const int mode = mode_ % 10;
    if (d == 21)  // the destination's alpha runs down the columns, so that every pair of alphas occurs
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) dst.bytes[size_t(y) * dst.pitch + size_t(x) * 4 + 3] = BYTE(y * 255 / (kHeight - 1));
    if (mode >= 3)
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          dst.plane[size_t(y) * kWidth + x] = mode_ >= 10 ? pixel_bench::AlphaAt(pixel_bench::kSpriteAlpha, x, y, kWidth, 0)
                                                          : BYTE(y * 255 / (kHeight - 1));
    if (mode == 1) {
      const int bytes = PixelFormatBytes(s);
      std::memcpy(&key, &src.bytes[0], size_t(bytes));
      key = WidenPixelOf(s, key) & 0x00FFFFFFu;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          if (pixel_bench::AlphaAt(pixel_bench::kSpriteAlpha, x, y, kWidth, 0) == 0)
            std::memcpy(&src.bytes[size_t(y) * src.pitch + size_t(x) * bytes], &src.bytes[0], size_t(bytes));
    }
  }
  // The wide form of a pixel value of the formats the benchmarks use.
  static uint32_t WidenPixelOf(int format, uint32_t v) {
    switch (format) {
      case 20: return WidenPixel<FmtR8G8B8>(v);
      case 21: return WidenPixel<FmtA8R8G8B8>(v);
      case 22: return WidenPixel<FmtX8R8G8B8>(v);
      case 23: return WidenPixel<FmtR5G6B5>(v);
      default: return v;
    }
  }
};

void BM_AlphaBlendFamily(benchmark::State& state) {
  BuildPixelTables();
  const int mode = int(state.range(2)) % 10;
  FamilyPictures pic(int(state.range(0)), int(state.range(1)), int(state.range(2)));
  BlitParams p = Record(pic.dst, pic.src, int(state.range(3)));
  p.dstAlpha = pic.dst.plane.empty() ? nullptr : pic.dst.plane.data();
  p.dstAlphaPitch = pic.dst.plane.empty() ? 0 : kWidth;
  p.useColorKey = mode == 1;
  p.colorKey = pic.key;
  const std::vector<BYTE> start = pic.dst.bytes, startPlane = pic.dst.plane;
  for (auto _ : state) {
    // Every pass starts from the same destination (the plane modes change it).
    state.PauseTiming();
    std::memcpy(pic.dst.bytes.data(), start.data(), start.size());
    if (!startPlane.empty()) std::memcpy(pic.dst.plane.data(), startPlane.data(), startPlane.size());
    state.ResumeTiming();
    benchmark::DoNotOptimize(BltAlphaBlend(p));
    benchmark::ClobberMemory();
  }
  Report(state, pic.dst.bytes.size());
}

pixman_format_code_t PixmanFormat(int format) {
  switch (format) {
    case 20: return PIXMAN_r8g8b8;
    case 21: return PIXMAN_a8r8g8b8;
    case 23: return PIXMAN_r5g6b5;
    default: return PIXMAN_x8r8g8b8;
  }
}

// pixman's OVER of the same source onto the same destination: through the
// source plane as an a8 mask in the modes with one, else through a solid
// mask of the opacity (none at 255). pixman has no colour key and no
// destination plane: the keyed and destination-plane modes are measured
// against the plain OVER of the same pictures.
void BM_PixmanFamily(benchmark::State& state) {
  const int mode = int(state.range(2)) % 10, opacity = int(state.range(3));
  FamilyPictures pic(int(state.range(0)), int(state.range(1)), int(state.range(2)));
  pixel_bench::PixmanImage s(PixmanFormat(pic.src.format), kWidth, kHeight, pic.src.bytes.data(), pic.src.pitch);
  pixel_bench::PixmanImage d(PixmanFormat(pic.dst.format), kWidth, kHeight, pic.dst.bytes.data(), pic.dst.pitch);
  const bool plane = mode == 2 || mode == 4;
  pixel_bench::PixmanImage planeMask(PIXMAN_a8, kWidth, kHeight, plane ? pic.src.plane.data() : nullptr, kWidth);
  pixel_bench::PixmanImage solid(opacity);
  pixman_image_t* mask = plane ? planeMask.image : opacity < 255 ? solid.image : nullptr;
  const std::vector<BYTE> start = pic.dst.bytes;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(pic.dst.bytes.data(), start.data(), start.size());
    state.ResumeTiming();
    pixman_image_composite32(PIXMAN_OP_OVER, s.image, mask, d.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  Report(state, pic.dst.bytes.size());
}

#define PIXEL_BLEND_FAMILIES_(B)                                                   \
  B->ArgNames({"dst", "src", "mode", "opacity"})                                   \
      ->Args({20, 21, 0, 200}) /* R8G8B8 destination, A8R8G8B8 ramp */             \
      ->Args({20, 21, 0, 255})                                                     \
      ->Args({20, 22, 0, 200}) /* and an X8R8G8B8 source */                        \
      ->Args({20, 20, 1, 255}) /* keyed R8G8B8 */                                  \
      ->Args({20, 21, 2, 255}) /* R8G8B8 destination through a source plane */    \
      ->Args({23, 23, 1, 255}) /* keyed R5G6B5 */                                  \
      ->Args({23, 23, 1, 200})                                                     \
      ->Args({22, 22, 1, 255}) /* keyed X8R8G8B8 */                                \
      ->Args({22, 21, 3, 255}) /* destination plane */                             \
      ->Args({23, 21, 3, 200})                                                     \
      ->Args({22, 22, 4, 255}) /* both planes */                                   \
      ->Args({22, 21, 4, 200})                                                     \
      ->Args({23, 23, 4, 255})                                                     \
      ->Args({20, 20, 4, 255})                                                     \
      ->Args({22, 21, 13, 255}) /* destination plane of sprites */                 \
      ->Args({22, 22, 14, 255}) /* both planes, the destination's of sprites */    \
      ->Args({21, 21, 0, 200}) /* A8R8G8B8 destination */                          \
      ->Args({21, 21, 0, 255})                                                     \
      ->Args({21, 22, 2, 255})
PIXEL_BLEND_FAMILIES_(BENCHMARK(BM_AlphaBlendFamily));
PIXEL_BLEND_FAMILIES_(BENCHMARK(BM_PixmanFamily));
#undef PIXEL_BLEND_FAMILIES_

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
// Arguments: destination format, source format, opacity, colour key (the
// source shows its key colour where the sprite pattern is clear).
void BM_Stretch(benchmark::State& state) {
  BuildPixelTables();
  const bool keyed = state.range(3) != 0;
  Picture dst(int(state.range(0)), kWidth, kHeight, false, pixel_bench::kRampAlpha, 2),
      src(int(state.range(1)), kWidth / 2, kHeight / 2);
  const int bytes = PixelFormatBytes(src.format);
  uint32_t key = 0;
  if (keyed) {
    std::memcpy(&key, &src.bytes[0], size_t(bytes));
    key = FamilyPictures::WidenPixelOf(src.format, key) & 0x00FFFFFFu;
    for (int y = 0; y < src.height; ++y)
      for (int x = 0; x < src.width; ++x)
        if (pixel_bench::AlphaAt(pixel_bench::kSpriteAlpha, x, y, src.width, 0) == 0)
          std::memcpy(&src.bytes[size_t(y) * src.pitch + size_t(x) * bytes], &src.bytes[0], size_t(bytes));
  }
  StretchBlitParams p;
  p.dstBits = dst.bytes.data();
  p.srcBits = src.bytes.data();
  p.dstFormat = dst.format;
  p.srcFormat = src.format;
  p.useColorKey = keyed;
  p.colorKey = key;
  p.dstWidth = kWidth;
  p.dstHeight = kHeight;
  p.srcWidth = kWidth / 2;
  p.srcHeight = kHeight / 2;
  p.dstPitch = dst.pitch;
  p.srcPitch = src.pitch;
  p.dstRect = p.clipRect = {0, 0, kWidth, kHeight};
  p.srcRect = {0, 0, kWidth / 2, kHeight / 2};
  p.opacity = int(state.range(2));
  const std::vector<BYTE> start = dst.bytes;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(dst.bytes.data(), start.data(), start.size());
    state.ResumeTiming();
    benchmark::DoNotOptimize(BltStretch(p));
    benchmark::ClobberMemory();
  }
  Report(state, dst.bytes.size());
}

// pixman's OVER of the same 400 x 300 source scaled by 2 with the nearest
// sample (through a solid mask below 255; the keyed case as the plain OVER).
void BM_PixmanStretch(benchmark::State& state) {
  const int opacity = int(state.range(2));
  Picture dst(int(state.range(0)), kWidth, kHeight, false, pixel_bench::kRampAlpha, 2),
      src(int(state.range(1)), kWidth / 2, kHeight / 2);
  pixel_bench::PixmanImage s(PixmanFormat(src.format), src.width, src.height, src.bytes.data(), src.pitch);
  pixel_bench::PixmanImage d(PixmanFormat(dst.format), kWidth, kHeight, dst.bytes.data(), dst.pitch);
  pixel_bench::PixmanImage solid(opacity);
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(s.image, &t);
  pixman_image_set_filter(s.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
  const std::vector<BYTE> start = dst.bytes;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(dst.bytes.data(), start.data(), start.size());
    state.ResumeTiming();
    pixman_image_composite32(PIXMAN_OP_OVER, s.image, opacity < 255 ? solid.image : nullptr, d.image, 0, 0, 0, 0, 0,
                             0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  Report(state, dst.bytes.size());
}

#define PIXEL_STRETCH_CASES_(B)                             \
  B->ArgNames({"dst", "src", "opacity", "key"})             \
      ->Args({22, 22, 255, 0})                              \
      ->Args({22, 21, 255, 0})                              \
      ->Args({23, 20, 255, 0})                              \
      ->Args({22, 21, 200, 0})                              \
      ->Args({20, 21, 200, 0})                              \
      ->Args({23, 21, 255, 0})                              \
      ->Args({23, 23, 255, 1})                              \
      ->Args({22, 22, 200, 1})
PIXEL_STRETCH_CASES_(BENCHMARK(BM_Stretch));
PIXEL_STRETCH_CASES_(BENCHMARK(BM_PixmanStretch));
#undef PIXEL_STRETCH_CASES_

}  // namespace

BENCHMARK_MAIN();
