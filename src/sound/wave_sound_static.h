// A wave sound decoded whole, once, into a buffer of its exact size (sounds
// under 3 seconds: effects, voices, system sounds). No lock of its own: its
// buffer serialises each call and the sound object above serialises whole
// operations. A lost buffer is rebuilt from the file when the sound is played,
// replayed or asked whether it plays; one retry follows a successful restore.
#pragma once

#include <cstdint>
#include <string>

#include "sound/wave_sound.h"

class CDirectSound;
class CSoundBuffer;

class CWaveSoundStatic : public CWaveSound {
 public:
  explicit CWaveSoundStatic(CDirectSound* device);
  ~CWaveSoundStatic() override;
  CWaveSoundStatic(const CWaveSoundStatic&) = delete;
  CWaveSoundStatic& operator=(const CWaveSoundStatic&) = delete;

  bool Open(const char* path) override;
  void Close() override;
  bool Play(bool loop, double start) override;
  bool Stop() override;
  bool Pause() override;
  bool Replay() override;
  // Cut down to a whole sample frame.
  bool SetCurrentPos(double seconds) override;
  double GetCurrentPos() override;
  bool SetVolumeRaw(LONG volume) override;
  LONG GetVolumeRaw() override;
  bool SetPanRaw(LONG pan) override;
  LONG GetPanRaw() override;
  bool SetFrequency(DWORD hz) override;
  DWORD GetFrequency() override;
  bool IsPlay() override;
  bool IsPause() override { return m_Paused; }
  bool IsLoop() override { return m_Loop; }
  double GetLength() override { return m_Length; }
  std::string GetName() override { return m_Name; }

  bool Restore() override;
  bool Create(const char* path, IWaveSource* source) override;

  CSoundBuffer* GetBuffer() { return m_pBuffer; }

 private:
  // The playing or looping status flag as the buffer reports it.
  bool IsPlayingFlag();
  // A buffer play with one restore-and-retry on a lost buffer.
  bool PlayBuffer();

  CDirectSound* m_pDevice;
  CSoundBuffer* m_pBuffer;
  std::string m_Name;
  double m_Length;
  uint32_t m_BytesPerSec;
  uint16_t m_BlockAlign;
  bool m_Loop;
  bool m_Paused;
  bool m_InRestore;  // state queries made by a restore do not restore again
};
