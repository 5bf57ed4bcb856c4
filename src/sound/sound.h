// ISound: the one interface through which every playable sound is driven,
// from the wave sounds that own a DirectSound buffer up to the game's sound
// object. Seconds as double; volume and pan in hundredths of a decibel
// (-10000 .. 0, -10000 left .. 10000 right); frequency in Hz. A sound that is
// not open answers false, 0, 0.0 or an empty name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/win_types.h"

class ISound {
 public:
  virtual bool Open(const char* path) = 0;
  virtual void Close() = 0;
  virtual bool Play(bool loop, double start) = 0;
  virtual bool Stop() = 0;
  virtual bool Pause() = 0;
  // Resumes after a pause.
  virtual bool Replay() = 0;
  virtual bool SetCurrentPos(double seconds) = 0;
  virtual double GetCurrentPos() = 0;
  virtual bool SetVolumeRaw(LONG volume) = 0;
  virtual LONG GetVolumeRaw() = 0;
  virtual bool SetPanRaw(LONG pan) = 0;
  virtual LONG GetPanRaw() = 0;
  virtual bool SetFrequency(DWORD hz) = 0;
  virtual DWORD GetFrequency() = 0;
  virtual bool IsPlay() = 0;
  virtual bool IsPause() = 0;
  virtual bool IsLoop() = 0;
  virtual double GetLength() = 0;
  // A copy of the file name.
  virtual std::string GetName() = 0;
  virtual ~ISound() = default;
};
