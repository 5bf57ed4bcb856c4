/*
 * Nothing sounds here: Open, Close and PlayRaw all stop first, and a play succeeds only while a
 * path is set.
 */
#include "game/stand_in/sound_object.h"

bool CSoundObject::Open(const std::string& path) {
  Close();
  m_Path = path;
  return true;
}

void CSoundObject::Close() {
  Stop();
  m_Path.clear();
}

bool CSoundObject::PlayRaw(int /*loop*/, double /*startSeconds*/) {
  Stop();
  if (m_Path.empty()) return false;
  m_Playing = true;
  m_LastFadeOut = 0;
  ++m_PlayCount;
  return true;
}

void CSoundObject::Stop() { m_Playing = false; }

void CSoundObject::SetVolume(int volume) {
  m_Volume = volume < 0 ? 0 : volume > 1000 ? 1000 : volume;
}

// The volume stays 0 afterwards, because PlayRaw does not raise it.
void CSoundObject::FadeOut(uint32_t ms) {
  m_LastFadeOut = ms;
  m_Volume = 0;
  Stop();
}
