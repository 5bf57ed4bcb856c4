/*
 * Feeds one frame of mouse input to the confirmation dialog, the script player and the gauge
 * panel, then turns button and right-click events into scene changes, voice stops and mode
 * switches. StartReading has to run first, because the later steps use the dialog it creates
 * without a null check. UpdateReading returns whether the player took the input, and
 * RightClickMenu needs that result from the same frame. The game object and the panel are reached
 * through the owning flow scene, so nothing here works without an owner.
 */
#include "scenes/game/flow_sub_scene.h"

#include <cstdio>

#include "adv/message_window.h"
#include "adv/script_player.h"
#include "game/game_main.h"
#include "scenes/game/confirm_dialog.h"
#include "scenes/game/flow_menu_layer.h"
#include "scenes/game/story_flow_scene.h"

namespace {

const int kFadeTransition = 1;
const int kCallFrames = 30;
const int kOffScreen = -9999;

// ConfigData slots.
const int kConfigAuto = 3;
const int kConfigRightClick = 11;

const int kDecorationX = 392;
const int kDecorationY = 456;

}  // namespace

CGameMain* CFlowSubScene::Game() { return m_pOwner->GetOwner(); }
CFlowMenuLayer* CFlowSubScene::Panel() { return m_pOwner->GetMenuLayer(); }

// Both outputs are set to 0 first, so they hold defined values even if GetPosition writes nothing.
int CFlowSubScene::Cursor(int* x, int* y) {
  *x = 0;
  *y = 0;
  return Game()->m_Mouse.GetPosition(x, y);
}

bool CFlowSubScene::Clicked() { return Game()->m_ActionMap.IsPushed(0); }
bool CFlowSubScene::RightClicked() { return Game()->m_ActionMap.IsPushed(1); }
bool CFlowSubScene::InTransition() { return m_pOwner->IsInTransition(); }
void CFlowSubScene::ClearScreen() { Game()->m_Renderer.Clear(0xff000000u); }

void CFlowSubScene::LockInput(int frames) {
  Game()->m_Keyboard.LockForFrames(uint32_t(frames));
  Game()->m_Mouse.LockForFrames(uint32_t(frames));
}

// A player value other than 1 becomes 0, so m_Player is a valid index for m_pScriptPlayer and for
// the "story player" tests below.
CFlowMessageScene::CFlowMessageScene(CStoryFlowScene* owner, int player)
    : CFlowSubScene(owner), m_Player(player == 1 ? 1 : 0) {}

CFlowMessageScene::~CFlowMessageScene() = default;

CScriptPlayer* CFlowMessageScene::GetPlayer() { return Game()->m_pScriptPlayer[m_Player]; }

// The chapter slot counts from 0 and the picture files from 1: chapter 4 gives
// "obj\f_000_005.bmp". Even an 11-character number leaves the name at 25 characters, which fits
// the buffer.
void CFlowMessageScene::StartReading() {
  m_pDialog = std::make_unique<CConfirmDialog>(Game());
  char name[32];
  const int chapter = m_pOwner->GetRecord().LocalSystemData[CStoryFlowScene::kSlotChapter];
  std::snprintf(name, sizeof name, "obj\\f_000_%03d.bmp", chapter + 1);
  // Both players are covered, not just this scene's own, and a null entry is skipped.
  for (CScriptPlayer* player : Game()->m_pScriptPlayer) {
    if (player && player->GetDecorationFile() != name) player->SetDecoration(name, kDecorationX, kDecorationY);
  }
}

bool CFlowMessageScene::DialogIdle() { return !m_pDialog->IsOpen() && !m_pDialog->IsAnimating(); }

bool CFlowMessageScene::UpdateReading() {
  CScriptPlayer* player = GetPlayer();
  // Sampled once, so a jump requested further down does not change which branches the rest of this
  // frame takes.
  const bool t = InTransition();
  int x = kOffScreen, y = kOffScreen;
  Cursor(&x, &y);
  const bool click = Clicked();
  const bool rightClick = RightClicked();

  // The dialog is still called during a transition, but with a cursor outside the screen and no
  // click, so it cannot be answered then.
  if (t) {
    m_pDialog->UpdateInput(kOffScreen, kOffScreen, false);
  } else {
    m_pDialog->UpdateInput(x, y, click);
  }
  m_pDialog->Update();

  // An answer counts only while the dialog stands still, so one frame of opening or closing
  // animation cannot trigger a jump.
  if (m_pDialog->IsOpen() && !m_pDialog->IsAnimating() && !t) {
    if (rightClick) {
      Game()->PlayCancelSound();
      m_pDialog->Close();
      player->PushUpMessageButton(kMessageButtonTitle);
      player->PushUpMessageButton(kMessageButtonExit);
    }
    switch (m_pDialog->GetResult()) {
      case 0:
        if (m_pDialog->GetKind() == CConfirmDialog::kReturnToTitle) {
          JumpScene(kTitleScene, 60);
        } else if (m_pDialog->GetKind() == CConfirmDialog::kQuitGame) {
          JumpScene(kQuitScene, 60);
        }
        // Title and Exit are the two buttons that open the dialog. Both are raised, so there is no
        // need to know which one was used.
        player->PushUpMessageButton(kMessageButtonTitle);
        player->PushUpMessageButton(kMessageButtonExit);
        break;
      case 1:
        m_pDialog->Close();
        player->PushUpMessageButton(kMessageButtonTitle);
        player->PushUpMessageButton(kMessageButtonExit);
        break;
      default:
        break;
    }
  }

  bool consumed;
  // The dialog state is asked again here, after the answer above may have closed it. In the other
  // branch the player and panel still get their calls, with input that hits nothing.
  if (DialogIdle() && !t) {
    consumed = player->HandleInput(x, y, click, rightClick);
    Panel()->UpdateHover(x, y, click);
  } else {
    consumed = player->HandleInput(kOffScreen, kOffScreen, false, false);
    Panel()->UpdateHover(kOffScreen, kOffScreen, false);
  }

  player->Update();
  player->UpdateMessageButtons();

  Panel()->SetAlpha(player->IsWindowShown() ? player->GetMessageWindowAlpha() : 0);
  Panel()->Update();
  return consumed;
}

// Called before a menu, a jump away, a backlog step or a voice replay, so that old voices do not
// run on into what follows.
void CFlowMessageScene::StopVoices() {
  CScriptPlayer* player = GetPlayer();
  player->StopMessageVoices();
  player->StopVoiceList();
}

void CFlowMessageScene::CallScene(int id) { Game()->Call(id, kFadeTransition, kCallFrames); }
void CFlowMessageScene::JumpScene(int id, int frames) { Game()->Jump(id, kFadeTransition, frames); }

// Pass the value UpdateReading returned this frame: a right-click the player already used must not
// open a menu as well.
void CFlowMessageScene::RightClickMenu(bool consumed) {
  if (consumed || InTransition() || !GetPlayer()->IsMessageWindowVisible() || !DialogIdle()) return;
  if (!RightClicked()) return;
  switch (Game()->m_SystemData.ConfigData[kConfigRightClick]) {
    case 1:
      StopVoices();
      CallScene(kConfigScene);
      break;
    case 3:
      // Saving is limited to player 0; with the replay player the right-click does nothing here,
      // and the voices play on.
      if (m_Player != 0) break;
      StopVoices();
      CallScene(kSaveScene);
      break;
    case 4:
      StopVoices();
      CallScene(kLoadScene);
      break;
    default:
      break;
  }
}

void CFlowMessageScene::FollowSnapshot() {
  if (m_Player != 0) return;
  CScriptPlayer* player = GetPlayer();
  if (Game()->m_SnapshotRecord.LocalSystemData[CStoryFlowScene::kSlotSnapshotValid] != 0) {
    // PushUpMessageButton also serves to enable a disabled button. It is called only on a
    // mismatch, so a button that is already enabled keeps its current state from frame to frame.
    if (player->IsMessageButtonDisable(kMessageButtonBackSelection)) player->PushUpMessageButton(kMessageButtonBackSelection);
  } else if (!player->IsMessageButtonDisable(kMessageButtonBackSelection)) {
    player->DisableMessageButton(kMessageButtonBackSelection);
  }
}

// The roles are tested one after another without else, so each one reacts to its own push-down or
// push-up event.
void CFlowMessageScene::MessageButtons() {
  CScriptPlayer* player = GetPlayer();
  CGameMain* game = Game();
  for (int role = 0; role < kMessageButtonRoleCount; ++role)
    if (player->IsMessageButtonIntersectMouseFirst(role)) game->PlayCursorSound();

  if (player->IsMessageButtonPushDown(kMessageButtonSave)) {
    game->PlayDecideSound();
    StopVoices();
    CallScene(kSaveScene);
  }
  if (player->IsMessageButtonPushDown(kMessageButtonLoad)) {
    game->PlayDecideSound();
    StopVoices();
    CallScene(kLoadScene);
  }
  if (player->IsMessageButtonPushDown(kMessageButtonBackSelection)) {
    game->PlayDecideSound();
    StopVoices();
    JumpScene(kBackToChoiceScene, 30);
  }
  // Skip and auto are two-state buttons: push-down turns the mode on and push-up turns it off.
  // Skip lives in the player, while auto is written to ConfigData and so is shared with whatever
  // else reads that slot.
  if (player->IsMessageButtonPushDown(kMessageButtonSkip)) {
    game->PlayDecideSound();
    player->SetSkipMode(true);
  }
  if (player->IsMessageButtonPushUp(kMessageButtonSkip)) {
    game->PlayCancelSound();
    player->SetSkipMode(false);
  }
  if (player->IsMessageButtonPushDown(kMessageButtonAuto)) {
    game->PlayDecideSound();
    game->m_SystemData.ConfigData[kConfigAuto] = 1;
  }
  if (player->IsMessageButtonPushUp(kMessageButtonAuto)) {
    game->PlayCancelSound();
    game->m_SystemData.ConfigData[kConfigAuto] = 0;
  }
  // The window is hidden on push-up; push-down only gives the sound.
  if (player->IsMessageButtonPushDown(kMessageButtonHideWin)) game->PlayDecideSound();
  if (player->IsMessageButtonPushUp(kMessageButtonHideWin)) player->SetWindowShown(false);
  if (player->IsMessageButtonPushDown(kMessageButtonConfig)) {
    game->PlayDecideSound();
    StopVoices();
    CallScene(kConfigScene);
  }
  // Nothing jumps yet. The dialog opens here, and a later UpdateReading acts on the answer.
  if (player->IsMessageButtonPushDown(kMessageButtonTitle)) {
    game->PlayDecideSound();
    m_pDialog->Open(CConfirmDialog::kReturnToTitle);
  }
  if (player->IsMessageButtonPushDown(kMessageButtonExit)) {
    game->PlayDecideSound();
    m_pDialog->Open(CConfirmDialog::kQuitGame);
  }
  if (player->IsMessageButtonPushDown(kMessageButtonBackText)) {
    game->PlayDecideSound();
    StopVoices();
    player->ScrollLogOlder();
  }
  if (player->IsMessageButtonPushDown(kMessageButtonNextText)) {
    game->PlayDecideSound();
    StopVoices();
    player->ScrollLogNewer();
  }
  if (player->IsMessageButtonPushDown(kMessageButtonVoice)) {
    StopVoices();
    player->ReplayVoice();
  }
}
