// The look-ahead's requests after a wait: n distinct sound prefetches into the
// script player's channels and n distinct picture prefetches into the layer
// manager, each followed by as many repeats (found equal and queued once),
// beside their anchor in the same run: the same keys inserted into and looked
// up in a std::unordered_set. Time per run of 2 n requests.
//
// Then the memory a loaded scenario script takes: n records as a story has
// them (messages with speaker, text and voice, pictures with a file name)
// written as a compiled script and loaded by the command control; the
// counters give the bytes held after the load and the peak during it, as
// multiples of the file's size (every allocation of the program is counted).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "adv/adv_sound_channels.h"
#include "adv/script_command_control.h"
#include "advscript/script_writer.h"
#include "stage/adv_layer_manager.h"

namespace {

std::atomic<long long> g_heldBytes{0}, g_peakBytes{0};

}  // namespace

// Every allocation carries its size in front of it, so the bytes held are
// known at any time.
void* operator new(std::size_t n) {
  void* p = std::malloc(n + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  const long long held = g_heldBytes.fetch_add((long long)n) + (long long)n;
  long long peak = g_peakBytes.load();
  while (held > peak && !g_peakBytes.compare_exchange_weak(peak, held)) {
  }
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  void* base = static_cast<char*>(p) - 16;
  g_heldBytes.fetch_sub((long long)*static_cast<std::size_t*>(base));
  std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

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

void BM_ScriptLoadMemory(benchmark::State& state) {
  const int64_t n = state.range(0);
  std::vector<CScriptCommand> records(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    CScriptCommand& r = records[size_t(i)];
    r.id = uint32_t(i + 3);
    r.next = uint32_t(i + 4);
    if (i % 5 == 4) {
      r.type = 11;
      r.sargs[0] = "bg\\room" + std::to_string(i % 40);
    } else {
      r.type = 2;
      r.sargs[0] = "speaker";
      r.sargs[1] = "a line of the story, some forty bytes " + std::to_string(i);
      r.sargs[2] = "voice\\v" + std::to_string(100000 + i);
    }
  }
  records.front().id = CScriptCommand::kStartId;
  const advscript::Bytes file = advscript::WriteScript(records);
  records.clear();
  records.shrink_to_fit();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "adv_bench_script";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "story.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  long long held = 0, peak = 0;
  for (auto _ : state) {
    CScriptCommandControl control(nullptr);
    const long long start = g_heldBytes.load();
    g_peakBytes.store(start);
    if (!control.Load("story.bin")) state.SkipWithError("the script did not load");
    held = g_heldBytes.load() - start;
    peak = g_peakBytes.load() - start;
  }
  std::filesystem::current_path(before);
  const double size = double(file.size());
  state.counters["file_MB"] = size / 1e6;
  state.counters["held_x_file"] = double(held) / size;
  state.counters["peak_x_file"] = double(peak) / size;
}

BENCHMARK(BM_ScriptLoadMemory)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_HashSet)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundPrefetch)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerPrefetch)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
