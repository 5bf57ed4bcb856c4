/*
 * Starts the sound fade, counts updates over a black screen, then wipes the play state and queues
 * a single jump to one of two scripts named in the settings file.
 */
#include "scripting/clear_jump_scene.h"

#include "adv/script_player.h"
#include "app/scene_controller.h"
#include "d3d/renderer_facade.h"

namespace {

constexpr int kFadeTransition = 1;
constexpr int kFadeFrames = 20;

}  // namespace

void CClearJumpScene::Start() { m_pGameSystem->ResetScriptPlayers(); }

void CClearJumpScene::Update() {
  // Tests for equality, not a minimum: updates 71 and later return here, so the jump is queued
  // only once.
  if (++m_Updates != kJumpUpdate) return;
  CGameSystem* system = m_pGameSystem;
  if (CScriptPlayer* player = system->GetScriptPlayer()) player->Reset();
  if (CScriptPlayer* player = system->GetReplayScriptPlayer()) player->Reset();
  // The history mirrors the scene stack, so it and the return stack are emptied together, before
  // the jump records its own entry.
  system->GetGameStateRecord().ClearHistory();
  if (CSceneController* controller = system->GetSceneController()) controller->ClearReturnStack();
  system->GetGameStateRecord().Reset();
  if (m_Title)
    system->JumpScriptScene(system->GetTitleScriptFile(), system->GetTitleFunction(), kFadeTransition, kFadeFrames);
  else
    system->JumpScriptScene(system->GetEntryPointScriptFile(), system->GetEntryPointFunction(), kFadeTransition,
                            kFadeFrames);
}

void CClearJumpScene::Draw() {
  if (CRendererFacade* renderer = m_pGameSystem->GetRenderer()) renderer->Clear(0xff000000u);
}
