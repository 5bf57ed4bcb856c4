#include "scripting/sandbox_sound.h"

#include <cstdint>

CSandboxSound::CSandboxSound(std::unique_ptr<CSoundObject> sound) : m_pSound(std::move(sound)) {}

CSandboxSound::~CSandboxSound() {
  if (m_pSound) m_pSound->Close();
}

void CSandboxSound::SetType(int type) {
  m_Type = (type >= 0 && type <= 2) ? type : kNoType;
}

int CSandboxSound::GetScaledVolume() const {
  // Scripts pass any integer (x 10): the product is taken in 64 bits and the
  // result wraps to 32 as the sound layer's int argument would.
  return int32_t(int64_t(m_Volume) * m_MasterVolume / 1000);
}

void CSandboxSound::SetMasterVolume(int master) {
  m_MasterVolume = master;
  m_pSound->SetVolume(GetScaledVolume());
}

bool CSandboxSound::SetVolume(int volume) {
  m_Volume = volume;
  return m_pSound->SetVolume(GetScaledVolume());
}

void CSandboxSound::FadeVolume(int volume, uint32_t ms) {
  m_Volume = volume;
  m_pSound->FadeVolume(GetScaledVolume(), ms);
}
