// What the game system asks of its two script players: making them, the
// phase window's plate, the fade before a reset and the scripts of the Talk
// scenes.
#include "adv/script_player.h"
#include "app/mouse.h"
#include "scripting/game_system.h"

namespace {

constexpr int kPhaseIndex = 6;
constexpr int kResetFadeMs = 1000;

}  // namespace

void CGameSystem::MakeScriptPlayers() {
  for (int replay = 0; replay < 2; ++replay)
    m_pScriptPlayer[replay] =
        std::make_unique<CScriptPlayer>(m_SystemData, m_ImageCache, *m_pActionMap, *m_pMouse, replay != 0);
  ApplyPhaseWindow();
}

void CGameSystem::ApplyPhaseWindow() {
  // Saves and scripts choose the index: one outside the table names "".
  const std::string& name = GetPhaseWindowFile(m_PlayRecord.LocalSystemData[kPhaseIndex]);
  for (std::unique_ptr<CScriptPlayer>& player : m_pScriptPlayer) {
    // The player's names for the button plate are its message window's
    // decoration.
    if (player && player->GetDecorationFile() != name) player->SetDecoration(name, m_PhaseWindowX, m_PhaseWindowY);
  }
}

void CGameSystem::ResetScriptPlayers() {
  for (std::unique_ptr<CScriptPlayer>& player : m_pScriptPlayer) {
    if (!player) continue;
    player->FadeOutAllSounds(kResetFadeMs);
    player->StopMessageVoices();
    player->StopVoiceList();
  }
}

void CGameSystem::PlayTalkScript(const std::string& script, bool replay) {
  if (CScriptPlayer* player = m_pScriptPlayer[replay ? 1 : 0].get()) player->PlayScript(script);
}
