// Where a movie's sound goes, and the clock its pictures keep time by.
//
// THE SEAM TO THE SOUND OUTPUT: a movie graph creates one sink per movie with
// sound (through the factory installed here) when Render connects the sound.
// The default sink plays nothing: it only keeps the movie clock, which then
// runs in real time on the layer's clock (win32/clock.h), so tests on the
// manual clock are deterministic. The sound layer installs a factory of sinks
// that feed its mixer and answer the mixer's play position as the clock.
//
// Calls, all from the graph: Open on Render's thread; Start on Run's thread;
// Write and Clock on the streaming thread (Clock also on the owner's thread,
// for the position); Stop on the thread of Stop or the last Release, before the
// streaming thread is joined; SetVolume on the put_Volume caller's thread. The
// graph deletes the sink when it goes. A sink guards its own state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/dshow/dshow.h"

namespace dshow {

class IMovieAudioSink {
 public:
  virtual ~IMovieAudioSink() = default;
  // The format of what Write gets: interleaved signed 16-bit PCM, 1 or 2
  // channels. False refuses the sound: the movie plays silent and put_Volume
  // fails.
  virtual bool Open(int samplesPerSecond, int channels) = 0;
  // Playback begins; the clock starts at 0.
  virtual void Start() = 0;
  // Queues frames (a frame is one sample of each channel), in order, from the
  // start of the movie. May block while the sink's buffer is full (it should
  // hold a second or more: the video waits meanwhile); must return soon once
  // Stop was called.
  virtual void Write(const int16_t* samples, size_t frames) = 0;
  // How much of the movie has been heard since Start, in 100 ns units; stands
  // still after Stop. The streaming thread delivers each frame once this
  // reaches the frame's start time, and the graph stops by itself once it
  // reaches the end time.
  virtual REFERENCE_TIME Clock() = 0;
  // Playback ends; what is queued is dropped.
  virtual void Stop() = 0;
  // Hundredths of a decibel, -10000 to 0.
  virtual void SetVolume(LONG volume) = 0;
};

typedef std::unique_ptr<IMovieAudioSink> (*AudioSinkFactory)();

// Installs the factory of sinks for graphs that connect sound from now on;
// null restores the default.
void SetAudioSinkFactory(AudioSinkFactory factory);

// The default sink: discards the sound, keeps the clock on the layer's clock.
std::unique_ptr<IMovieAudioSink> CreateClockOnlyAudioSink();

}  // namespace dshow
