// Thirty playing streams mixed for ten seconds of audio, the way the game's
// streamed sounds run: each a three-second looping ring refilled one second
// at a time through Lock and Unlock, mixed in 10 ms pulls. Counters:
// core_pct, CPU time per second of audio as a percentage of one core (the aim
// is under 1 %), beside memcpy of the same sample bytes as the anchor.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstring>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/dsound_test_hooks.h"

namespace {

constexpr int kStreams = 30;
constexpr uint32_t kSeconds = 10;
constexpr uint32_t kPullFrames = 441;  // 10 ms

double ThreadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Streams {
  IDirectSound* device = nullptr;
  std::vector<IDirectSoundBuffer*> rings;
  std::vector<uint8_t> source;  // one second of sound
  DWORD second = 0;

  explicit Streams(DWORD rate) {
    dsound::SetManualMixing(true);
    DirectSoundCreate(nullptr, &device, nullptr);
    device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16, 0};
    second = f.nAvgBytesPerSec;
    source.resize(second);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 31 + 7);
    for (int s = 0; s < kStreams; ++s) {
      DSBUFFERDESC d{36, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY, 3 * second, 0, &f, {}};
      IDirectSoundBuffer* b = nullptr;
      device->CreateSoundBuffer(&d, &b, nullptr);
      b->SetVolume(-100 * (s % 10));
      b->SetPan(600 * (s % 7) - 1800);
      b->Play(0, 0, DSBPLAY_LOOPING);
      rings.push_back(b);
    }
  }
  ~Streams() {
    for (IDirectSoundBuffer* b : rings) b->Release();
    device->Release();
    dsound::ResetTestHooks();
  }
  // One second of refill for every ring at its write cursor.
  void Refill() {
    for (IDirectSoundBuffer* b : rings) {
      DWORD play = 0, write = 0;
      b->GetCurrentPosition(&play, &write);
      void* p1 = nullptr;
      void* p2 = nullptr;
      DWORD s1 = 0, s2 = 0;
      if (b->Lock(write, second, &p1, &s1, &p2, &s2, 0) != DS_OK) continue;
      std::memcpy(p1, source.data(), s1);
      if (s2) std::memcpy(p2, source.data() + s1, s2);
      b->Unlock(p1, s1, p2, s2);
    }
  }
};

void Mix(benchmark::State& state, DWORD rate) {
  Streams streams(rate);
  std::vector<int16_t> out(kPullFrames * 2);
  double cpu = 0.0;
  for (auto _ : state) {
    double start = ThreadCpuSeconds();
    for (uint32_t s = 0; s < kSeconds; ++s) {
      streams.Refill();
      for (uint32_t i = 0; i < 44100 / kPullFrames; ++i) dsound::PullFrames(streams.device, out.data(), kPullFrames);
    }
    cpu += ThreadCpuSeconds() - start;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["core_pct"] = 100.0 * cpu / (double(state.iterations()) * kSeconds);
}

// Rings at the output's rate: the sample-for-sample path.
void BM_ThirtyStreams(benchmark::State& state) { Mix(state, 44100); }
BENCHMARK(BM_ThirtyStreams)->Unit(benchmark::kMillisecond);

// Rings at 22050 Hz: every frame interpolated.
void BM_ThirtyStreamsResampled(benchmark::State& state) { Mix(state, 22050); }
BENCHMARK(BM_ThirtyStreamsResampled)->Unit(benchmark::kMillisecond);

// The anchor: memcpy of the sample bytes thirty streams read in ten seconds.
void BM_MemcpyAnchor(benchmark::State& state) {
  std::vector<uint8_t> a(176400), b(176400);
  for (auto _ : state) {
    for (uint32_t i = 0; i < kStreams * kSeconds; ++i) {
      std::memcpy(b.data(), a.data(), a.size());
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kStreams * kSeconds * 176400);
}
BENCHMARK(BM_MemcpyAnchor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
