// The wrapper through which every DirectSound buffer call of the engine goes.
// Each operation runs under the buffer's own critical section (a streamed
// sound's refill thread fills while the game thread sets volume or position).
// Every operation but Create needs the device's interface and a buffer and
// otherwise answers false, 0 or null. Tri-state results: 1 done, -1 the buffer
// is lost (restore it), 0 another failure.
#pragma once

#include <cstdint>

#include "foundation/critical_section.h"
#include "platform/dsound/dsound.h"

class CDirectSound;

class ISoundBuffer {
 public:
  // A secondary buffer of `bytes` bytes in the format, zeroed, with the
  // flags of CSoundBufferSettings.
  virtual bool Create(const WAVEFORMATEX* format, uint32_t bytes, bool wantNotify) = 0;
  virtual void Release() = 0;
  virtual bool SetFormat(const WAVEFORMATEX* format) = 0;
  virtual bool GetFormat(WAVEFORMATEX* format) = 0;
  virtual bool SetVolume(LONG volume) = 0;
  virtual bool GetVolume(LONG* volume) = 0;
  virtual bool SetPan(LONG pan) = 0;
  virtual bool GetPan(LONG* pan) = 0;
  virtual bool SetFrequency(DWORD frequency) = 0;
  virtual bool GetFrequency(DWORD* frequency) = 0;
  virtual bool SetCurrentPosition(DWORD position) = 0;
  virtual bool GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
  virtual int Play(bool loop) = 0;
  virtual bool Stop() = 0;
  virtual int Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* size1, void** ptr2, DWORD* size2) = 0;
  virtual bool Unlock(void* ptr1, DWORD size1, void* ptr2, DWORD size2) = 0;
  // 0 when the call fails, -1 when the flags hold DSBSTATUS_BUFFERLOST, else 1.
  virtual int GetStatus(DWORD* flags) = 0;
  virtual int Restore() = 0;
  // The notify interface asked for at creation; null (no buffer offers one).
  virtual IUnknown* GetNotify() = 0;
  virtual ~ISoundBuffer() = default;
};

class CSoundBuffer : public ISoundBuffer {
 public:
  explicit CSoundBuffer(CDirectSound* device);
  ~CSoundBuffer() override;
  CSoundBuffer(const CSoundBuffer&) = delete;
  CSoundBuffer& operator=(const CSoundBuffer&) = delete;

  bool Create(const WAVEFORMATEX* format, uint32_t bytes, bool wantNotify) override;
  void Release() override;
  bool SetFormat(const WAVEFORMATEX* format) override;
  bool GetFormat(WAVEFORMATEX* format) override;
  bool SetVolume(LONG volume) override;
  bool GetVolume(LONG* volume) override;
  bool SetPan(LONG pan) override;
  bool GetPan(LONG* pan) override;
  bool SetFrequency(DWORD frequency) override;
  bool GetFrequency(DWORD* frequency) override;
  bool SetCurrentPosition(DWORD position) override;
  bool GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
  int Play(bool loop) override;
  bool Stop() override;
  int Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* size1, void** ptr2, DWORD* size2) override;
  bool Unlock(void* ptr1, DWORD size1, void* ptr2, DWORD size2) override;
  int GetStatus(DWORD* flags) override;
  int Restore() override;
  IUnknown* GetNotify() override;

  // The DirectSound buffer (null when none); for tests.
  IDirectSoundBuffer* GetInterface() { return m_pBuffer; }

 protected:
  // The device's interface, null when unusable.
  IDirectSound* DeviceInterface() const;
  // Under the section: a device and a buffer.
  bool Ready() const { return DeviceInterface() && m_pBuffer; }

  CDirectSound* m_pDevice;
  IDirectSoundBuffer* m_pBuffer;
  IUnknown* m_pNotify;
  CCriticalSection m_Section;
};

// The primary buffer: it sets the output format.
class CPrimarySoundBuffer : public CSoundBuffer {
 public:
  explicit CPrimarySoundBuffer(CDirectSound* device) : CSoundBuffer(device) {}
  virtual bool CreatePrimary(const WAVEFORMATEX* format);
};
