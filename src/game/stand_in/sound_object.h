// The game's sound channel as the main object and its scenes use it. Until the
// sound layer exists this object plays nothing: it keeps the file name, the
// volume and whether it would be playing or fading, so callers and tests see
// the requests it was given. Window thread only.
#pragma once

#include <cstdint>
#include <string>

class CSoundObject {
 public:
  CSoundObject() = default;
  virtual ~CSoundObject() { Close(); }
  CSoundObject(const CSoundObject&) = delete;
  CSoundObject& operator=(const CSoundObject&) = delete;

  // Closes any file, then names the new one. A missing file leaves the object
  // silent; nothing is read here.
  bool Open(const std::string& path);
  void Close();
  // Stop, then play once (loop 0) or looped from start seconds.
  bool PlayRaw(int loop, double startSeconds);
  void Stop();
  // 0..1000; ends a running fade first.
  void SetVolume(int volume);
  // Fades to 0 over ms and stops at the end (here: at once).
  void FadeOut(uint32_t ms);

  const std::string& GetPath() const { return m_Path; }
  int GetVolume() const { return m_Volume; }
  bool IsPlaying() const { return m_Playing; }
  int GetPlayCount() const { return m_PlayCount; }
  // The length of the last fade-out asked for (0: none since the last play).
  uint32_t GetLastFadeOut() const { return m_LastFadeOut; }

 private:
  std::string m_Path;
  int m_Volume = 1000;
  bool m_Playing = false;
  int m_PlayCount = 0;
  uint32_t m_LastFadeOut = 0;
};
