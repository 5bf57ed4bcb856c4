// Sound fixtures of the game tests: WAV files of a constant level (so a mixed
// frame tells the gain it was played at) and the level a sound of the game's
// volume scale is heard at on the manually mixed device.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "sound/sound_object.h"

namespace game_test {

inline void Put16(std::string& s, uint16_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8));
}
inline void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// A 44100 Hz 16-bit stereo RIFF WAV whose every sample is level.
inline std::string LevelWav(int16_t level, uint32_t frames) {
  const uint32_t bytes = frames * 4;
  std::string s = "RIFF";
  Put32(s, 36 + bytes);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);       // PCM
  Put16(s, 2);       // channels
  Put32(s, 44100);   // rate
  Put32(s, 44100 * 4);
  Put16(s, 4);       // block
  Put16(s, 16);      // bits
  s += "data";
  Put32(s, bytes);
  for (uint32_t i = 0; i < frames * 2; ++i) Put16(s, uint16_t(level));
  return s;
}

// The sample a level is mixed to at a volume of 0..1000 (the volume's
// hundredths of a dB as an amplitude factor; the floor is silence).
inline int HeardLevel(int level, int volume) {
  long raw = CSoundObject::VolumeToRaw(volume);
  if (raw <= -10000) return 0;
  return (int)std::lround(level * std::pow(10.0, raw / 2000.0));
}

}  // namespace game_test
