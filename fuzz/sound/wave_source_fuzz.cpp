// Feeds arbitrary bytes to the wave source as a ".wav" and as an ".ogg" file
// and reads what opens: the format, a bounded run of PCM, a seek to the
// middle, a looping read. Properties: a read never answers more bytes than
// asked and whole blocks only for the WAV reader, the position never goes
// back on a forward read that did not reach the end, and a closed source
// answers zero everywhere.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/wave_source.h"
#include "support/fuzz_input.h"

namespace {

constexpr uint32_t kChunk = 4096;
constexpr int kChunks = 16;  // at most 64 KB of PCM an input

void Play(const char* path) {
  CWaveSource source;
  if (!source.Open(path)) {
    if (source.IsOpen() || source.GetLength() != 0.0 || source.GetPosition() != 0.0) __builtin_trap();
    return;
  }
  const WAVEFORMATEX* format = source.GetFormat();
  if (!format) __builtin_trap();
  const uint32_t block = format->nBlockAlign;
  std::vector<uint8_t> buffer(kChunk);
  double last = source.GetPosition();
  for (int i = 0; i < kChunks; ++i) {
    int ended = -1;
    const uint32_t got = source.Read(buffer.data(), kChunk, false, &ended);
    if (got > kChunk || (ended != 0 && ended != 1)) __builtin_trap();
    if (source.GetType() == 1 && block != 0 && got % block != 0 && got != 0 && kChunk % block == 0) __builtin_trap();
    if (ended) break;  // the next read starts the sound anew
    const double now = source.GetPosition();
    if (now < last) __builtin_trap();
    last = now;
  }
  const double length = source.GetLength();
  if (length > 0 && length < 1e6) source.SetPosition(length / 2);
  source.SetPosition(0.0);
  int ended = 0;
  if (source.Read(buffer.data(), kChunk, true, &ended) > kChunk) __builtin_trap();
  if (source.Read(nullptr, kChunk, false, nullptr) != 0 || source.Read(buffer.data(), 0, false, nullptr) != 0) {
    __builtin_trap();
  }
  source.Close();
  if (source.IsOpen() || source.GetLength() != 0.0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceLog();
  fuzz::EnterTempFolder("wave-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  fuzz::WriteFile("f.wav", data, size);
  fuzz::WriteFile("f.ogg", data, size);
  Play("f.wav");
  Play("f.ogg");
  return 0;
}
