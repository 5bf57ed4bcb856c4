// One step of each dissolve and run pixelation over an 800 x 600 picture, in
// megapixels per second, beside memcpy of the destination's bytes in the
// same run. The pairs are the ones the transitions use (a surface copy into
// an A8R8G8B8 texture) and the common same-format ones.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/pixel_format.h"
#include "pixel/fade/dither_fade.h"
#include "pixel/fade/random_block_fade.h"
#include "pixel/runs/run_pixelate.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Picture {
  int format, pitch;
  std::vector<BYTE> bytes;
  explicit Picture(int format_) : format(format_) {
    pitch = (kWidth * PixelFormatBytes(format) + 3) & ~3;
    bytes.resize(size_t(pitch) * kHeight);
    std::mt19937 rng(1);
    for (auto& b : bytes) b = BYTE(rng());
  }
};

BlitParams Record(Picture& dst, Picture& src, int level) {
  BlitParams p;
  p.dstBits = dst.bytes.data();
  p.srcBits = src.bytes.data();
  p.dstFormat = dst.format;
  p.srcFormat = src.format;
  p.dstWidth = p.srcWidth = kWidth;
  p.dstHeight = p.srcHeight = kHeight;
  p.dstPitch = dst.pitch;
  p.srcPitch = src.pitch;
  p.srcRect = p.clipRect = {0, 0, kWidth, kHeight};
  p.opacity = 255;
  p.level = level;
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

// Arguments: destination format, source format, level.
template <bool (*Blit)(BlitParams)>
void BM_Step(benchmark::State& state) {
  BuildPixelTables();
  Picture dst(int(state.range(0))), src(int(state.range(1)));
  const BlitParams p = Record(dst, src, int(state.range(2)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Blit(p));
    benchmark::ClobberMemory();
  }
  Report(state, dst.bytes.size());
}

void CommonPairs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"dst", "src", "level"});
  for (const auto& [d, s] : {std::pair{21, 22}, std::pair{21, 21}, std::pair{22, 22}, std::pair{23, 23}})
    for (int level : {512, 1024}) b->Args({d, s, level});
}

BENCHMARK_TEMPLATE(BM_Step, &BltDitherFadeA)->Apply(CommonPairs);
BENCHMARK_TEMPLATE(BM_Step, &BltDitherFadeB)->Apply(CommonPairs);
BENCHMARK_TEMPLATE(BM_Step, &BltRandomBlockFade)->Apply(CommonPairs);
BENCHMARK_TEMPLATE(BM_Step, &BltRunPixelateRows)->Apply(CommonPairs);
BENCHMARK_TEMPLATE(BM_Step, &BltRunPixelateColumns)->Apply(CommonPairs);

}  // namespace

BENCHMARK_MAIN();
