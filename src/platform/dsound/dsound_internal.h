// Private classes of the DirectSound layer: the device with its mixer, the
// sound buffer and the one SDL output the devices share. Lock order: a
// device's state lock, the output's state lock, the output's mix lock, a
// device's mix lock, then a buffer's lock; a buffer never takes its device's
// lock while holding its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dsound/dsound.h"

namespace dsound {

class Device;

// Process-wide hook state (dsound_test_hooks.h).
struct HookState {
  std::atomic<bool> manualMixing{false};
  std::atomic<bool> clockPacedMixing{false};
  std::atomic<bool> restoreRefused{false};
  std::atomic<bool> initializeFails{false};
  std::atomic<DWORD> refusedLevel{0};
  std::atomic<int> creationsBeforeFailure{-1};
  std::atomic<int> outputPeak{0};  // largest |sample| written out since taken
  std::mutex capsMutex;
  bool capsOverridden = false;
  DSCAPS caps{};
};
HookState& Hooks();

extern const IID kIID_IUnknown;

class Buffer final : public IDirectSoundBuffer {
 public:
  // format: the secondary buffer's format (ignored for the primary buffer).
  Buffer(Device* device, DWORD flags, const WAVEFORMATEX* format, DWORD bytes);
  ~Buffer();

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetCaps(LPDSBCAPS caps) override;
  HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override;
  HRESULT GetFormat(LPWAVEFORMATEX format, DWORD allocated, LPDWORD written) override;
  HRESULT GetVolume(PLONG volume) override;
  HRESULT GetPan(PLONG pan) override;
  HRESULT GetFrequency(LPDWORD frequency) override;
  HRESULT GetStatus(LPDWORD status) override;
  HRESULT Initialize(LPDIRECTSOUND device, LPCDSBUFFERDESC desc) override;
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD size1, LPVOID* ptr2, LPDWORD size2,
               DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD position) override;
  HRESULT SetFormat(LPCWAVEFORMATEX format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;
  HRESULT Unlock(LPVOID ptr1, DWORD size1, LPVOID ptr2, DWORD size2) override;
  HRESULT Restore() override;

  bool IsPrimary() const { return (m_Flags & DSBCAPS_PRIMARYBUFFER) != 0; }
  DWORD GetFlags() const { return m_Flags; }
  int GetLockCount() const { return m_LockCount.load(); }
  // Adds this buffer's next `frames` output frames into acc (interleaved
  // floats, outChannels a frame) and moves its cursor. Takes the buffer's lock.
  void MixInto(float* acc, uint32_t frames, uint32_t outChannels, uint32_t outRate);
  // Stops the buffer and drops its memory (a test's loss).
  void Lose();

 private:
  struct LockedPart {
    std::unique_ptr<uint8_t[]> copy;
    DWORD offset;
    DWORD size;
  };
  DWORD Frames() const { return m_Data.size() / m_Format.nBlockAlign; }
  DWORD PlayCursorLocked() const;
  // Writes a part back (or drops it while lost); false for an unknown pointer.
  bool CommitLocked(void* ptr, DWORD size);
  // The sample of channel c at frame i as a float in 16-bit units.
  float SampleAt(DWORD frame, uint32_t channel) const;
  void Gains(float& left, float& right) const;

  std::atomic<ULONG> m_Ref{1};
  Device* m_Device;  // referenced
  const DWORD m_Flags;
  WAVEFORMATEX m_Format{};
  std::vector<uint8_t> m_Data;
  std::mutex m_Mutex;
  LONG m_Volume = 0;
  LONG m_Pan = 0;
  DWORD m_Frequency = 0;  // 0: the format's rate
  uint64_t m_Position = 0;  // 32.32 frames
  bool m_Playing = false;
  bool m_Looping = false;
  bool m_Lost = false;
  std::vector<LockedPart> m_Locks;
  std::atomic<int> m_LockCount{0};
};

class Device final : public IDirectSound {
 public:
  Device();
  ~Device();

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override;
  HRESULT GetCaps(LPDSCAPS caps) override;
  HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
  HRESULT Compact() override;
  HRESULT GetSpeakerConfig(LPDWORD config) override;
  HRESULT SetSpeakerConfig(DWORD config) override;
  HRESULT Initialize(const GUID* device) override;

  DWORD GetLevel() const { return m_Level.load(); }
  // The primary buffer's format: reopens the shared output at it (a device
  // mixed by hand only takes it).
  HRESULT SetOutputFormat(const WAVEFORMATEX& format);
  void GetOutputFormat(WAVEFORMATEX& format);
  void AddBuffer(Buffer* buffer);
  void RemoveBuffer(Buffer* buffer);

  // Mixes frames into out (interleaved 16-bit at the output's channels).
  void Mix(int16_t* out, uint32_t frames);
  // Adds the next `frames` frames of every playing buffer into acc
  // (interleaved floats at the given format) and counts them as mixed.
  void MixInto(float* acc, uint32_t frames, uint32_t channels, uint32_t rate);
  // A device paced by the process clock mixes (and drops) the frames the
  // clock has moved through since its last mix; nothing for other devices.
  // Buffers call it before each change or reading of their state, holding
  // no lock.
  void FollowClock();
  // The shared output's format, which this device now plays at.
  void AdoptFormat(uint32_t rate, uint32_t channels);
  bool IsManual() const { return m_Manual; }
  uint32_t OutputRate() const { return m_Rate.load(); }
  uint32_t OutputChannels() const { return m_Channels.load(); }
  uint64_t MixedFrames() const { return m_MixedFrames.load(); }
  void LoseBuffers();
  int BufferCount();

  // The device behind an interface pointer of this layer (null otherwise).
  static Device* From(IDirectSound* ds);

 private:
  void CloseOutput();
  void MixLocked(float* acc, uint32_t frames, uint32_t channels, uint32_t rate);

  std::atomic<ULONG> m_Ref{1};
  std::atomic<DWORD> m_Level{0};
  bool m_Initialized = false;
  bool m_Manual = false;
  bool m_Attached = false;     // mixed by the shared output
  bool m_ClockPaced = false;   // mixed by FollowClock
  std::mutex m_StateMutex;     // initialisation and the output
  std::mutex m_MixMutex;       // the buffer list and the mix
  std::vector<Buffer*> m_Buffers;
  std::atomic<uint32_t> m_Rate{44100};
  std::atomic<uint32_t> m_Channels{2};
  std::atomic<uint64_t> m_MixedFrames{0};
  // The pace (under the mix lock): the clock and rate it follows, the time
  // it counts from and the frames mixed since.
  const void* m_PaceClock = nullptr;
  uint32_t m_PaceRate = 0;
  uint64_t m_PaceOriginNs = 0;
  uint64_t m_PaceFrames = 0;
  std::vector<float> m_PaceScratch;
  std::vector<int16_t> m_PaceOut;
};

// The process's one SDL audio output (dsound_output.cpp). The first device
// attached opens it at that device's format; a device attached later plays at
// the format already open, and a primary buffer's SetFormat reopens it for
// every attached device (one hardware output, one primary format). The SDL
// callback mixes every attached device into one stream; the output closes
// when the last device leaves.
class Output {
 public:
  static Output& Get();
  // False (nothing attached) when SDL has no audio output.
  bool Attach(Device* device);
  void Detach(Device* device);
  // False when the SDL device does not reopen at the format (the output then
  // stays closed until the next Reformat).
  bool Reformat(uint32_t rate, uint32_t channels);

 private:
  bool OpenLocked(uint32_t rate, uint32_t channels);
  void CloseLocked();
  static void Callback(void* self, uint8_t* stream, int len);

  std::mutex m_StateMutex;  // opening, closing, attaching
  std::mutex m_MixMutex;    // the device list and the mix
  std::vector<Device*> m_Devices;
  std::vector<float> m_Accumulator;
  uint32_t m_AudioDevice = 0;  // SDL device id, 0 when none
  uint32_t m_Rate = 44100;
  uint32_t m_Channels = 2;
};

// Saturates a float mix into 16-bit samples, rounded to the nearest (ties to even).
void ClampInto(const float* acc, int16_t* out, size_t samples);

}  // namespace dsound
