/*
 * Brings up a DirectSound device for a window in falling steps: priority level with a primary
 * buffer, else normal level without one, else no device. The manager makes and deletes devices
 * under its lock, and the guard object and the installed hooks both go through it. During start-up
 * a device writes its hardware verdict into the process-wide settings, from which the flags of
 * secondary buffers are built. Teardown runs in reverse: sound files, primary buffer, device, then
 * the COM use.
 */
#include "sound/direct_sound.h"

#include <algorithm>

#include "app/app_base.h"
#include "foundation/com_init.h"
#include "foundation/logger.h"
#include "foundation/singleton.h"
#include "foundation/thread_registry.h"
#include "platform/win32/com.h"
#include "sound/sound_file.h"

namespace {
// Hardware mixing is taken only with more mixing buffers than this.
constexpr DWORD kMinHardwareBuffers = 16;

// The last two rates follow from the first three: a frame is 2 channels * 16 bits / 8 = 4 bytes,
// and 44100 frames * 4 = 176400 bytes a second. Change them together.
WAVEFORMATEX DefaultPrimaryFormat() {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 2;
  f.nSamplesPerSec = 44100;
  f.wBitsPerSample = 16;
  f.nBlockAlign = 4;
  f.nAvgBytesPerSec = 176400;
  f.cbSize = 18;
  return f;
}
}  // namespace

// ---- CDirectSound ------------------------------------------------------------------

CDirectSound::CDirectSound(HWND window)
    : m_hWnd(window), m_pDirectSound(nullptr), m_Caps{}, m_pPrimary(nullptr), m_ComUsed(false) {}

CDirectSound::~CDirectSound() { _Release(); }

// Each failing exit gives back what was taken so far and leaves the pointers null and m_ComUsed
// false, so the destructor's _Release then finds nothing to undo.
bool CDirectSound::_Initialize(const WAVEFORMATEX* primaryFormat) {
  if (!CoInitializeThread()) return false;
  m_ComUsed = true;
  if (FAILED(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                              reinterpret_cast<void**>(&m_pDirectSound)))) {
    m_pDirectSound = nullptr;
    LogPrintf("CDirectSound::_Initialize() CoCreateInstanceに失敗しました");
    CoUninitializeThread();
    m_ComUsed = false;
    return false;
  }
  // An object made by CoCreateInstance must be initialised before its other methods work; null
  // selects the default sound device.
  if (m_pDirectSound->Initialize(nullptr) != DS_OK) {
    LogPrintf("CDirectSound::_Initialize() Initializeに失敗しました");
    m_pDirectSound->Release();
    m_pDirectSound = nullptr;
    CoUninitializeThread();
    m_ComUsed = false;
    return false;
  }
  m_Caps = {};
  // GetCaps requires the structure's size to be filled in beforehand. If the call fails, the
  // zeroed caps make the test below choose software mixing.
  m_Caps.dwSize = sizeof(DSCAPS);
  if (FAILED(m_pDirectSound->GetCaps(&m_Caps))) m_Caps = {};
  // All three conditions must hold: with 16 mixing buffers the answer is still software, with 17
  // it is hardware, provided both format flags are set.
  bool hardware = (m_Caps.dwFlags & DSCAPS_SECONDARY16BIT) && (m_Caps.dwFlags & DSCAPS_SECONDARYSTEREO) &&
                  m_Caps.dwMaxHwMixingAllBuffers > kMinHardwareBuffers;
  // The setting is shared by the whole process, so the device initialised last decides for buffers
  // of every window.
  CSoundBufferSettings::GetInstance()->SetHardware(hardware);
  // DirectSound lets an application set the primary buffer's format only at priority level or
  // above, so the level comes before the buffer.
  if (m_pDirectSound->SetCooperativeLevel(m_hWnd, DSSCL_PRIORITY) == DS_OK) {
    if (_CreatePrimaryBuffer(primaryFormat)) return true;
    LogPrintf("CDirectSound::_Initialize() PrimaryBuffer作成に失敗しました");
  } else {
    LogPrintf("CDirectSound::_Initialize() SetCooperativeLevel(DSSCL_PRIORITY)に失敗しました");
  }
  // Reached when the priority level was refused and also when it was granted but the primary
  // buffer failed; in the second case this lowers the level again.
  if (m_pDirectSound->SetCooperativeLevel(m_hWnd, DSSCL_NORMAL) == DS_OK) return true;
  LogPrintf("CDirectSound::_Initialize() SetCooperativeLevel(DSSCL_NORMAL)に失敗しました");
  _Release();
  return false;
}

// Replaces an existing primary buffer, so the old one is gone even if the new one fails. A buffer
// that is created but does not play is only logged and still counts as success.
bool CDirectSound::_CreatePrimaryBuffer(const WAVEFORMATEX* format) {
  if (m_pPrimary) {
    m_pPrimary->Stop();
    delete m_pPrimary;
    m_pPrimary = nullptr;
  }
  WAVEFORMATEX fallback = DefaultPrimaryFormat();
  m_pPrimary = new CPrimarySoundBuffer(this);
  if (!m_pPrimary->CreatePrimary(format ? format : &fallback)) {
    m_pPrimary->Stop();
    delete m_pPrimary;
    m_pPrimary = nullptr;
    return false;
  }
  if (m_pPrimary->Play(true) != 1) LogPrintf("CDirectSound::_CreatePrimaryBuffer() プライマリバッファ再生失敗");
  return true;
}

// The primary buffer goes before the device it was made from, and the COM use ends last because
// releasing the interface still needs it. Each member is reset, so a second call does nothing.
void CDirectSound::_Release() {
  if (m_pPrimary) {
    m_pPrimary->Stop();
    delete m_pPrimary;
    m_pPrimary = nullptr;
  }
  if (m_pDirectSound) {
    m_pDirectSound->SetCooperativeLevel(m_hWnd, DSSCL_NORMAL);
    m_pDirectSound->Release();
    m_pDirectSound = nullptr;
  }
  if (m_ComUsed) {
    CoUninitializeThread();
    m_ComUsed = false;
  }
}

// ---- CDirectSoundManager -----------------------------------------------------------

CDirectSoundManager* CDirectSoundManager::GetInstance() { return CSingleton<CDirectSoundManager>::GetInstance(); }

CDirectSoundManager::~CDirectSoundManager() {
  CCriticalLock lock(&m_Section);
  if (!m_Devices.empty())
    LogPrintf("CDirectSoundManager::~CDirectSoundManager() DirectSoundが解放されずにいるものがあります");
  for (CDirectSound* d : m_Devices) delete d;
  m_Devices.clear();
}

// The lock stays held while the device is created, so two threads cannot both pass the duplicate
// check for one window. A device enters the list only once it is fully initialised.
bool CDirectSoundManager::Initialize(HWND window, const WAVEFORMATEX* primaryFormat) {
  CCriticalLock lock(&m_Section);
  for (CDirectSound* d : m_Devices) {
    if (d->GetHWnd() == window) {
      LogPrintf("CDirectSoundManager::Initialize() hWndにDirectSoundが複数作成されようとしました");
      return false;
    }
  }
  CDirectSound* device = new CDirectSound(window);
  if (!device->_Initialize(primaryFormat)) {
    LogPrintf("CDirectSound::CDirectSound() DirectSound作成に失敗しました");
    delete device;
    return false;
  }
  m_Devices.push_back(device);
  return true;
}

// The manager keeps ownership; the pointer is good only until Finalize for that window, since the
// lock covers just the search.
CDirectSound* CDirectSoundManager::Find(HWND window) {
  CCriticalLock lock(&m_Section);
  for (CDirectSound* d : m_Devices)
    if (d->GetHWnd() == window) return d;
  return nullptr;
}

void CDirectSoundManager::Finalize(HWND window) {
  CCriticalLock lock(&m_Section);
  auto it = std::find_if(m_Devices.begin(), m_Devices.end(), [&](CDirectSound* d) { return d->GetHWnd() == window; });
  if (it == m_Devices.end()) return;
  CDirectSound* device = *it;
  // Must come before the delete, while the device the files were opened on still exists.
  CSoundFileRegistry::GetInstance()->CloseAll(device);
  delete device;
  m_Devices.erase(it);
}

// ---- CSoundDeviceGuard -------------------------------------------------------------

CSoundDeviceGuard::CSoundDeviceGuard() : m_hWnd(GetCurrentThreadHWnd()) {
  CDirectSoundManager::GetInstance()->Initialize(m_hWnd, nullptr);
}

// Uses the window stored at construction, so the same device is looked up whatever the thread's
// window is by now.
CSoundDeviceGuard::~CSoundDeviceGuard() { CDirectSoundManager::GetInstance()->Finalize(m_hWnd); }

void InstallSoundDeviceGuardHooks() {
  // Static because its address is handed over: the table stays valid after this function returns.
  static const SoundDeviceGuardHooks kHooks = {
      [](HWND hwnd) { CDirectSoundManager::GetInstance()->Initialize(hwnd, nullptr); },
      [](HWND hwnd) { CDirectSoundManager::GetInstance()->Finalize(hwnd); },
  };
  SetSoundDeviceGuardHooks(&kHooks);
}

// ---- CSoundBufferSettings ----------------------------------------------------------

CSoundBufferSettings* CSoundBufferSettings::GetInstance() { return CSingleton<CSoundBufferSettings>::GetInstance(); }

bool CSoundBufferSettings::IsPanControl() {
  CCriticalLock lock(&m_Section);
  return m_PanControl;
}
bool CSoundBufferSettings::IsFrequencyControl() {
  CCriticalLock lock(&m_Section);
  return m_FrequencyControl;
}
bool CSoundBufferSettings::IsGlobalFocus() {
  CCriticalLock lock(&m_Section);
  return m_GlobalFocus;
}
bool CSoundBufferSettings::IsHardware() {
  CCriticalLock lock(&m_Section);
  return m_Hardware;
}
void CSoundBufferSettings::SetPanControl(bool on) {
  CCriticalLock lock(&m_Section);
  m_PanControl = on;
}
void CSoundBufferSettings::SetFrequencyControl(bool on) {
  CCriticalLock lock(&m_Section);
  m_FrequencyControl = on;
}
void CSoundBufferSettings::SetGlobalFocus(bool on) {
  CCriticalLock lock(&m_Section);
  m_GlobalFocus = on;
}
void CSoundBufferSettings::SetHardware(bool on) {
  CCriticalLock lock(&m_Section);
  m_Hardware = on;
}

// One lock covers all the reads, so the flags come from a single state of the settings. With the
// default members and wantNotify false the result is the two base flags plus CTRLPAN, LOCSOFTWARE
// and GLOBALFOCUS.
DWORD CSoundBufferSettings::GetSecondaryFlags(bool wantNotify) {
  CCriticalLock lock(&m_Section);
  DWORD flags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME;
  if (m_PanControl) flags |= DSBCAPS_CTRLPAN;
  if (m_FrequencyControl) flags |= DSBCAPS_CTRLFREQUENCY;
  // Works the other way round from its neighbours: the flag is added when the setting is off,
  // forcing software mixing. With hardware on, no location is demanded and DirectSound chooses.
  if (!m_Hardware) flags |= DSBCAPS_LOCSOFTWARE;
  if (m_GlobalFocus) flags |= DSBCAPS_GLOBALFOCUS;
  if (wantNotify) flags |= DSBCAPS_CTRLPOSITIONNOTIFY;
  return flags;
}
