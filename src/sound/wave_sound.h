// Wave sounds: one sound file played through one DirectSound secondary
// buffer, in raw DirectSound units. Two kinds (wave_sound_static.h for sounds
// under 3 seconds, wave_sound_stream.h for the rest); both soften every stop
// with the same 20 ms volume ramp and rebuild a buffer that DirectSound
// reports lost.
#pragma once

#include "sound/sound.h"
#include "sound/wave_source.h"

class ISoundBuffer;

class CWaveSound : public ISound {
 public:
  // Rebuilds a lost buffer; true when there was nothing to do or it worked.
  virtual bool Restore() = 0;
  // Builds the sound from an open source of the path.
  virtual bool Create(const char* path, IWaveSource* source) = 0;

 protected:
  // The stop ramp: the volume falls linearly to -10000 over 20 ms (1 ms
  // steps), the buffer stops (its result is the result), and the volume is
  // put back for the next play.
  bool RampStop(ISoundBuffer* buffer);
};
