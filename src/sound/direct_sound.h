// The DirectSound device of each application window and the process-wide
// buffer settings.
//
// CDirectSoundManager (a singleton) keeps one CDirectSound per window, under
// its own lock; CSoundDeviceGuard (or the shell's loop object through the
// hooks installed by InstallSoundDeviceGuardHooks) creates the device of the
// calling thread's window and releases it. Device creation failures are
// logged and leave no device: sounds then fail to open and the game is silent.
// A device that refuses the priority level works at the normal level without
// a primary buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/critical_section.h"
#include "platform/dsound/dsound.h"
#include "sound/sound_buffer.h"

class CDirectSound {
 public:
  explicit CDirectSound(HWND window);
  virtual ~CDirectSound();
  CDirectSound(const CDirectSound&) = delete;
  CDirectSound& operator=(const CDirectSound&) = delete;

  // primaryFormat null: PCM 44100 Hz, 16 bits, stereo.
  bool _Initialize(const WAVEFORMATEX* primaryFormat);
  bool _CreatePrimaryBuffer(const WAVEFORMATEX* format);
  void _Release();

  HWND GetHWnd() const { return m_hWnd; }
  // Null when the device is not usable.
  IDirectSound* GetInterface() const { return m_pDirectSound; }
  const DSCAPS& GetCaps() const { return m_Caps; }
  // Null when the device runs at the normal level.
  CPrimarySoundBuffer* GetPrimaryBuffer() const { return m_pPrimary; }

 private:
  HWND m_hWnd;
  IDirectSound* m_pDirectSound;
  DSCAPS m_Caps;
  CPrimarySoundBuffer* m_pPrimary;
  bool m_ComUsed;
};

class CDirectSoundManager {
 public:
  static CDirectSoundManager* GetInstance();
  CDirectSoundManager() = default;
  // Logs and deletes devices still listed.
  virtual ~CDirectSoundManager();

  // False (logged) when the window has a device already or creation fails.
  bool Initialize(HWND window, const WAVEFORMATEX* primaryFormat);
  CDirectSound* Find(HWND window);
  // Closes every sound file still open on the window's device, then deletes
  // the device.
  void Finalize(HWND window);

 private:
  std::vector<CDirectSound*> m_Devices;
  CCriticalSection m_Section;
};

// The device of the calling thread's window for the life of the guard.
class CSoundDeviceGuard {
 public:
  CSoundDeviceGuard();
  ~CSoundDeviceGuard();
  CSoundDeviceGuard(const CSoundDeviceGuard&) = delete;
  CSoundDeviceGuard& operator=(const CSoundDeviceGuard&) = delete;

 private:
  HWND m_hWnd;
};

// Has the shell's main-loop object bring up and release its window's device
// (SetSoundDeviceGuardHooks); the program calls it once at start.
void InstallSoundDeviceGuardHooks();

// Flags of every secondary buffer created or restored; written by the device
// initialisation, read by buffer creation on any thread.
class CSoundBufferSettings {
 public:
  static CSoundBufferSettings* GetInstance();
  CSoundBufferSettings() = default;
  virtual ~CSoundBufferSettings() = default;

  bool IsPanControl();
  bool IsFrequencyControl();
  bool IsGlobalFocus();
  bool IsHardware();
  void SetPanControl(bool on);
  void SetFrequencyControl(bool on);
  void SetGlobalFocus(bool on);
  void SetHardware(bool on);
  // DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME and the flags above.
  DWORD GetSecondaryFlags(bool wantNotify);

 private:
  bool m_PanControl = true;
  bool m_FrequencyControl = false;
  bool m_GlobalFocus = true;
  bool m_Hardware = false;
  CCriticalSection m_Section;
};
