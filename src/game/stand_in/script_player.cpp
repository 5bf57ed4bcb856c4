/*
 * Each call appends one plain text line to the journal in call order, with numbers in decimal; of
 * the constructor's arguments only the replay number is kept.
 */
#include "game/stand_in/script_player.h"

CScriptPlayer::CScriptPlayer(CSystemData&, CImageCache&, CInputActionMap&, CMouse&, int replay)
    : m_Replay(replay) {}

void CScriptPlayer::Reset() { m_Journal.push_back("Reset"); }

void CScriptPlayer::StopAllSounds(int kind, int ms) {
  m_Journal.push_back("StopAllSounds " + std::to_string(kind) + " " + std::to_string(ms));
}

void CScriptPlayer::StopVoiceList() { m_Journal.push_back("StopVoiceList"); }

void CScriptPlayer::StopMessageVoices() { m_Journal.push_back("StopMessageVoices"); }
