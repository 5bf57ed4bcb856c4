/*
 * Turns scene ids into scene objects and runs the short fade-and-jump scenes. Create asks an
 * installed maker first, then the menu scenes, then tests its own id ranges, and the first source
 * that answers wins. A jump scene begins its fades in Start, idles in Update until the transition
 * is over, and then gives the controller a fixed target id.
 */
#include "scenes/game_scene_factory.h"

#include "app/scene_controller.h"
#include "game/game_main.h"
#include "game/game_test_hooks.h"
#include "adv/script_player.h"
#include "scenes/game/menu_scene_factory.h"
#include "scenes/game/story_flow_scene.h"
#include "scenes/system/system_scenes.h"
#include "scripting/game_system_scene.h"

namespace {

const int kTitleScene = 9;
const int kFadeMs = 1000;
const int kFadeInTransition = 1;

}  // namespace

void InstallGameScenes() {
  SetGameSceneFactoryMaker([](CGameMain* owner) -> ISceneFactory* { return new CGameSceneFactory(owner); });
}

CStageObject* CGameSceneFactory::Create(int id) {
  // A maker that answers null for an id falls through to the regular scenes, so it can replace
  // single scenes and leave the rest alone.
  if (GameSceneMaker maker = GetGameSceneMaker()) {
    if (CStageObject* scene = maker(m_pOwner, id)) return scene;
  }
  if (CStageObject* scene = CreateMenuScene(m_pOwner, id)) return scene;
  if (id >= 16 && id <= 19) {
    // 16 new game, 17 new game of part two, 18 resume the current record,
    // 19 resume the snapshot.
    CStoryFlowScene* scene = new CStoryFlowScene(id == 18, id == 19, id == 17);
    scene->SetOwner(m_pOwner);
    return scene;
  }
  if (CGameSystemHostScene::IsHostSceneId(id)) {
    // The game system's factory makes the menu scenes through this maker.
    InstallSystemScenes();
    GameSystemDevices devices;
    devices.app = m_pOwner ? m_pOwner->GetApp() : nullptr;
    devices.renderer = m_pOwner ? &m_pOwner->m_Renderer : nullptr;
    devices.keyboard = m_pOwner ? &m_pOwner->m_Keyboard : nullptr;
    devices.mouse = m_pOwner ? &m_pOwner->m_Mouse : nullptr;
    devices.actionMap = m_pOwner ? &m_pOwner->m_ActionMap : nullptr;
    devices.systemData = m_pOwner ? &m_pOwner->m_SystemData : nullptr;
    return CGameSystemHostScene::Create(id, devices);
  }
  if (id >= CFadeJumpScene::kFirstId && id <= CFadeJumpScene::kLastId) {
    CFadeJumpScene* scene = new CFadeJumpScene(id);
    // The constructor leaves the owner null and Start uses it without a test, so it has to be set
    // before the scene is handed out.
    scene->SetOwner(m_pOwner);
    return scene;
  }
  return nullptr;
}

// Ids 21, 24 and 25 fade the script players' sounds along with the music; 20, 22 and 23 fade the
// music alone.
void CFadeJumpScene::Start() {
  switch (m_Id) {
    case 21:
    case 24:
    case 25:
      FadeAllSounds();
      break;
    default:
      break;
  }
  m_pOwner->m_Bgm.FadeOut(kFadeMs);
}

void CFadeJumpScene::FadeAllSounds() {
  if (m_pOwner->m_pSceneController) m_pOwner->m_pSceneController->ClearReturnStack();
  for (CScriptPlayer* player : m_pOwner->m_pScriptPlayer) {
    if (!player) continue;
    for (int kind = 0; kind < 3; ++kind) player->StopAllSounds(kind, kFadeMs);
    player->StopVoiceList();
    player->StopMessageVoices();
  }
}

void CFadeJumpScene::ResetPlayers() {
  for (CScriptPlayer* player : m_pOwner->m_pScriptPlayer)
    if (player) player->Reset();
}

void CFadeJumpScene::Update() {
  if (m_pOwner->IsInTransition()) return;
  CSceneController* controller = m_pOwner->m_pSceneController;
  // Quitting needs no controller, so this id is handled before the null test below.
  if (m_Id == 20) {
    m_pOwner->Quit();
    return;
  }
  if (!controller) return;
  int target = 0;
  int frames = 30;
  switch (m_Id) {
    case 21:
      // Start asked the players for a fade; the reset waits until the transition is over.
      ResetPlayers();
      target = kTitleScene;
      frames = 60;
      break;
    case 22:
      target = 16;
      break;
    case 23:
      target = 17;
      break;
    case 24:
      ResetPlayers();
      target = 18;
      break;
    case 25:
      ResetPlayers();
      target = 19;
      break;
    default:
      return;
  }
  controller->Jump(target);
  controller->StartTransition(kFadeInTransition, frames);
}

void CFadeJumpScene::Draw() { m_pOwner->m_Renderer.Clear(0xff000000u); }
