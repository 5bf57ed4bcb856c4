// The movie graph's sound output: a sink that plays a movie's decoded sound
// through DirectSound and answers the movie clock from what was heard.
//
// Like a movie's own audio renderer, each sink has its own DirectSound device
// (CoCreateInstance (CLSID_DirectSound), on Open's thread, which has COM as the
// graph's Render thread does) and one looping secondary buffer of
// kRingSeconds, the ring. Positions below are frames of the movie's sound since
// Start; slot p % ring holds frame p.
//
// - Clock: `played` counts the frames the mixer has read since Start, from the
//   deltas of the play cursor (modulo the ring), brought up to date on every
//   Write and Clock call; Clock answers played x 10^7 / rate. After Stop it
//   stands still.
// - Write: frame p is copied into slot p while p < played + (ring - reserve),
//   else the writer waits kRetryMs (on the process clock, or until Stop) and
//   looks again. The reserve keeps what was written less than a turn of the
//   ring ahead of the cursor, so the graph's longest wait (until the end of
//   what was written) cannot hide a whole turn from the cursor deltas. A frame
//   whose time has passed (p < played) is skipped, so the sound stays in step
//   with the pictures. Write returns at once when the sink is not playing.
// - Silence: every slot ahead of the cursor that holds no written frame is
//   zero (slots are zeroed once played), so an underrun or the end of the sound
//   plays silence, never old sound, and the clock runs on through it.
// - Stop: stops the buffer and freezes the clock; a blocked Write returns.
//   Start again plays from the start of an emptied ring.
// - SetVolume goes to the buffer (hundredths of a dB).
//
// Failures: Open logs one line and answers false (the graph then plays the
// movie silent on its default clock); the calls after a failed Open do
// nothing and Clock answers 0. Every method may be called from any thread; one
// section guards the sink's state, and Write sleeps outside it.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/critical_section.h"
#include "foundation/event.h"
#include "platform/dshow/dshow_audio_sink.h"
#include "platform/dsound/dsound.h"

class CMovieAudioSink : public dshow::IMovieAudioSink {
 public:
  static constexpr DWORD kRingSeconds = 2;
  // The part of the ring Write leaves free: a quarter of a second.
  static constexpr DWORD kReserveDivisor = 4;
  // How long a writer waits for room before it looks again.
  static constexpr DWORD kRetryMs = 5;

  CMovieAudioSink();
  // Stops and releases the buffer and the device.
  ~CMovieAudioSink() override;
  CMovieAudioSink(const CMovieAudioSink&) = delete;
  CMovieAudioSink& operator=(const CMovieAudioSink&) = delete;

  // False (logged) for a format other than 1 or 2 channels at 100 to 200000
  // Hz, or when the device or the buffer cannot be made.
  bool Open(int samplesPerSecond, int channels) override;
  void Start() override;
  void Write(const int16_t* samples, size_t frames) override;
  REFERENCE_TIME Clock() override;
  void Stop() override;
  void SetVolume(LONG volume) override;

  // The sink's own device; null until Open succeeds.
  IDirectSound* GetDevice() const { return m_pDirectSound; }
  // The ring's length in frames (0 before Open).
  DWORD GetRingFrames() const { return m_RingFrames; }

 private:
  void _Release();
  // Moves `played` to the play cursor and zeroes the slots it passed that
  // held written frames. Under the section.
  void _Update();
  // Copies frames (or zeroes them, samples null) into the slots of positions
  // [from, from + frames), frames at most the ring. Under the section.
  void _Fill(uint64_t from, const int16_t* samples, DWORD frames);

  IDirectSound* m_pDirectSound;
  IDirectSoundBuffer* m_pBuffer;
  int m_Rate;
  int m_Channels;
  DWORD m_RingFrames;
  DWORD m_WriteLimit;   // frames Write may keep ahead of the cursor
  DWORD m_LastCursor;   // the play cursor (frames) at the last update
  uint64_t m_Played;    // frames heard since Start
  uint64_t m_Filled;    // written frames end here (at least m_Played)
  uint64_t m_Received;  // position of the next frame Write gets
  bool m_Running;
  CManualResetEvent m_StopEvent;  // set by Stop: wakes a waiting writer
  CCriticalSection m_Section;
};

// The sink for the graph's sound; the factory InstallMovieAudioSink installs.
std::unique_ptr<dshow::IMovieAudioSink> CreateMovieAudioSink();

// Has movie graphs play their sound through CMovieAudioSink from now on; the
// program calls it once at start.
void InstallMovieAudioSink();
