/*
 * Chains scripts by handing each name to Play, which opens the scene that runs it. Start launches
 * the first one, and Update waits for the player to report the end before it launches the next or
 * quits.
 */
#include "scenes/system/script_tool_scene.h"

#include "adv/script_player.h"
#include "app/app_base.h"
#include "app/script_tool_link.h"
#include "foundation/logger.h"
#include "scripting/game_system.h"

void CScriptToolScene::Play(const std::string& name) {
  m_pGameSystem->CallFastTalkScene(name, false, 0, 0);
  GetScriptToolLink()->WriteMessage(name.c_str());
}

void CScriptToolScene::Quit() {
  if (IApp* app = m_pGameSystem->GetApp()) app->Quit();
}

void CScriptToolScene::Start() {
  CScriptToolLink* link = GetScriptToolLink();
  if (!link->IsToolMode()) return;
  if (link->HasToolArguments()) {
    m_ListMode = true;
    Play(link->GetToolArgument(0));
    // Argument 0 is already running. With three arguments, Update plays 1 and 2 and quits when the
    // index reaches 3.
    m_NextIndex = 1;
    return;
  }
  m_ListMode = false;
  // Copied first, since Play writes to the link's message itself.
  const std::string name = link->ReadMessage();
  Play(name);
  LogPrintf("%s", name.c_str());
}

void CScriptToolScene::Update() {
  CScriptPlayer* player = m_pGameSystem->GetScriptPlayer();
  if (!player || !player->IsScriptEnded()) return;
  if (!m_ListMode) {
    Quit();
    return;
  }
  CScriptToolLink* link = GetScriptToolLink();
  if (m_NextIndex < link->GetToolArgumentCount()) {
    Play(link->GetToolArgument(m_NextIndex));
    ++m_NextIndex;
  } else {
    Quit();
  }
}

void CScriptToolScene::Draw() {
  if (CScriptPlayer* player = m_pGameSystem->GetScriptPlayer()) player->Draw();
}
