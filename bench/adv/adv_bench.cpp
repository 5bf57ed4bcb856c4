// The look-ahead's requests after a wait: n distinct sound prefetches into the
// script player's channels and n distinct picture prefetches into the layer
// manager, each followed by as many repeats (found equal and queued once),
// beside their anchor in the same run: the same keys inserted into and looked
// up in a std::unordered_set. Time per run of 2 n requests.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "adv/adv_sound_channels.h"
#include "stage/adv_layer_manager.h"

namespace {

std::vector<std::string> Names(int64_t n) {
  std::vector<std::string> names;
  names.reserve(size_t(n));
  for (int64_t i = 0; i < n; ++i) names.push_back("voice\\v" + std::to_string(100000 + i) + ".ogg");
  return names;
}

void BM_Anchor_HashSet(benchmark::State& state) {
  const std::vector<std::string> names = Names(state.range(0));
  for (auto _ : state) {
    std::unordered_set<std::string> set;
    for (int pass = 0; pass < 2; ++pass)
      for (const std::string& name : names) set.insert(name);
    benchmark::DoNotOptimize(set.size());
  }
}

void BM_SoundPrefetch(benchmark::State& state) {
  const std::vector<std::string> names = Names(state.range(0));
  for (auto _ : state) {
    CAdvSoundChannels channels(nullptr);
    for (int pass = 0; pass < 2; ++pass)
      for (size_t i = 0; i < names.size(); ++i) channels.Prefetch(2, int32_t(i % 30), names[i]);
    state.PauseTiming();
    channels.ClearPrefetch();
    state.ResumeTiming();
  }
}

void BM_LayerPrefetch(benchmark::State& state) {
  const std::vector<std::string> names = Names(state.range(0));
  for (auto _ : state) {
    CAdvLayerManager layers(nullptr, nullptr);
    for (int pass = 0; pass < 2; ++pass)
      for (const std::string& name : names) layers.PrefetchImage(0, 0, name);
    state.PauseTiming();
    layers.Reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Anchor_HashSet)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundPrefetch)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerPrefetch)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
