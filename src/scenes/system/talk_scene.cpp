/*
 * Runs a script through one of the game system's two script players and puts the message window's
 * buttons, the right-click menu and the title and exit questions around it. Update works in a
 * fixed order: message box, quit fade, player, right-click menu, box answers, window buttons, end
 * of script. A transition, a running quit fade or a busy box cuts the player off from input while
 * it goes on updating. Start and End bracket the listener registration and the life of the box.
 */
#include "scenes/system/talk_scene.h"

#include "adv/script_player.h"
#include "app/app_base.h"
#include "app/input_action_map.h"
#include "app/mouse.h"
#include "d3d/renderer_facade.h"
#include "image/texture_draw.h"
#include "scripting/game_system.h"
#include "ui/message_box_dialog.h"

namespace {

constexpr DWORD kBlack = 0xff000000;
// Serves as the pointer position when there is no mouse and when input is withheld, so that
// nothing counts as hovered.
constexpr int kFarPoint = -9999;
constexpr int kActionDecide = 0;
constexpr int kActionCancel = 1;
// ConfigData indices.
constexpr int kAutoMode = 3;
constexpr int kRightClickAction = 11;
constexpr int kConfirmations = 14;
// Menu scenes open over a 20-frame fade.
constexpr int kMenuTransition = 1;
constexpr int kMenuFrames = 20;

}  // namespace

CTalkScene::~CTalkScene() {
  // Covers a scene destroyed without End; the system would otherwise keep a pointer to a dead
  // listener.
  if (m_Listening) m_pGameSystem->RemoveSystemDataListener(this);
}

CScriptPlayer* CTalkScene::Player() const {
  if (!m_pGameSystem) return nullptr;
  return m_Replay ? m_pGameSystem->GetReplayScriptPlayer() : m_pGameSystem->GetScriptPlayer();
}

// An animating box counts as busy, so input stays withheld while it is still opening or closing.
bool CTalkScene::BoxBusy() const { return m_pMessageBox && (m_pMessageBox->IsOpen() || m_pMessageBox->IsAnimating()); }

void CTalkScene::Start() {
  CGameSystem* system = m_pGameSystem;
  system->ApplyPhaseWindow();
  system->AddSystemDataListener(this);
  m_Listening = true;
  CSystemData& data = system->GetSystemData();
  m_pMessageBox = std::make_unique<CMessageBoxDialog>(&system->GetImageCache(), data.m_WindowWidth,
                                                      data.m_WindowHeight);
}

// Uses the player without a null test; it is reached from Update, which returns early when there
// is none.
void CTalkScene::StopVoices() {
  CScriptPlayer* player = Player();
  player->StopMessageVoices();
  player->StopVoiceList();
}

void CTalkScene::ResetTitleAndExitButtons() {
  CScriptPlayer* player = Player();
  player->PushUpMessageButton(kButtonTitle);
  player->PushUpMessageButton(kButtonExit);
}

void CTalkScene::GoToTitle() {
  m_pGameSystem->JumpTitle();
  ResetTitleAndExitButtons();
}

void CTalkScene::StartQuitting() {
  // Starts the fade that Update steps and Draw shows; the application quits only once it reaches
  // its end. The sounds of both players are faded, whichever one this scene uses.
  m_Fade.Set(0, 255, kQuitFadeSteps);
  m_Quitting = true;
  if (CScriptPlayer* p = m_pGameSystem->GetScriptPlayer()) p->FadeOutAllSounds(kQuitSoundFadeMs);
  if (CScriptPlayer* p = m_pGameSystem->GetReplayScriptPlayer()) p->FadeOutAllSounds(kQuitSoundFadeMs);
  ResetTitleAndExitButtons();
}

// Asks first only if confirmations are on, the box exists and its layout loads. If any of these
// fails the action runs at once, so a missing box cannot block the way out.
void CTalkScene::Ask(int boxKind) {
  if (m_pGameSystem->GetSystemData().ConfigData[kConfirmations] != 0 && m_pMessageBox &&
      m_pMessageBox->Load(boxKind)) {
    // Remembered so that Update knows which question button 0 has answered.
    m_BoxKind = boxKind;
    m_pMessageBox->Open();
    return;
  }
  if (boxKind == kBoxTitle)
    GoToTitle();
  else
    StartQuitting();
}

void CTalkScene::Update() {
  CGameSystem* system = m_pGameSystem;
  CScriptPlayer* player = Player();
  if (!player) return;
  CInputActionMap* actions = system->GetActionMap();
  int mx = kFarPoint, my = kFarPoint;
  if (CMouse* mouse = system->GetMouse()) mouse->GetPosition(&mx, &my);
  const bool decide = actions && actions->IsPushed(kActionDecide);
  const bool cancel = actions && actions->IsPushed(kActionCancel);
  const bool inTransition = system->IsInTransition();
  CMessageBoxDialog* box = m_pMessageBox.get();

  // 1. The box.
  if (box) {
    if (!m_Quitting && !inTransition)
      box->UpdateInput(mx, my, decide);
    else
      box->UpdateInput(kFarPoint, kFarPoint, false);
    // The box is updated even when its input is withheld, so its animation still moves on.
    box->Update();
  }
  // 2. The fade before quitting.
  if (m_Quitting) {
    m_Fade.StepForward();
    if (m_Fade.IsAtEnd() && system->GetApp()) system->GetApp()->Quit();
  }
  // 3. A right click closes an open, still box.
  if (cancel && !m_Quitting && !inTransition && box && !box->IsAnimating() && box->IsOpen()) {
    system->PlayCancelSound();
    box->Close();
    ResetTitleAndExitButtons();
  }
  // 4. The player.
  bool handled = false;
  // BoxBusy is asked afresh here, so a change made by the steps above already counts in this
  // frame.
  if (!inTransition && !m_Quitting && !BoxBusy())
    handled = player->HandleInput(mx, my, decide, cancel);
  else
    player->HandleInput(kFarPoint, kFarPoint, false, false);
  player->Update();
  player->UpdateMessageButtons();
  // Read after the player's update, so the menu test below sees this frame's state of the window.
  const bool visible = player->IsMessageWindowVisible();
  // 5. The right-click menu.
  if (!handled && !inTransition && visible && !m_Quitting && !BoxBusy() && cancel) {
    // Stays -1 for settings without a case, such as 0 or 2, and the click then opens nothing. A
    // setting of 3 opens the save scene.
    int kind = -1;
    switch (system->GetSystemData().ConfigData[kRightClickAction]) {
      case 1: kind = kSceneConfig; break;
      case 3: kind = kSceneSave; break;
      case 4: kind = kSceneLoad; break;
    }
    if (kind >= 0) {
      StopVoices();
      system->CallSystemScene(kind, kMenuTransition, kMenuFrames);
    }
  }
  // 6.-8. The box's buttons.
  if (box) {
    if (box->IsIntersectMouseFirstButton(0) || box->IsIntersectMouseFirstButton(1)) system->PlayCursorSound();
    if (box->IsPushDownButton(0)) {
      system->PlayDecideSound();
      if (m_BoxKind == kBoxExit)
        StartQuitting();
      else if (m_BoxKind == kBoxTitle)
        GoToTitle();
    }
    if (box->IsPushDownButton(1)) {
      system->PlayDecideSound();
      box->Close();
      ResetTitleAndExitButtons();
    }
  }
  // 9.-10. The message window's buttons.
  UpdateMessageButtons();
  // 11. The end of the script.
  if (player->IsScriptEnded() && !system->IsInTransition() && !m_Returned) {
    system->ReturnScene(0, 0);
    m_Returned = true;
  }
}

// Turns the state of the message window's buttons into actions. Skip and auto act as switches: the
// push turns the mode on and the release turns it off.
void CTalkScene::UpdateMessageButtons() {
  CGameSystem* system = m_pGameSystem;
  CScriptPlayer* player = Player();
  for (int i = 0; i < kButtonCount; ++i)
    if (player->IsMessageButtonIntersectMouseFirst(i)) system->PlayCursorSound();
  auto clicked = [player](int role) { return player->IsMessageButtonPushDown(role); };
  auto released = [player](int role) { return player->IsMessageButtonPushUp(role); };

  if (clicked(kButtonSave)) {
    system->PlayDecideSound();
    StopVoices();
    system->CallSystemScene(kSceneSave, kMenuTransition, kMenuFrames);
  }
  if (clicked(kButtonLoad)) {
    system->PlayDecideSound();
    StopVoices();
    system->CallSystemScene(kSceneLoad, kMenuTransition, kMenuFrames);
  }
  if (clicked(kButtonStopVoice)) {
    system->PlayDecideSound();
    StopVoices();
  }
  if (clicked(kButtonSkip)) {
    system->PlayDecideSound();
    player->SetSkipMode(true);
  }
  if (released(kButtonSkip)) {
    system->PlayCancelSound();
    player->SetSkipMode(false);
  }
  if (clicked(kButtonAuto)) {
    system->PlayDecideSound();
    // Auto mode is kept in the shared system data, unlike skip mode, which is set on the player.
    system->GetSystemData().ConfigData[kAutoMode] = 1;
  }
  if (released(kButtonAuto)) {
    system->PlayCancelSound();
    system->GetSystemData().ConfigData[kAutoMode] = 0;
  }
  if (clicked(kButtonHide)) system->PlayDecideSound();
  // Hiding acts on the release; the push above only makes its sound.
  if (released(kButtonHide)) player->SetWindowShown(false);
  if (clicked(kButtonConfig)) {
    system->PlayDecideSound();
    StopVoices();
    system->CallSystemScene(kSceneConfig, kMenuTransition, kMenuFrames);
  }
  if (clicked(kButtonTitle)) {
    system->PlayDecideSound();
    Ask(kBoxTitle);
  }
  if (clicked(kButtonExit)) {
    system->PlayDecideSound();
    Ask(kBoxExit);
  }
  if (clicked(kButtonLogOlder)) {
    system->PlayDecideSound();
    StopVoices();
    player->ScrollLogOlder();
  }
  if (clicked(kButtonLogNewer)) {
    system->PlayDecideSound();
    StopVoices();
    player->ScrollLogNewer();
  }
  if (clicked(kButtonVoice)) {
    // Has to precede the replay, or it would silence the voice just started.
    StopVoices();
    player->ReplayVoice();
  }
}

// Painted from back to front: player, box, then the quit fade, which has to cover the box as well.
void CTalkScene::Draw() {
  CRendererFacade* renderer = m_pGameSystem->GetRenderer();
  if (renderer) renderer->Clear(kBlack);
  if (CScriptPlayer* player = Player()) player->Draw();
  if (m_pMessageBox) m_pMessageBox->Draw();
  if (m_Quitting && renderer) {
    const CSystemData& data = m_pGameSystem->GetSystemData();
    DrawColouredRect(renderer->GetDevice(), 0.0f, 0.0f, float(data.m_WindowWidth), float(data.m_WindowHeight),
                     D3DCOLOR(uint32_t(m_Fade.GetValue()) << 24));
  }
}

// Leaves out the box and the quit fade, which only Draw paints.
void CTalkScene::DrawDefault() {
  if (CRendererFacade* renderer = m_pGameSystem->GetRenderer()) renderer->Clear(kBlack);
  if (CScriptPlayer* player = Player()) player->DrawDefault();
}

// The scene's own player: the replay player is restored after a lost device
// like the story's.
void CTalkScene::Restore() {
  if (m_pMessageBox) m_pMessageBox->Restore();
  if (CScriptPlayer* player = Player()) player->Restore();
}

void CTalkScene::Pause() {
  if (m_pMessageBox) m_pMessageBox->Pause();
  if (CScriptPlayer* player = Player()) player->Pause();
}

void CTalkScene::Resume() {
  if (m_pMessageBox) m_pMessageBox->Resume();
  if (CScriptPlayer* player = Player()) player->Resume();
}

void CTalkScene::End() {
  // The box is gone from here on, which is why the draw, restore, pause and resume methods test it
  // for null.
  m_pMessageBox.reset();
  if (m_Listening) m_pGameSystem->RemoveSystemDataListener(this);
  // Cleared so that the destructor does not remove the listener a second time.
  m_Listening = false;
}
