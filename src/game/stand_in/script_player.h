// The ADV script player as the main object and the fade-and-jump scenes use
// it: construction, reset and its sound stops. Until the player is built this
// object keeps only a journal of the requests (one line each, e.g.
// "StopAllSounds 0 1000"), so callers can be checked. Window thread only.
#pragma once

#include <string>
#include <vector>

class CSystemData;
class CImageCache;
class CInputActionMap;
class CMouse;

class CScriptPlayer {
 public:
  CScriptPlayer(CSystemData& systemData, CImageCache& imageCache, CInputActionMap& actionMap, CMouse& mouse,
                int replay);
  virtual ~CScriptPlayer() = default;
  CScriptPlayer(const CScriptPlayer&) = delete;
  CScriptPlayer& operator=(const CScriptPlayer&) = delete;

  void Reset();
  // kind 0 music, 1 sound effects, 2 voices; ms 0 stops at once.
  void StopAllSounds(int kind, int ms);
  void StopVoiceList();
  void StopMessageVoices();

  int GetReplayFlag() const { return m_Replay; }
  const std::vector<std::string>& GetJournal() const { return m_Journal; }

 private:
  int m_Replay;
  std::vector<std::string> m_Journal;
};
