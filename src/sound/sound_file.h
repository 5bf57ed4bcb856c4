// The sound file: opens the file once to measure it, then builds a static
// sound for anything shorter than 3 seconds and a streamed sound otherwise.
// The registry of open sound files lets a device close every sound still open
// on it when it is released. Sound files register and unregister themselves
// from any thread (the registry has its own lock).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/critical_section.h"
#include "sound/sound.h"

class CDirectSound;
class CWaveSound;

class CSoundFile : public ISound {
 public:
  // Registers itself with the device.
  explicit CSoundFile(CDirectSound* device);
  ~CSoundFile() override;
  CSoundFile(const CSoundFile&) = delete;
  CSoundFile& operator=(const CSoundFile&) = delete;

  bool Open(const char* path) override;
  // Closes and deletes the wave sound.
  void Close() override;
  bool Play(bool loop, double start) override;
  bool Stop() override;
  bool Pause() override;
  bool Replay() override;
  bool SetCurrentPos(double seconds) override;
  double GetCurrentPos() override;
  bool SetVolumeRaw(LONG volume) override;
  LONG GetVolumeRaw() override;
  bool SetPanRaw(LONG pan) override;
  LONG GetPanRaw() override;
  bool SetFrequency(DWORD hz) override;
  DWORD GetFrequency() override;
  bool IsPlay() override;
  bool IsPause() override;
  bool IsLoop() override;
  double GetLength() override;
  std::string GetName() override;
  virtual bool Restore();

  // The wave sound (null when closed); for tests.
  CWaveSound* GetWaveSound() { return m_pImpl; }

 private:
  CDirectSound* m_pDevice;
  CWaveSound* m_pImpl;
};

class CSoundFileRegistry {
 public:
  static CSoundFileRegistry* GetInstance();
  CSoundFileRegistry() = default;
  virtual ~CSoundFileRegistry() = default;

  void Add(CSoundFile* file, CDirectSound* device);
  void Remove(CSoundFile* file);
  // ISound::Close on every sound file registered with the device.
  void CloseAll(CDirectSound* device);

 private:
  std::vector<std::pair<CDirectSound*, CSoundFile*>> m_Files;
  CCriticalSection m_Section;
};
