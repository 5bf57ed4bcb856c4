/*
 * Turns channel commands into calls on one sound object per channel, and has a background thread
 * open queued files ahead of time. Public methods check kind and slot, take the lock and then work
 * on the record and the sound; the Inner helpers expect both already done. The record is written
 * before the sound is touched, so a channel without a sound still remembers its settings. Prefetch
 * adds to the request list, LoaderProc fills in the sounds, and Load takes them over. RestoreState
 * and Reset lock again inside the lock, so it has to be re-entrant.
 */
#include "adv/adv_sound_channels.h"

#include <algorithm>
#include <iterator>

#include "foundation/logger.h"
#include "foundation/thread_registry.h"
#include "platform/win32/thread.h"
#include "sound/sound_object.h"

namespace {

// ConfigData entries of the volume settings.
constexpr size_t kBgmVolume = 8;
constexpr size_t kSeVolume = 9;
constexpr size_t kVoiceVolume = 10;
constexpr size_t kVoiceTypeVolumes = 100;

// The sound object's units are ten times the script's.
constexpr int32_t kUnitScale = 10;
constexpr DWORD kLoaderPauseMs = 5;

int32_t ClampVolume(int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, 100)); }
int32_t ClampPan(int32_t pan) { return std::clamp(pan, -100, 100); }

}  // namespace

CAdvSoundChannels::CAdvSoundChannels(CSystemData* systemData)
    : m_pSystemData(systemData), m_OwnerThreadId(GetCurrentThreadId()), m_Loader(this) {
  // The records must hold their defaults before OnSystemDataChanged below reads the stored volumes
  // from them.
  m_State.Reset();
  m_Loader.Start(THREAD_PRIORITY_LOWEST);
  if (m_pSystemData != nullptr) {
    m_pSystemData->AddListener(this);
    OnSystemDataChanged(*m_pSystemData);
  }
}

CAdvSoundChannels::~CAdvSoundChannels() {
  if (m_pSystemData != nullptr) m_pSystemData->RemoveListener(this);
  m_Loader.RequestStop();  // sets the request event too
  // Taking the lock here waits out an open in progress, whose sound is then deleted with the other
  // requests. With the list empty, a last pass of the loader finds nothing to open before Stop
  // ends it.
  Reset();
  m_Loader.Stop();
}

// Index does no checking of its own, so this has to come before any use of it: kind 1, slot 30
// would give 60, which is the first voice channel.
bool CAdvSoundChannels::IsChannel(const char* caller, int32_t kind, int32_t slot) {
  if (kind >= 0 && kind < kKinds && slot >= 0 && slot < kSlots) return true;
  LogPrintf("CAdvSoundChannels::%s() チャンネルの番号が範囲外です。[kind:%d][slot:%d]", caller, kind, slot);
  return false;
}

int32_t CAdvSoundChannels::ConfigValue(size_t index) {
  return m_pSystemData != nullptr ? m_pSystemData->GetConfig(int64_t(index)) : 0;
}

// Needs the lock and a stored volume. Without system data each setting reads as 0, so the result
// is 0 too.
int32_t CAdvSoundChannels::EffectiveVolume(int32_t kind, int32_t slot) {
  const CSoundChannelRecord& r = m_State.m_Channels[Index(kind, slot)];
  const int64_t v = r.m_Volume;
  if (kind == kSoundKindBgm) return ClampVolume(ConfigValue(kBgmVolume) * v / 100);
  if (kind == kSoundKindSe) return ClampVolume(ConfigValue(kSeVolume) * v / 100);
  int32_t type = m_pSystemData != nullptr ? m_pSystemData->GetVoiceType(r.m_FileName) : 0;
  // Added in 64 bits, so a huge type cannot wrap round to an index that looks valid.
  const int64_t entry = int64_t(kVoiceTypeVolumes) + type;
  if (m_pSystemData != nullptr && !m_pSystemData->IsConfigIndex(entry)) {
    // The type comes from voice_type.ini unchecked.
    LogPrintf("CAdvSoundChannels::SetVolume() ボイスタイプが範囲外です。[%s][type:%d]", r.m_FileName.c_str(), type);
    type = 0;
  }
  // The inner division truncates first, and the order shows in the result: settings 90 and 80 with
  // a stored volume of 75 give 90 x 75 / 100 = 67, then 67 x 80 / 100 = 53, where a single
  // division at the end would give 54.
  return ClampVolume((ConfigValue(kVoiceVolume) * v / 100) * ConfigValue(kVoiceTypeVolumes + size_t(type)) / 100);
}

// ---- loading -----------------------------------------------------------------------

bool CAdvSoundChannels::Load(int32_t kind, int32_t slot, const std::string& file) {
  if (!IsChannel("Load", kind, slot)) return false;
  CCriticalLock lock(&m_Lock);
  ReleaseInner(kind, slot);
  const int32_t i = Index(kind, slot);
  m_State.m_Channels[i].m_FileName = file;
  const auto found = m_RequestIndex.find(RequestKey(kind, slot, file));
  if (found != m_RequestIndex.end()) {
    const auto it = found->second;
    m_RequestIndex.erase(found);
    // Erasing the list node invalidates its iterator, so the loader's position has to step past it
    // first.
    if (it == m_NextToOpen) ++m_NextToOpen;
    CSoundObject* prepared = it->sound;
    m_Requests.erase(it);
    // Ownership passes from the request to the channel. A null here means the loader had not
    // reached the request, and the file is opened below on the calling thread.
    if (prepared != nullptr) {
      m_pSounds[i] = prepared;
      // A prepared sound whose open failed is not a loaded one.
      return m_pSounds[i]->IsOpen();
    }
  }
  m_pSounds[i] = new CSoundObject;
  return m_pSounds[i]->Open(file.c_str());
}

// Expects the lock to be held. Volume and pan are left in the record, so they carry over to the
// next sound of this channel.
void CAdvSoundChannels::ReleaseInner(int32_t kind, int32_t slot) {
  const int32_t i = Index(kind, slot);
  CSoundChannelRecord& r = m_State.m_Channels[i];
  r.m_Looping = false;
  r.m_FileName.clear();
  if (m_pSounds[i] != nullptr) {
    m_pSounds[i]->Close();
    delete m_pSounds[i];
    m_pSounds[i] = nullptr;
  }
}

void CAdvSoundChannels::Release(int32_t kind, int32_t slot) {
  if (!IsChannel("Release", kind, slot)) return;
  CCriticalLock lock(&m_Lock);
  ReleaseInner(kind, slot);
}

void CAdvSoundChannels::ReleaseAll(int32_t kind) {
  // Slot 0 is always in range, so this tests the kind alone.
  if (!IsChannel("ReleaseAll", kind, 0)) return;
  CCriticalLock lock(&m_Lock);
  for (int32_t s = 0; s < kSlots; ++s) ReleaseInner(kind, s);
}

// ---- playing -----------------------------------------------------------------------

bool CAdvSoundChannels::Play(int32_t kind, int32_t slot, int32_t count, int32_t fadeMs, double start) {
  if (!IsChannel("Play", kind, slot)) return false;
  CCriticalLock lock(&m_Lock);
  const int32_t i = Index(kind, slot);
  m_State.m_Channels[i].m_Looping = count == 0;
  CSoundObject* sound = m_pSounds[i];
  if (sound == nullptr) return false;
  if (fadeMs != 0) return sound->FadeIn(count, uint32_t(fadeMs), start);
  return sound->Play(count, start);
}

bool CAdvSoundChannels::StopInner(int32_t kind, int32_t slot, int32_t fadeMs) {
  const int32_t i = Index(kind, slot);
  // Cleared even when the sound is only starting to fade out: a state captured during the fade
  // then restores the channel as loaded but silent.
  m_State.m_Channels[i].m_Looping = false;
  CSoundObject* sound = m_pSounds[i];
  if (sound == nullptr) return false;
  if (fadeMs != 0) return sound->FadeOut(uint32_t(fadeMs));
  return sound->Stop();
}

bool CAdvSoundChannels::Stop(int32_t kind, int32_t slot, int32_t fadeMs) {
  if (!IsChannel("Stop", kind, slot)) return false;
  CCriticalLock lock(&m_Lock);
  return StopInner(kind, slot, fadeMs);
}

bool CAdvSoundChannels::StopAll(int32_t kind, int32_t fadeMs) {
  if (!IsChannel("StopAll", kind, 0)) return false;
  CCriticalLock lock(&m_Lock);
  // Results of single slots are dropped, because an empty slot answers false and that is no
  // failure of the whole call.
  for (int32_t s = 0; s < kSlots; ++s) StopInner(kind, s, fadeMs);
  return true;
}

// ---- volume and pan ----------------------------------------------------------------

bool CAdvSoundChannels::SetVolumeInner(int32_t kind, int32_t slot, int32_t volume) {
  const int32_t i = Index(kind, slot);
  // The record keeps the script's own value, not the effective one, so a later change of settings
  // can be computed from it afresh. A volume of 130 is stored as 100; under a music setting of 80
  // the sound then gets 800.
  m_State.m_Channels[i].m_Volume = ClampVolume(volume);
  if (m_pSounds[i] == nullptr) return false;
  return m_pSounds[i]->SetVolume(EffectiveVolume(kind, slot) * kUnitScale);
}

bool CAdvSoundChannels::FadeVolumeInner(int32_t kind, int32_t slot, int32_t volume, uint32_t ms) {
  const int32_t i = Index(kind, slot);
  m_State.m_Channels[i].m_Volume = ClampVolume(volume);
  if (m_pSounds[i] == nullptr) return false;
  m_pSounds[i]->FadeVolume(EffectiveVolume(kind, slot) * kUnitScale, ms);
  return true;
}

bool CAdvSoundChannels::SetVolume(int32_t kind, int32_t slot, int32_t volume) {
  if (!IsChannel("SetVolume", kind, slot)) return false;
  CCriticalLock lock(&m_Lock);
  return SetVolumeInner(kind, slot, volume);
}

bool CAdvSoundChannels::FadeVolume(int32_t kind, int32_t slot, int32_t volume, int32_t ms) {
  if (!IsChannel("FadeVolume", kind, slot)) return false;
  CCriticalLock lock(&m_Lock);
  return FadeVolumeInner(kind, slot, volume, uint32_t(ms));
}

bool CAdvSoundChannels::SetPan(int32_t kind, int32_t slot, int32_t pan) {
  if (!IsChannel("SetPan", kind, slot)) return false;
  CCriticalLock lock(&m_Lock);
  const int32_t i = Index(kind, slot);
  // A pan of -150 is stored as -100 and sent as -1000.
  m_State.m_Channels[i].m_Pan = ClampPan(pan);
  if (m_pSounds[i] == nullptr) return false;
  return m_pSounds[i]->SetPan(m_State.m_Channels[i].m_Pan * kUnitScale);
}

bool CAdvSoundChannels::FadePan(int32_t kind, int32_t slot, int32_t pan, int32_t ms) {
  if (!IsChannel("FadePan", kind, slot)) return false;
  CCriticalLock lock(&m_Lock);
  const int32_t i = Index(kind, slot);
  m_State.m_Channels[i].m_Pan = ClampPan(pan);
  if (m_pSounds[i] == nullptr) return false;
  m_pSounds[i]->FadePan(m_State.m_Channels[i].m_Pan * kUnitScale, uint32_t(ms));
  return true;
}

void CAdvSoundChannels::FadeOutAll(uint32_t ms) {
  CCriticalLock lock(&m_Lock);
  for (CSoundObject* sound : m_pSounds) {
    // Goes straight to the sound object, since FadeVolumeInner would overwrite the stored volume
    // that FadeInAll needs to find its way back.
    if (sound != nullptr) sound->FadeVolume(0, ms);
  }
}

void CAdvSoundChannels::FadeInAll(uint32_t ms) {
  CCriticalLock lock(&m_Lock);
  for (int32_t k = 0; k < kKinds; ++k) {
    for (int32_t s = 0; s < kSlots; ++s) {
      if (m_pSounds[Index(k, s)] != nullptr) FadeVolumeInner(k, s, m_State.m_Channels[Index(k, s)].m_Volume, ms);
    }
  }
}

void CAdvSoundChannels::OnSystemDataChanged(CSystemData&) {
  CCriticalLock lock(&m_Lock);
  for (int32_t k = 0; k < kKinds; ++k) {
    // Storing the same volume again changes nothing in the record; the call is made for the
    // recomputed level it sends to the sound.
    for (int32_t s = 0; s < kSlots; ++s) SetVolumeInner(k, s, m_State.m_Channels[Index(k, s)].m_Volume);
  }
}

// ---- prefetch and state ------------------------------------------------------------

void CAdvSoundChannels::Prefetch(int32_t kind, int32_t slot, const std::string& file) {
  if (!IsChannel("Prefetch", kind, slot)) return;
  CCriticalLock lock(&m_Lock);
  std::string key = RequestKey(kind, slot, file);
  if (m_RequestIndex.count(key) != 0) return;
  m_Requests.push_back(SoundLoadRequest{nullptr, file, kind, slot});
  const auto added = std::prev(m_Requests.end());
  // Only when everything before it is opened does the new request become the next one. Otherwise
  // the position already points at an earlier unopened request and must stay there.
  if (m_NextToOpen == m_Requests.end()) m_NextToOpen = added;
  m_RequestIndex.emplace(std::move(key), added);
  m_RequestEvent.Set();
}

std::string CAdvSoundChannels::RequestKey(int32_t kind, int32_t slot, const std::string& file) {
  // The number ends at the first colon, so different channels never share a key whatever the file
  // name holds. Kind 2, slot 3 and "a.ogg" give "63:a.ogg".
  return std::to_string(Index(kind, slot)) + ':' + file;
}

void CAdvSoundChannels::ClearPrefetchInner() {
  for (SoundLoadRequest& r : m_Requests) delete r.sound;
  m_Requests.clear();
  m_RequestIndex.clear();
  // The old position may have pointed at a node just destroyed.
  m_NextToOpen = m_Requests.end();
}

void CAdvSoundChannels::ClearPrefetch() {
  CCriticalLock lock(&m_Lock);
  ClearPrefetchInner();
}

void CAdvSoundChannels::Reset() {
  CCriticalLock lock(&m_Lock);
  for (int32_t k = 0; k < kKinds; ++k) {
    for (int32_t s = 0; s < kSlots; ++s) ReleaseInner(k, s);
  }
  ClearPrefetchInner();
}

CSoundChannelSaveState CAdvSoundChannels::CaptureState() {
  CCriticalLock lock(&m_Lock);
  for (int32_t i = 0; i < kChannels; ++i) {
    // Positions are filled in only here; between captures the records hold the values of the last
    // one.
    m_State.m_Channels[i].m_Position = m_pSounds[i] != nullptr ? m_pSounds[i]->GetCurrentPos() : 0.0;
  }
  return m_State;
}

void CAdvSoundChannels::RestoreState(const CSoundChannelSaveState& saved) {
  CCriticalLock lock(&m_Lock);
  Reset();
  for (int32_t k = 0; k < kKinds; ++k) {
    for (int32_t s = 0; s < kSlots; ++s) {
      const CSoundChannelRecord& r = saved.m_Channels[Index(k, s)];
      if (r.m_FileName.empty()) continue;
      // Load sends neither volume nor pan to the sound object, so both are set after it and before
      // any fade-in.
      Load(k, s, r.m_FileName);
      SetVolume(k, s, r.m_Volume);
      SetPan(k, s, r.m_Pan);
      if (!r.m_Looping) continue;
      // Load cleared the flag when it released the channel, so it is set again by hand; FadeIn is
      // called directly on the sound and would not record it.
      m_State.m_Channels[Index(k, s)].m_Looping = true;
      m_pSounds[Index(k, s)]->FadeIn(0, kRestoreFadeMs, r.m_Position);
    }
  }
}

// The channel keeps ownership: the pointer dies with the next Load, Release or Reset that touches
// this channel.
CSoundObject* CAdvSoundChannels::GetSound(int32_t kind, int32_t slot) {
  if (!IsChannel("GetSound", kind, slot)) return nullptr;
  CCriticalLock lock(&m_Lock);
  return m_pSounds[Index(kind, slot)];
}

std::vector<bool> CAdvSoundChannels::GetPreparedFlags() {
  CCriticalLock lock(&m_Lock);
  std::vector<bool> flags;
  // True also for a sound whose open failed, since the object exists either way.
  for (const SoundLoadRequest& r : m_Requests) flags.push_back(r.sound != nullptr);
  return flags;
}

// ---- loader thread -----------------------------------------------------------------

void CAdvSoundChannels::LoaderProc() {
  // Sounds made here belong to the game thread's window and timer service.
  AttachWorkerThread(m_OwnerThreadId);
  while (m_Loader.IsRunning()) {
    {
      CCriticalLock lock(&m_Lock);
      // One open per pass; a request left unopened keeps the event set.
      if (m_NextToOpen != m_Requests.end()) {
        // The position moves on before the open, so a file that fails is not tried again; its
        // closed sound stays in the list for Load to find. The reference stays valid because list
        // nodes do not move and the lock bars removal.
        SoundLoadRequest& r = *m_NextToOpen++;
        r.sound = new CSoundObject;
        r.sound->Open(r.file.c_str());
      }
      // Reset under the same lock in which Prefetch adds and sets, so a new request cannot slip in
      // between the test and the reset and go unnoticed. With three requests queued, the third
      // pass opens the last one and resets the event.
      if (m_Loader.IsRunning() && m_NextToOpen == m_Requests.end()) m_RequestEvent.Reset();
    }
    m_RequestEvent.Wait(INFINITE);
    // The pause falls outside the lock, which gives waiting callers a chance to take it between
    // two opens.
    m_Loader.WaitStop(kLoaderPauseMs);
  }
}
