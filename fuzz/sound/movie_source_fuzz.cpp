// Feeds arbitrary bytes to the movie source as an MPEG file on disk and
// decodes what opens, under a budget of units (pictures and sound blocks) so
// a damaged stream that never ends costs bounded work. Properties: pictures
// are pitch x height bytes of the opened size, sound blocks whole frames of
// the opened channel count, and a rewind decodes again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dshow/movie_source.h"
#include "support/fuzz_input.h"

namespace {

constexpr int kUnitBudget = 48;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceLog();
  fuzz::EnterTempFolder("movie-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  fuzz::WriteFile("f.mpg", data, size);
  std::unique_ptr<dshow::MovieSource> source;
  if (FAILED(dshow::MovieSource::Open("f.mpg", &source))) return 0;
  if (!source || (!source->HasVideo() && !source->HasAudio())) __builtin_trap();
  const dshow::VideoFormat video = source->HasVideo() ? source->Video() : dshow::VideoFormat{};
  const dshow::AudioFormat audio = source->HasAudio() ? source->Audio() : dshow::AudioFormat{};
  if (source->HasVideo() && (video.width <= 0 || video.height <= 0 || video.width > dshow::kMaxFrameSide ||
                             video.height > dshow::kMaxFrameSide)) {
    __builtin_trap();
  }
  if (source->HasAudio() && audio.channels != 1 && audio.channels != 2) __builtin_trap();
  source->SelectStreams(true, true);
  std::vector<uint8_t> picture;
  std::vector<int16_t> pcm;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < kUnitBudget; ++i) {
      REFERENCE_TIME start = 0;
      const dshow::MovieSource::Unit unit = source->Next(&picture, &pcm, &start);
      if (unit == dshow::MovieSource::Unit::kEnd) break;
      if (unit == dshow::MovieSource::Unit::kVideo &&
          picture.size() != size_t(DibPitch(video.width, 24)) * size_t(video.height)) {
        __builtin_trap();
      }
      if (unit == dshow::MovieSource::Unit::kAudio && pcm.size() % size_t(audio.channels) != 0) __builtin_trap();
      if (pass == 1) break;  // after the rewind, one unit
    }
    if (!source->Rewind()) break;
  }
  return 0;
}
