// Fixtures of the sound tests: WAV and Ogg Vorbis files written by the test,
// a stand-in application (window handle and timer service) registered for the
// calling thread, and a DirectSound device for it that mixes only when pulled.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "foundation/thread_registry.h"
#include "foundation/timer_thread.h"
#include "platform/dsound/dsound_test_hooks.h"
#include "platform/win32/clock.h"
#include "sound/direct_sound.h"
#include "support/temp_dir.h"

namespace sound_test {

inline void Put16(std::string& s, uint16_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8));
}
inline void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

struct WavLayout {
  uint16_t tag = 1;
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  int32_t avgBytes = -1;     // -1: rate x block
  int32_t blockAlign = -1;   // -1: channels x bits / 8
  int64_t dataSizeField = -1;  // -1: the data's real size
  std::string chunksBeforeData;  // whole chunks placed between "fmt " and "data"
};

// A canonical RIFF WAV: 44-byte header (more with extra chunks) and the data.
inline std::string MakeWav(const WavLayout& layout, const std::string& data) {
  uint16_t block = uint16_t(layout.blockAlign >= 0 ? layout.blockAlign : layout.channels * layout.bits / 8);
  uint32_t avg = uint32_t(layout.avgBytes >= 0 ? layout.avgBytes : int64_t(layout.rate) * block);
  std::string s = "RIFF";
  Put32(s, uint32_t(36 + layout.chunksBeforeData.size() + data.size()));
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, layout.tag);
  Put16(s, layout.channels);
  Put32(s, layout.rate);
  Put32(s, avg);
  Put16(s, block);
  Put16(s, layout.bits);
  s += layout.chunksBeforeData;
  s += "data";
  Put32(s, uint32_t(layout.dataSizeField >= 0 ? layout.dataSizeField : int64_t(data.size())));
  s += data;
  return s;
}

// Interleaved 16-bit samples as bytes.
inline std::string Bytes(const std::vector<int16_t>& samples) {
  return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

// A stereo pattern that names each frame: left = int16(i), right = int16(i / 3 + 7).
inline std::vector<int16_t> FramePattern(uint32_t frames) {
  std::vector<int16_t> s(size_t(frames) * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    s[2 * i] = int16_t(uint16_t(i));
    s[2 * i + 1] = int16_t(uint16_t(i / 3 + 7));
  }
  return s;
}

// A stereo WAV of 44100 Hz holding FramePattern(frames).
inline std::string PatternWav(uint32_t frames) { return MakeWav(WavLayout{}, Bytes(FramePattern(frames))); }

// An Ogg Vorbis file of the given frames (interleaved float samples, -1..1).
// Files of other serial numbers joined end to end make a chained Ogg.
std::string EncodeOgg(const std::vector<float>& samples, int channels, long rate, int serial = 1234);

// A chord of sines with a slow tremolo, as music to listen to.
inline std::vector<float> Music(double seconds, long rate, int channels) {
  size_t frames = size_t(seconds * rate);
  std::vector<float> s(frames * channels);
  const double notes[3] = {220.0, 277.18, 329.63};
  for (size_t i = 0; i < frames; ++i) {
    double t = double(i) / rate;
    double v = 0.0;
    for (double f : notes) v += std::sin(2.0 * M_PI * f * t);
    v *= 0.2 * (0.75 + 0.25 * std::sin(2.0 * M_PI * 0.5 * t));
    for (int c = 0; c < channels; ++c) s[i * channels + c] = float(v);
  }
  return s;
}

// A WAV file writer for the mixed output.
inline std::string WavOf(const std::vector<int16_t>& interleaved, uint16_t channels, uint32_t rate) {
  WavLayout layout;
  layout.channels = channels;
  layout.rate = rate;
  return MakeWav(layout, Bytes(interleaved));
}

// The application the sound objects of the calling thread belong to: a window
// handle for the device and the timer service for fades and repeats.
class TestApp : public IApp {
 public:
  void Main() override {}
  bool Run() override { return true; }
  void Close() override {}
  void Quit() override {}
  bool IsAlive() override { return true; }
  void RequestStop() override {}
  CWindowBase* GetWindow() override { return nullptr; }
  HWND GetHWnd() override { return reinterpret_cast<HWND>(this); }
  CTimerThread* GetTimerThread() override { return &m_Timers; }

 private:
  CTimerThread m_Timers;
};

// The stand-in application registered for the test thread and a manually
// mixed DirectSound device for its window. Tests run in a fresh current folder.
class SoundWorld {
 public:
  explicit SoundWorld(bool withDevice = true) {
    static const ThreadAppAccess kAccess = {
        [](IApp* app) { return app->GetHWnd(); },
        [](IApp*, IWindowMessageListener*) {},
        [](IApp*, IWindowMessageListener*) {},
    };
    SetThreadAppAccess(&kAccess);
    m_App = std::make_unique<TestApp>();
    GetThreadRegistry()->RegisterThreadApp(m_App.get(), nullptr);
    dsound::ResetTestHooks();
    dsound::SetManualMixing(true);
    if (withDevice) {
      EXPECT_TRUE(CDirectSoundManager::GetInstance()->Initialize(Window(), nullptr));
    }
  }
  ~SoundWorld() {
    CDirectSoundManager::GetInstance()->Finalize(Window());
    GetThreadRegistry()->UnregisterThreadApp(m_App.get());
    m_App.reset();
    dsound::ResetTestHooks();
  }

  HWND Window() { return m_App->GetHWnd(); }
  TestApp& App() { return *m_App; }
  IDirectSound* Device() {
    CDirectSound* d = CDirectSoundManager::GetInstance()->Find(Window());
    return d ? d->GetInterface() : nullptr;
  }
  // Mixed frames, interleaved stereo.
  std::vector<int16_t> Pull(uint32_t frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    EXPECT_TRUE(dsound::PullFrames(Device(), out.data(), frames));
    return out;
  }
  void Write(const std::string& name, const std::string& bytes) { WriteFile(m_Dir.Path() / name, bytes); }

 private:
  TempCurrentDir m_Dir;
  std::unique_ptr<TestApp> m_App;
};

}  // namespace sound_test

namespace sound_test {

// Runs fn on a thread and waits for it in real time (up to 10 s); a call that
// never returns fails the test and ends the program instead of hanging it.
// While waiting it moves the manual clock 1 ms at a time when one is given,
// for calls that sleep on the process clock (the stop ramp).
template <class Fn>
void RunAdvancing(win32::ManualClock* clock, Fn fn) {
  std::atomic<bool> done{false};
  std::thread t([&] {
    fn();
    done = true;
  });
  for (int i = 0; i < 20000 && !done.load(); ++i) {
    if (clock) clock->AdvanceMs(1);
    usleep(500);
  }
  if (!done.load()) {
    ADD_FAILURE() << "the call did not return";
    _exit(1);
  }
  t.join();
}

// Frame number named by a FramePattern frame (left = low 16 bits, right =
// i / 3 + 7 tells the high part), or -1 for silence.
inline int64_t FrameOf(const int16_t* frame) {
  if (frame[0] == 0 && frame[1] == 0) return -1;
  int64_t approx = (int64_t(uint16_t(frame[1])) - 7) * 3;
  int64_t low = uint16_t(frame[0]);
  int64_t base = approx - (approx % 65536);
  int64_t best = base + low;
  for (int64_t c : {base - 65536 + low, base + 65536 + low})
    if (std::llabs(c - approx) < std::llabs(best - approx)) best = c;
  return best;
}

}  // namespace sound_test
