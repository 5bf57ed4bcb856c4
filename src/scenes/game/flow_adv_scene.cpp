/*
 * Runs the two story scenes that play a script: one only reads, the other also lays a card of up
 * to three picture buttons over the script. The reading scene moves the story on when its script
 * ends. The choice scene writes the picked index into the story record, zooms the card out and
 * then moves on. In both, UpdateReading comes first and reports whether it used the input, and
 * that result is passed to the later input steps of the same frame.
 */
#include "scenes/game/flow_adv_scene.h"

#include "adv/script_player.h"
#include "d3d/d3d_device.h"
#include "foundation/matrix.h"
#include "game/game_main.h"
#include "image/texture_draw.h"
#include "scenes/game/confirm_dialog.h"
#include "scenes/game/flow_menu_layer.h"
#include "scenes/game/flow_picture.h"
#include "scenes/game/story_flow_scene.h"

namespace {

const int kZoomFrames = 15;
const int kVeilAlpha = 160;
const int kPickLockFrames = 30;
const float kPanelX = 144.0f, kPanelY = 88.0f;
const float kHintX = 464.0f, kHintY = 104.0f;
const int kChoiceX = 272;
const int kTwoChoiceY[2] = {262, 324};
const int kThreeChoiceY[3] = {208, 270, 332};
// Button looks: one column, rows 0 to 4.
const int kChoiceCells[10] = {0, 0, 0, 1, 0, 2, 0, 3, 0, 4};

// The values passed below are Direct3D's own: 2 is linear and 1 is point.
void SetFilter(CD3DDevice* device, DWORD filter) {
  if (device) device->SetTextureFilter(0, filter, filter);
}

}  // namespace

// ---- CFlowAdvScene ----

void CFlowAdvScene::Start() { StartReading(); }

void CFlowAdvScene::Update() {
  const bool consumed = UpdateReading();
  RightClickMenu(consumed);
  FollowSnapshot();
  MessageButtons();
  // m_Done lets the story advance once only. Without it, every later update with the script still
  // ended would advance it again.
  if (GetPlayer()->IsScriptEnded() && !InTransition() && !m_Done) {
    m_pOwner->ApplyGaugePoints();
    m_pOwner->AdvanceStory();
    m_Done = true;
  }
}

void CFlowAdvScene::Draw() {
  ClearScreen();
  GetPlayer()->Draw();
  Panel()->Draw();
  m_pDialog->Draw();
}

// Draws the scene without the panel and the dialog, using the player's thumbnail drawing.
void CFlowAdvScene::DrawDefault() {
  ClearScreen();
  GetPlayer()->DrawThumbnail();
  GetPlayer()->DrawMessageWindow();
}

void CFlowAdvScene::Restore() {
  GetPlayer()->Restore();
  if (m_pDialog) m_pDialog->Restore();
}

void CFlowAdvScene::Pause() {
  GetPlayer()->Pause();
  if (m_pDialog) m_pDialog->Pause();
}

void CFlowAdvScene::Resume() {
  GetPlayer()->Resume();
  if (m_pDialog) m_pDialog->Resume();
}

// ---- CFlowChoiceScene ----

CFlowChoiceScene::~CFlowChoiceScene() {
  // The cells and buttons were given plain pointers to pictures this scene owns. They are reset
  // here because the destructor body runs before the members, pictures included, are destroyed.
  m_HintCells.Reset();
  for (CAnimatedButton& b : m_Buttons) b.Reset();
}

void CFlowChoiceScene::Start() {
  m_Menu.SetOwner(&Game()->m_SystemData);
  StartReading();
  CGameStateRecord& record = m_pOwner->GetRecord();
  m_pPanel = LoadFlowPicture("obj\\h_000_000.bmp");
  m_pHintSheet = LoadFlowPicture(record.LocalSystemString[CStoryFlowScene::kStringHintSheet]);
  if (m_pHintSheet) m_HintCells.Set(m_pHintSheet.get(), 4, 1);
  // The count comes from the record, which may come from a save file.
  int count = record.LocalSystemData[CStoryFlowScene::kSlotChoiceCount];
  // The limits keep i inside the three-entry tables and arrays below: -2 becomes 0 and 7 becomes
  // 3.
  m_Count = count < 0 ? 0 : (count > 3 ? 3 : count);
  for (int i = 0; i < m_Count; ++i) {
    m_pChoiceImages[i] = LoadFlowPicture(record.LocalSystemString[CStoryFlowScene::kStringChoiceImages + i]);
    CAnimatedButton& button = m_Buttons[i];
    button.Create(m_pChoiceImages[i].get(), 1, 5, kChoiceCells);
    button.SetEnablePushDown(true);
    button.SetEnablePushUp(false);
    button.SetAutoRepeat(false);
    // A single choice (only from a damaged record) takes the first place of three.
    button.SetPos(kChoiceX, m_Count == 2 ? kTwoChoiceY[i] : kThreeChoiceY[i]);
    // Items are added in choice order, so a menu index is also the choice index. HintCell and the
    // route stored in Update rely on this.
    m_Menu.AddItem(&button, nullptr);
  }
  m_Menu.SetShown();
}

// Gives the hint number the record holds for the choice under the pointer, or -1 when there is
// none.
int CFlowChoiceScene::HintCell() {
  int h = -1;
  for (int i = 0; i < m_Count; ++i)
    if (m_Menu.IsIntersectMouseItem(i)) h = m_pOwner->GetRecord().LocalSystemData[CStoryFlowScene::kSlotChoiceHints + i];
  return h;
}

void CFlowChoiceScene::Update() {
  const bool consumed = UpdateReading();
  CScriptPlayer* player = GetPlayer();

  // Choices take the pointer only when the card is fully in and nothing else has the input.
  // Otherwise the menu gets an off-screen point, so no button stays lit or takes a click.
  if (!InTransition() && player->IsWindowShown() && DialogIdle() && m_State == kChoosing) {
    int x = -9999, y = -9999;
    Cursor(&x, &y);
    // A click that UpdateReading has already used does not also pick a choice.
    m_Menu.UpdateInput(x, y, consumed ? false : Clicked());
  } else {
    m_Menu.UpdateInput(-9999, -9999, false);
  }
  m_Menu.Update();

  FollowSnapshot();

  switch (m_State) {
    case kZoomIn:
      m_Scale.Set(500, 1000, -kZoomFrames);
      m_Alpha.Set(0, 255, kZoomFrames);
      m_State = kZoomingIn;
      break;
    case kZoomingIn:
    case kZoomingOut:
      m_Scale.StepForward();
      m_Alpha.StepForward();
      // Both zooms share this step, and the state tells where to go next: zooming in leads to
      // choosing, zooming out to advancing.
      if (m_Scale.IsAtEnd() && m_Alpha.IsAtEnd()) m_State = m_State == kZoomingIn ? kChoosing : kAdvance;
      break;
    case kChoosing:
      for (int i = 0; i < m_Count; ++i)
        if (m_Menu.IsIntersectMouseFirstItem(i)) Game()->PlayCursorSound();
      for (int i = 0; i < m_Count; ++i) {
        if (!m_Menu.IsPushDownItem(i)) continue;
        Game()->PlayDecideSound();
        // The route is stored before TakeSnapshot and before the later AdvanceStory, so both run
        // with the pick in place.
        m_pOwner->GetRecord().LocalSystemData[CStoryFlowScene::kSlotRoute] = i;
        LockInput(kPickLockFrames);
        m_pOwner->TakeSnapshot();
        m_Scale.Set(1000, 500, kZoomFrames);
        m_Alpha.Set(255, 0, kZoomFrames);
        m_State = kZoomingOut;
        // Leaves the loop, not the switch, so if two buttons are down the lower index wins and
        // only one pick is recorded.
        break;
      }
      break;
    // AdvanceStory waits for the update after the zoom-out ends. Moving on to kDone, which has no
    // case here, makes it run once.
    case kAdvance:
      m_pOwner->AdvanceStory();
      m_State = kDone;
      break;
    default:
      break;
  }

  RightClickMenu(consumed);
  MessageButtons();
}

void CFlowChoiceScene::DrawCard(bool zooming, int alpha, float scale) {
  CD3DDevice* device = Game()->m_Renderer.GetDevice();
  if (!device) return;
  UINT w = 0, h = 0;
  device->GetBackBufferSize(&w, &h);
  const int hint = HintCell();
  // With no choice under the pointer the hint sheet's first cell is shown.
  const int cell = hint < 0 ? 0 : hint;
  const uint32_t colour = WhiteWithAlpha(alpha);
  if (!zooming) {
    DrawColouredRect(device, 0.0f, 0.0f, float(w), float(h), uint32_t(kVeilAlpha) << 24);
    SetFilter(device, 2);
    if (m_pPanel) m_pPanel->DrawImage(kPanelX, kPanelY, colour);
    m_HintCells.DrawCell(cell, 0, kHintX, kHintY, colour);
    m_Menu.Draw();
    SetFilter(device, 1);
    return;
  }
  // The veil fades with the card: alpha 51 gives 51 * 160 / 255 = 32, and 255 gives the full 160
  // used when the card is still.
  DrawColouredRect(device, 0.0f, 0.0f, float(w), float(h), uint32_t(alpha * kVeilAlpha / 255) << 24);
  D3DMATRIX m;
  // Panel, hint and buttons share this one matrix, so they zoom about the screen centre as a
  // single card.
  MatrixCentreZoom(&m, w, h, scale);
  SetFilter(device, 2);
  if (m_pPanel) m_pPanel->DrawTransformedImage(&m, kPanelX, kPanelY, colour);
  m_HintCells.DrawCellTransformed(cell, 0, &m, kHintX, kHintY, colour);
  m_Menu.DrawWithMatrix(&m, colour);
  SetFilter(device, 1);
}

void CFlowChoiceScene::Draw() {
  ClearScreen();
  CScriptPlayer* player = GetPlayer();
  player->Draw();
  if (player->IsWindowShown()) {
    if (m_State == kZoomingIn || m_State == kZoomingOut) {
      DrawCard(true, m_Alpha.GetValue(), float(m_Scale.GetValue()) / 1000.0f);
    } else if (m_State == kChoosing) {
      DrawCard(false, 255, 1.0f);
    }
  }
  // Comes after the card so that the veil does not darken the message window.
  player->DrawMessageWindowIfShown();
  Panel()->Draw();
  m_pDialog->Draw();
}

// Shows the buttons whatever m_State is, without veil, panel picture or hint.
void CFlowChoiceScene::DrawDefault() {
  ClearScreen();
  GetPlayer()->DrawThumbnail();
  GetPlayer()->DrawMessageWindow();
  m_Menu.Draw();
}

void CFlowChoiceScene::Restore() {
  GetPlayer()->Restore();
  if (m_pDialog) m_pDialog->Restore();
  m_Menu.Restore();
}

// Pause and Resume must reach the same three parts, or one of them would be paused and not
// resumed.
void CFlowChoiceScene::Pause() {
  GetPlayer()->Pause();
  if (m_pDialog) m_pDialog->Pause();
  m_Menu.Pause();
}

void CFlowChoiceScene::Resume() {
  GetPlayer()->Resume();
  if (m_pDialog) m_pDialog->Resume();
  m_Menu.Resume();
}
