// One frame of the mask-alpha blit, in megapixels of destination per second,
// beside memcpy of the destination's bytes in the same run. The transition
// writes a half-size A8R8G8B8 texture (400 x 300 for an 800 x 600 screen)
// from a screen-size mask; the other formats show the read-modify-write
// workers and the worker that writes nothing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "pixel/mask/mask_alpha.h"

namespace {

constexpr int kMaskWidth = 800;
constexpr int kMaskHeight = 600;

class BenchMask : public IMaskAlphaSource {
 public:
  BenchMask() : m_Bits(size_t(kMaskWidth) * kMaskHeight) {
    std::mt19937 rng(1);
    for (auto& b : m_Bits) b = BYTE(rng());
  }
  const BYTE* GetBits() override { return m_Bits.data(); }
  int GetPitch() override { return kMaskWidth; }
  int GetWidth() override { return kMaskWidth; }
  int GetHeight() override { return kMaskHeight; }
  int GetSoftness() override { return 255; }

 private:
  std::vector<BYTE> m_Bits;
};

struct Picture {
  int format, width, height, pitch;
  std::vector<BYTE> bytes;
  Picture(int format_, int width_, int height_) : format(format_), width(width_), height(height_) {
    pitch = (width * PixelFormatBytes(format) + 3) & ~3;
    bytes.assign(size_t(pitch) * size_t(height), 0x5A);
  }
};

void Report(benchmark::State& state, const Picture& p) {
  // Shown as pixels per second ("892M/s" is 892 megapixels a second).
  state.counters["pixels"] =
      benchmark::Counter(double(p.width) * p.height * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.bytes.size()));
}

// Arguments: destination format, width, height.
void BM_Memcpy(benchmark::State& state) {
  Picture dst(int(state.range(0)), int(state.range(1)), int(state.range(2)));
  Picture src = dst;
  for (auto _ : state) {
    std::memcpy(dst.bytes.data(), src.bytes.data(), dst.bytes.size());
    benchmark::ClobberMemory();
  }
  Report(state, dst);
}

void BM_MaskAlpha(benchmark::State& state) {
  static BenchMask mask;
  SetMaskAlphaSource(&mask);
  Picture dst(int(state.range(0)), int(state.range(1)), int(state.range(2)));
  BlitParams p;
  p.dstBits = dst.bytes.data();
  p.dstFormat = dst.format;
  p.srcFormat = 21;
  p.dstWidth = p.srcWidth = dst.width;
  p.dstHeight = p.srcHeight = dst.height;
  p.dstPitch = dst.pitch;
  p.srcRect = p.clipRect = {0, 0, dst.width, dst.height};
  p.opacity = 255;
  p.level = 512;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BltMaskAlpha(p));
    benchmark::ClobberMemory();
  }
  Report(state, dst);
  SetMaskAlphaSource(nullptr);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"dst", "w", "h"});
  b->Args({21, 400, 300});
  b->Args({26, 400, 300});
  b->Args({25, 400, 300});
  b->Args({22, 400, 300});
  // Past the mask's width and height: every read wraps.
  b->Args({21, 800, 600});
}

BENCHMARK(BM_Memcpy)->Apply(Sizes);
BENCHMARK(BM_MaskAlpha)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
