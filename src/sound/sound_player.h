// The thin layers between the game's sound object and the sound file:
// CSoundPlayerBase, bound to the window of the thread that creates it, and
// CSoundFacade, which finds that window's DirectSound device. Each holds and
// forwards to the next; without a held object every operation answers false,
// 0, 0.0 or an empty name. Opening fails (and leaves the layer closed) when the
// window has no device or the file, its decoder or its buffer fails. No locks
// here: the sound object above serialises every call.
#pragma once

#include <string>

#include "sound/sound.h"

class CSoundFile;

class CSoundFacade : public ISound {
 public:
  explicit CSoundFacade(HWND window);
  ~CSoundFacade() override;
  CSoundFacade(const CSoundFacade&) = delete;
  CSoundFacade& operator=(const CSoundFacade&) = delete;

  bool Open(const char* path) override;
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

  CSoundFile* GetSoundFile() { return m_pImpl; }

 private:
  HWND m_hWnd;
  CSoundFile* m_pImpl;
};

class CSoundPlayerBase : public ISound {
 public:
  // The window of the calling thread (GetCurrentThreadHWnd).
  CSoundPlayerBase();
  ~CSoundPlayerBase() override;
  CSoundPlayerBase(const CSoundPlayerBase&) = delete;
  CSoundPlayerBase& operator=(const CSoundPlayerBase&) = delete;

  bool Open(const char* path) override;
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
  // Only stores the handle: the next Open uses it.
  virtual void SetWindow(HWND window);

  bool IsOpen() const { return m_pImpl != nullptr; }
  CSoundFacade* GetFacade() { return m_pImpl; }

 protected:
  HWND m_hWnd;
  CSoundFacade* m_pImpl;
};
