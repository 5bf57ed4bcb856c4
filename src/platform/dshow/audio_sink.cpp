// The default audio sink (the clock alone) and the installed sink factory.
#include <atomic>
#include <mutex>

#include "platform/dshow/dshow_audio_sink.h"
#include "platform/win32/clock.h"

namespace dshow {
namespace {

// Discards the sound; the clock runs on the layer's clock from Start to Stop.
class ClockOnlyAudioSink : public IMovieAudioSink {
 public:
  bool Open(int, int) override { return true; }
  void Start() override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_startNs = win32::GetClock().NowNs();
    m_heldNs = 0;
    m_running = true;
  }
  void Write(const int16_t*, size_t) override {}
  REFERENCE_TIME Clock() override {
    std::lock_guard<std::mutex> lock(m_lock);
    uint64_t ns = m_running ? win32::GetClock().NowNs() - m_startNs : m_heldNs;
    return static_cast<REFERENCE_TIME>(ns / 100);
  }
  void Stop() override {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_running) m_heldNs = win32::GetClock().NowNs() - m_startNs;
    m_running = false;
  }
  void SetVolume(LONG) override {}

 private:
  std::mutex m_lock;
  uint64_t m_startNs = 0;
  uint64_t m_heldNs = 0;
  bool m_running = false;
};

std::atomic<AudioSinkFactory> g_factory{nullptr};

}  // namespace

void SetAudioSinkFactory(AudioSinkFactory factory) { g_factory = factory; }

std::unique_ptr<IMovieAudioSink> CreateClockOnlyAudioSink() { return std::make_unique<ClockOnlyAudioSink>(); }

// The sink for a movie's sound: the installed factory's, else the default.
std::unique_ptr<IMovieAudioSink> CreateAudioSink() {
  AudioSinkFactory factory = g_factory;
  return factory != nullptr ? factory() : CreateClockOnlyAudioSink();
}

}  // namespace dshow
