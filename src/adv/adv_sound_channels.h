// The script player's music, sound-effect and voice channels: three kinds of
// 30 slots (channel index kind x 30 + slot), each holding at most one sound
// object (owned) and the record of what the script asked for (file, volume
// 0..100, pan, looping), kept in a CSoundChannelSaveState so the volume
// settings can be re-applied and a save slot can bring the sound back.
//
// Volumes: the effective volume e of a channel with stored volume v, each
// division truncating toward zero:
//   kind 0: e = ConfigData[8] x v / 100       kind 1: e = ConfigData[9] x v / 100
//   kind 2: e = (ConfigData[10] x v / 100) x ConfigData[100 + t] / 100, t the
//           voice type of the channel's file (GetVoiceType); a type whose entry
//           lies outside ConfigData is logged and read as type 0.
// The sound object receives e x 10 (its scale 0..1000), pans pan x 10.
// A script's volume is kept to 0..100 and its pan to -100..100 when it is
// stored; e is computed in 64 bits and kept to 0..100, so settings read
// from a damaged file never wrap into silence or into a mirrored level.
//
// A loader thread (lowest priority) opens the sounds that Prefetch queues, one
// per pass, 5 ms apart, and blocks on a manual-reset event once all are open;
// Load takes a prepared sound of the same file, kind and slot instead of
// opening the file again. An index by channel and file beside the request
// list keeps Prefetch and Load constant in the number of requests queued. One critical section guards everything, and the
// loader holds it while it opens a file, so a caller waits for an open in
// progress. Public operations are for the constructing (game) thread.
//
// Kinds outside 0..2 and slots outside 0..29 come from scripts unchecked: every
// operation ignores them with a log line and answers false.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "adv/adv_prefetch.h"
#include "files/script_player_save_state.h"
#include "files/system_data.h"
#include "foundation/critical_section.h"
#include "foundation/event.h"
#include "foundation/thread.h"

class CSoundObject;

enum SoundKind : int32_t {
  kSoundKindBgm = 0,
  kSoundKindSe = 1,
  kSoundKindVoice = 2,
};

// What the script commands do with the channels. Fade and start arguments are
// milliseconds and seconds as the sound object takes them; count 0 loops, 1
// plays once, n plays n times.
class IAdvSoundChannels {
 public:
  virtual ~IAdvSoundChannels() = default;
  // Whether the channel's sound is open.
  virtual bool Load(int32_t kind, int32_t slot, const std::string& file) = 0;
  // The values are stored even without a sound; false without one.
  virtual bool SetVolume(int32_t kind, int32_t slot, int32_t volume) = 0;
  virtual bool SetPan(int32_t kind, int32_t slot, int32_t pan) = 0;
  virtual bool FadeVolume(int32_t kind, int32_t slot, int32_t volume, int32_t ms) = 0;
  virtual bool FadePan(int32_t kind, int32_t slot, int32_t pan, int32_t ms) = 0;
  // A fade of 0 plays or stops at once.
  virtual bool Play(int32_t kind, int32_t slot, int32_t count, int32_t fadeMs, double start) = 0;
  virtual bool Stop(int32_t kind, int32_t slot, int32_t fadeMs) = 0;
  virtual bool StopAll(int32_t kind, int32_t fadeMs) = 0;
};

class CAdvSoundChannels : public IAdvSoundChannels, public IAdvSoundPrefetch, public ISystemDataListener {
 public:
  static constexpr int32_t kKinds = CSoundChannelSaveState::kKinds;
  static constexpr int32_t kSlots = CSoundChannelSaveState::kSlots;
  static constexpr int32_t kChannels = CSoundChannelSaveState::kChannels;
  // The fade-in of a looping channel brought back by RestoreState.
  static constexpr uint32_t kRestoreFadeMs = 500;

  // Starts the loader, registers as a listener of the system data (not owned;
  // it must outlive this object) and applies the volumes.
  explicit CAdvSoundChannels(CSystemData* systemData);
  // Unregisters, stops the loader, releases every channel and request.
  ~CAdvSoundChannels() override;
  CAdvSoundChannels(const CAdvSoundChannels&) = delete;
  CAdvSoundChannels& operator=(const CAdvSoundChannels&) = delete;

  // Releases the channel, stores the file name, then takes a prepared sound of
  // the same file, kind and slot (requests of it still unopened are dropped on
  // the way) or opens a new one. False when the sound is not open, the channel
  // keeping the closed sound and the name.
  bool Load(int32_t kind, int32_t slot, const std::string& file) override;
  // Looping off, name cleared (volume and pan stay), the sound deleted.
  void Release(int32_t kind, int32_t slot);
  void ReleaseAll(int32_t kind);
  // Looping = (count is 0) is stored even without a sound.
  bool Play(int32_t kind, int32_t slot, int32_t count, int32_t fadeMs, double start) override;
  // Looping off; fade 0 stops at once, else fades out and stops.
  bool Stop(int32_t kind, int32_t slot, int32_t fadeMs) override;
  bool StopAll(int32_t kind, int32_t fadeMs) override;
  bool SetVolume(int32_t kind, int32_t slot, int32_t volume) override;
  bool SetPan(int32_t kind, int32_t slot, int32_t pan) override;
  // True whenever the channel has a sound.
  bool FadeVolume(int32_t kind, int32_t slot, int32_t volume, int32_t ms) override;
  bool FadePan(int32_t kind, int32_t slot, int32_t pan, int32_t ms) override;
  // Every sound fades to 0 and keeps playing; the stored volumes stay.
  void FadeOutAll(uint32_t ms);
  // Every sound fades back to its stored volume under the current settings.
  void FadeInAll(uint32_t ms);

  // Re-applies every channel's volume.
  void OnSystemDataChanged(CSystemData& systemData) override;

  // Queues a request unless an equal one (file, kind, slot) is queued.
  void Prefetch(int32_t kind, int32_t slot, const std::string& file) override;
  // Deletes every prepared sound and empties the request list.
  void ClearPrefetch();
  // Releases every channel, then ClearPrefetch.
  void Reset();

  // The records with every channel's play position (seconds, 0 without a sound).
  CSoundChannelSaveState CaptureState();
  // Reset, then every saved channel with a file is loaded with its volume and
  // pan; looping ones fade in over kRestoreFadeMs from the saved position, the
  // others stay silent.
  void RestoreState(const CSoundChannelSaveState& saved);

  // For tests: the channel's sound (null when empty), per queued request in
  // order whether the loader has opened it, and the loader's thread.
  CSoundObject* GetSound(int32_t kind, int32_t slot);
  std::vector<bool> GetPreparedFlags();
  CThread* GetLoaderThread() { return &m_Loader; }

 private:
  struct SoundLoadRequest {
    CSoundObject* sound;  // owned; null until the loader opened it
    std::string file;
    int32_t kind;
    int32_t slot;
  };

  class CLoader : public CThread {
   public:
    explicit CLoader(CAdvSoundChannels* owner) : m_pOwner(owner) {}
    ~CLoader() override { Stop(); }
    void ThreadProc() override { m_pOwner->LoaderProc(); }
    void OnStopRequested() override { m_pOwner->m_RequestEvent.Set(); }

   private:
    CAdvSoundChannels* m_pOwner;
  };

  // False, with a log line naming the caller, outside the channel range.
  static bool IsChannel(const char* caller, int32_t kind, int32_t slot);
  static int32_t Index(int32_t kind, int32_t slot) { return kind * kSlots + slot; }
  int32_t EffectiveVolume(int32_t kind, int32_t slot);
  int32_t ConfigValue(size_t index);
  void ReleaseInner(int32_t kind, int32_t slot);
  bool SetVolumeInner(int32_t kind, int32_t slot, int32_t volume);
  bool FadeVolumeInner(int32_t kind, int32_t slot, int32_t volume, uint32_t ms);
  bool StopInner(int32_t kind, int32_t slot, int32_t fadeMs);
  void ClearPrefetchInner();
  static std::string RequestKey(int32_t kind, int32_t slot, const std::string& file);
  void LoaderProc();

  CSystemData* m_pSystemData;
  CSoundObject* m_pSounds[kChannels] = {};
  // In the order queued: the opened ones first, then from m_NextToOpen
  // (end() when none) those the loader has not opened.
  std::list<SoundLoadRequest> m_Requests;
  std::list<SoundLoadRequest>::iterator m_NextToOpen = m_Requests.end();
  // Each listed request by RequestKey (one request per key).
  std::unordered_map<std::string, std::list<SoundLoadRequest>::iterator> m_RequestIndex;
  CSoundChannelSaveState m_State;
  CManualResetEvent m_RequestEvent;
  CCriticalSection m_Lock;
  uint32_t m_OwnerThreadId;
  // Last, so it goes first: its stop request still finds the event.
  CLoader m_Loader;
};
