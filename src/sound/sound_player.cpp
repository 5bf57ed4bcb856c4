#include "sound/sound_player.h"

#include "foundation/thread_registry.h"
#include "sound/direct_sound.h"
#include "sound/sound_file.h"

// ---- CSoundFacade ------------------------------------------------------------------

CSoundFacade::CSoundFacade(HWND window) : m_hWnd(window), m_pImpl(nullptr) {}

CSoundFacade::~CSoundFacade() { Close(); }

bool CSoundFacade::Open(const char* path) {
  Close();
  CDirectSound* device = CDirectSoundManager::GetInstance()->Find(m_hWnd);
  if (!device) return false;
  m_pImpl = new CSoundFile(device);
  if (!m_pImpl->Open(path)) {
    Close();
    return false;
  }
  return true;
}

void CSoundFacade::Close() {
  if (!m_pImpl) return;
  m_pImpl->Close();
  delete m_pImpl;
  m_pImpl = nullptr;
}

bool CSoundFacade::Play(bool loop, double start) { return m_pImpl && m_pImpl->Play(loop, start); }
bool CSoundFacade::Stop() { return m_pImpl && m_pImpl->Stop(); }
bool CSoundFacade::Pause() { return m_pImpl && m_pImpl->Pause(); }
bool CSoundFacade::Replay() { return m_pImpl && m_pImpl->Replay(); }
bool CSoundFacade::SetCurrentPos(double seconds) { return m_pImpl && m_pImpl->SetCurrentPos(seconds); }
double CSoundFacade::GetCurrentPos() { return m_pImpl ? m_pImpl->GetCurrentPos() : 0.0; }
bool CSoundFacade::SetVolumeRaw(LONG volume) { return m_pImpl && m_pImpl->SetVolumeRaw(volume); }
LONG CSoundFacade::GetVolumeRaw() { return m_pImpl ? m_pImpl->GetVolumeRaw() : 0; }
bool CSoundFacade::SetPanRaw(LONG pan) { return m_pImpl && m_pImpl->SetPanRaw(pan); }
LONG CSoundFacade::GetPanRaw() { return m_pImpl ? m_pImpl->GetPanRaw() : 0; }
bool CSoundFacade::SetFrequency(DWORD hz) { return m_pImpl && m_pImpl->SetFrequency(hz); }
DWORD CSoundFacade::GetFrequency() { return m_pImpl ? m_pImpl->GetFrequency() : 0; }
bool CSoundFacade::IsPlay() { return m_pImpl && m_pImpl->IsPlay(); }
bool CSoundFacade::IsPause() { return m_pImpl && m_pImpl->IsPause(); }
bool CSoundFacade::IsLoop() { return m_pImpl && m_pImpl->IsLoop(); }
double CSoundFacade::GetLength() { return m_pImpl ? m_pImpl->GetLength() : 0.0; }
std::string CSoundFacade::GetName() { return m_pImpl ? m_pImpl->GetName() : std::string(); }
bool CSoundFacade::Restore() { return m_pImpl && m_pImpl->Restore(); }

// ---- CSoundPlayerBase --------------------------------------------------------------

CSoundPlayerBase::CSoundPlayerBase() : m_hWnd(GetCurrentThreadHWnd()), m_pImpl(nullptr) {}

CSoundPlayerBase::~CSoundPlayerBase() { CSoundPlayerBase::Close(); }

bool CSoundPlayerBase::Open(const char* path) {
  CSoundPlayerBase::Close();
  m_pImpl = new CSoundFacade(m_hWnd);
  if (!m_pImpl->Open(path)) {
    CSoundPlayerBase::Close();
    return false;
  }
  return true;
}

void CSoundPlayerBase::Close() {
  if (!m_pImpl) return;
  m_pImpl->Close();
  delete m_pImpl;
  m_pImpl = nullptr;
}

bool CSoundPlayerBase::Play(bool loop, double start) { return m_pImpl && m_pImpl->Play(loop, start); }
bool CSoundPlayerBase::Stop() { return m_pImpl && m_pImpl->Stop(); }
bool CSoundPlayerBase::Pause() { return m_pImpl && m_pImpl->Pause(); }
bool CSoundPlayerBase::Replay() { return m_pImpl && m_pImpl->Replay(); }
bool CSoundPlayerBase::SetCurrentPos(double seconds) { return m_pImpl && m_pImpl->SetCurrentPos(seconds); }
double CSoundPlayerBase::GetCurrentPos() { return m_pImpl ? m_pImpl->GetCurrentPos() : 0.0; }
bool CSoundPlayerBase::SetVolumeRaw(LONG volume) { return m_pImpl && m_pImpl->SetVolumeRaw(volume); }
LONG CSoundPlayerBase::GetVolumeRaw() { return m_pImpl ? m_pImpl->GetVolumeRaw() : 0; }
bool CSoundPlayerBase::SetPanRaw(LONG pan) { return m_pImpl && m_pImpl->SetPanRaw(pan); }
LONG CSoundPlayerBase::GetPanRaw() { return m_pImpl ? m_pImpl->GetPanRaw() : 0; }
bool CSoundPlayerBase::SetFrequency(DWORD hz) { return m_pImpl && m_pImpl->SetFrequency(hz); }
DWORD CSoundPlayerBase::GetFrequency() { return m_pImpl ? m_pImpl->GetFrequency() : 0; }
bool CSoundPlayerBase::IsPlay() { return m_pImpl && m_pImpl->IsPlay(); }
bool CSoundPlayerBase::IsPause() { return m_pImpl && m_pImpl->IsPause(); }
bool CSoundPlayerBase::IsLoop() { return m_pImpl && m_pImpl->IsLoop(); }
double CSoundPlayerBase::GetLength() { return m_pImpl ? m_pImpl->GetLength() : 0.0; }
std::string CSoundPlayerBase::GetName() { return m_pImpl ? m_pImpl->GetName() : std::string(); }
void CSoundPlayerBase::SetWindow(HWND window) { m_hWnd = window; }
