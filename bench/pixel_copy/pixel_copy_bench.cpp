// Copy-convert of an 800 x 600 picture for the pairs a game uses most, in
// megapixels per second, beside memcpy of the destination's bytes and
// pixman's SRC conversion of the same picture in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "pixel_core/bench_images.h"
#include "pixel/copy/blt_convert.h"
#include "pixel/copy/upload_bitmap.h"
#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/pixel_format.h"
#include "pixel/core/simd_level.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Picture {
  int format;
  int pitch;
  std::vector<BYTE> bytes;
  explicit Picture(int format_) : format(format_) {
    pitch = (kWidth * PixelFormatBytes(format) + 3) & ~3;  // BMP rows are padded to 4 bytes
    bytes.resize(size_t(pitch) * kHeight);
    std::mt19937 rng(1);
    for (auto& b : bytes) b = BYTE(rng());
  }
};

BlitParams Record(Picture& dst, Picture& src, const BYTE* plane) {
  BlitParams p;
  p.dstBits = dst.bytes.data();
  p.srcBits = src.bytes.data();
  p.dstFormat = dst.format;
  p.srcFormat = src.format;
  p.srcAlpha = plane;
  p.dstWidth = p.srcWidth = kWidth;
  p.dstHeight = p.srcHeight = kHeight;
  p.dstPitch = dst.pitch;
  p.srcPitch = src.pitch;
  p.srcAlphaPitch = plane ? kWidth : 0;
  p.srcRect = p.clipRect = {0, 0, kWidth, kHeight};
  p.opacity = 255;
  return p;
}

void Report(benchmark::State& state, size_t bytesPerFrame) {
  // Shown as pixels per second ("892M/s" is 892 megapixels a second).
  state.counters["pixels"] =
      benchmark::Counter(double(kWidth) * kHeight * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesPerFrame));
}

void BM_Memcpy(benchmark::State& state) {
  Picture dst(21), src(21);
  for (auto _ : state) {
    std::memcpy(dst.bytes.data(), src.bytes.data(), dst.bytes.size());
    benchmark::ClobberMemory();
  }
  Report(state, dst.bytes.size());
}
BENCHMARK(BM_Memcpy);

// pixman's SRC of the same A8R8G8B8 picture into R5G6B5.
void BM_PixmanSrcTo565(benchmark::State& state) {
  Picture dst(23), src(21);
  pixel_bench::PixmanImage s(PIXMAN_a8r8g8b8, kWidth, kHeight, src.bytes.data(), src.pitch);
  pixel_bench::PixmanImage d(PIXMAN_r5g6b5, kWidth, kHeight, dst.bytes.data(), dst.pitch);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, s.image, nullptr, d.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  Report(state, dst.bytes.size());
}
BENCHMARK(BM_PixmanSrcTo565);

template <bool (*Family)(BlitParams)>
void BM_Family(benchmark::State& state) {
  BuildPixelTables();
  Picture dst(int(state.range(0))), src(int(state.range(1)));
  std::vector<BYTE> plane;
  if (state.range(2)) plane.assign(size_t(kWidth) * kHeight, 0x80);
  const BlitParams p = Record(dst, src, plane.empty() ? nullptr : plane.data());
  for (auto _ : state) {
    benchmark::DoNotOptimize(Family(p));
    benchmark::ClobberMemory();
  }
  Report(state, dst.bytes.size());
}

// Arguments: destination format, source format, source plane.
BENCHMARK_TEMPLATE(BM_Family, &BltConvert)
    ->ArgNames({"dst", "src", "plane"})
    ->Args({21, 20, 0})   // 24-bit BMP rows into A8R8G8B8
    ->Args({22, 20, 0})   // into X8R8G8B8
    ->Args({23, 21, 0})   // A8R8G8B8 into R5G6B5
    ->Args({21, 21, 0})   // same format with alpha
    ->Args({22, 22, 0});  // same format without alpha (row copies)
// A8R8G8B8 into R5G6B5 with the kernels kept at SSE2.
void BM_ConvertTo565Sse2(benchmark::State& state) {
  HoldBackPixelAvx2(true);
  BM_Family<&BltConvert>(state);
  HoldBackPixelAvx2(false);
}
BENCHMARK(BM_ConvertTo565Sse2)->ArgNames({"dst", "src", "plane"})->Args({23, 21, 0});
BENCHMARK_TEMPLATE(BM_Family, &BltConvertFlipped)->ArgNames({"dst", "src", "plane"})->Args({20, 22, 0});
BENCHMARK_TEMPLATE(BM_Family, &UploadBitmap)
    ->ArgNames({"dst", "src", "plane"})
    ->Args({21, 20, 0})
    ->Args({21, 20, 1})  // with the file's alpha plane
    ->Args({22, 20, 0});
BENCHMARK_TEMPLATE(BM_Family, &UploadBitmapKeyed)->ArgNames({"dst", "src", "plane"})->Args({21, 20, 1});

}  // namespace

BENCHMARK_MAIN();
