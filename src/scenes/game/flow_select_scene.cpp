/*
 * Runs a six-button screen through states 0 to 5: set up the slide-in, slide in, choose, set up
 * the slide-out, slide out, advance. Start loads the pictures and takes each button's condition
 * from the record, so later changes to those slots have no effect here. Update keeps the script
 * player going beneath, feeds the menu, then steps the state. Draw layers the script stage, a dark
 * veil, background, face, front, buttons and badges, in that order.
 */
#include "scenes/game/flow_select_scene.h"

#include <cstdio>

#include "adv/script_player.h"
#include "d3d/d3d_device.h"
#include "foundation/matrix.h"
#include "game/game_main.h"
#include "image/texture_draw.h"
#include "scenes/game/flow_picture.h"
#include "scenes/game/story_flow_scene.h"

namespace {

const POINT kButtonPos[CFlowSelectScene::kButtons] = {{108, 147}, {511, 96}, {109, 325},
                                                      {324, 299}, {546, 265}, {574, 415}};
const POINT kBadgePos[CFlowSelectScene::kButtons] = {{48, 120}, {456, 64}, {56, 296},
                                                     {272, 264}, {496, 240}, {512, 384}};
const int kSlideFrames = 20;
const int kVeilAlpha = 160;
const float kFaceY = 11.0f;
const int kPickLockFrames = 30;

std::string PictureName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "obj\\g_000_%03d.bmp", number);
  return name;
}

}  // namespace

// Badge cells and buttons hold plain pointers to pictures owned by this scene, so they are reset
// before the members are destroyed.
CFlowSelectScene::~CFlowSelectScene() {
  for (CCellImage& cells : m_BadgeCells) cells.Reset();
  for (CButton& b : m_Buttons) b.Reset();
}

void CFlowSelectScene::Start() {
  m_Menu.SetOwner(&Game()->m_SystemData);
  m_pBackground = LoadFlowPicture(PictureName(0));
  m_pDefault = LoadFlowPicture(PictureName(2));
  m_pFront = LoadFlowPicture(PictureName(1));
  for (int i = 0; i < kButtons; ++i) m_pFaces[i] = LoadFlowPicture(PictureName(3 + i));
  m_pButtonSheet = LoadFlowPicture(PictureName(9));
  for (int i = 0; i < kButtons; ++i) {
    // Five column and row pairs, one per button look; held and held-over share row 2.
    const int cells[10] = {i, 0, i, 1, i, 2, i, 2, i, 3};
    CButton& button = m_Buttons[i];
    button.Create(m_pButtonSheet.get(), 6, 4, cells);
    button.SetEnablePushDown(true);
    button.SetEnablePushUp(false);
    button.SetAutoRepeat(false);
    button.SetAlphaIntersect(true);
    m_Menu.AddItem(&button, nullptr);
    button.SetPos(kButtonPos[i].x, kButtonPos[i].y);
  }
  const std::vector<int32_t>& data = m_pOwner->GetRecord().LocalSystemData;
  for (int i = 0; i < kButtons; ++i) {
    // Badge pictures follow the button sheet (009) in number: a value of 1 loads picture 010, 3
    // loads 012. Values below -1 act like 0.
    const int v = data[size_t(CStoryFlowScene::kSlotSelectButtons + i)];
    if (v == -1) {
      m_Menu.DisableItem(i);
    } else if (v > 0) {
      m_pBadges[i] = LoadFlowPicture(PictureName(v + 9));
      if (m_pBadges[i]) m_BadgeCells[i].Set(m_pBadges[i].get(), 1, 3);
    }
  }
  m_Menu.SetShown();
}

void CFlowSelectScene::Update() {
  // The player gets a cursor far off the screen and no clicks, so input meant for the buttons
  // cannot reach the script.
  if (CScriptPlayer* player = Game()->m_pScriptPlayer[0]) {
    player->HoldThisFrame();
    player->HandleInput(-9999, -9999, false, false);
    player->Update();
    player->UpdateMessageButtons();
  }
  const bool t = InTransition();
  if (!t && m_State == 2) {
    int x = -9999, y = -9999;
    Cursor(&x, &y);
    m_Menu.UpdateInput(x, y, Clicked());
  } else {
    // Outside the choosing state the menu also sees no cursor, so buttons on the move do not light
    // up or take a click.
    m_Menu.UpdateInput(-9999, -9999, false);
  }
  m_Menu.Update();
  if (t) return;

  switch (m_State) {
    case 0:
      m_Alpha.Set(0, 255, kSlideFrames);
      // Negative lengths run the curve mirrored, fast at first; the positive ones of the slide-out
      // start slowly.
      m_SlideY.Set(-600, 0, -kSlideFrames);
      m_SlideX.Set(800, 0, -kSlideFrames);
      m_State = 1;
      break;
    case 1:
    case 4:
      m_Alpha.StepForward();
      m_SlideY.StepForward();
      m_SlideX.StepForward();
      // Shared by both slides: 1 goes on to choosing, 4 to advancing.
      if (m_Alpha.IsAtEnd() && m_SlideY.IsAtEnd() && m_SlideX.IsAtEnd()) ++m_State;
      break;
    case 2:
      for (int i = 0; i < kButtons; ++i) {
        if (m_Menu.IsIntersectMouseFirstItem(i)) Game()->PlayCursorSound();
        // The state is tested again inside the loop because a pick changes it: if two buttons were
        // pressed in one update, the lower index wins and the other is ignored.
        if (m_State == 2 && m_Menu.IsPushDownItem(i)) {
          Game()->PlayDecideSound();
          m_pOwner->GetRecord().LocalSystemData[CStoryFlowScene::kSlotRoute] = i;
          LockInput(kPickLockFrames);
          m_pOwner->TakeSnapshot();
          m_State = 3;
        }
      }
      break;
    case 3:
      m_Alpha.Set(255, 0, kSlideFrames);
      m_SlideY.Set(0, -600, kSlideFrames);
      // The faces came in from the right but leave to the left, while background, buttons and
      // badges go back up.
      m_SlideX.Set(0, -800, kSlideFrames);
      m_State = 4;
      break;
    case 5:
      m_pOwner->AdvanceStory();
      break;
    default:
      break;
  }
}

// Held is tested first, as a held button can also be under the cursor. The result is the row in
// the badge's 1 x 3 sheet.
int CFlowSelectScene::BadgeLook(int i) {
  if (m_Menu.IsPushItem(i)) return 2;
  if (m_Menu.IsIntersectMouseItem(i)) return 1;
  return 0;
}

void CFlowSelectScene::DrawBadges(int dy, uint32_t colour) {
  for (int i = 0; i < kButtons; ++i)
    m_BadgeCells[i].DrawCell(0, BadgeLook(i), float(kBadgePos[i].x), float(kBadgePos[i].y + dy), colour);
}

void CFlowSelectScene::Draw() {
  ClearScreen();
  if (CScriptPlayer* player = Game()->m_pScriptPlayer[0]) player->Draw();
  CD3DDevice* device = Game()->m_Renderer.GetDevice();
  if (!device) return;
  UINT w = 0, h = 0;
  device->GetBackBufferSize(&w, &h);
  // In states 0 and 5 neither branch runs and only the script stage is seen.
  if (m_State == 1 || m_State == 4) {
    const int a = m_Alpha.GetValue();
    const int vy = m_SlideY.GetValue();
    const int vx = m_SlideX.GetValue();
    const uint32_t colour = WhiteWithAlpha(a);
    // The veil fades along with the pictures up to its own limit: at alpha 128 it gets 128 * 160 /
    // 255 = 80.
    DrawColouredRect(device, 0.0f, 0.0f, float(w), float(h), uint32_t(a * kVeilAlpha / 255) << 24);
    if (m_pBackground) m_pBackground->DrawImage(0.0f, float(vy), colour);
    if (m_pDefault) m_pDefault->DrawImage(float(vx), kFaceY, colour);
    if (m_pFront) m_pFront->DrawImage(float(vx), kFaceY, colour);
    D3DMATRIX move;
    // The matrix shifts the menu's buttons; the badges are not menu items and get the same offset
    // through dy.
    MatrixTranslation(&move, 0.0f, float(vy), 0.0f);
    m_Menu.DrawWithMatrix(&move, colour);
    DrawBadges(vy, colour);
  } else if (m_State == 2 || m_State == 3) {
    DrawColouredRect(device, 0.0f, 0.0f, float(w), float(h), uint32_t(kVeilAlpha) << 24);
    if (m_pBackground) m_pBackground->DrawImage(0.0f, 0.0f, 0xffffffffu);
    CTiledTextureImage* face = m_pDefault.get();
    // The face of the hovered button replaces the default one. If that face did not load, no face
    // is drawn, not even the default.
    for (int i = 0; i < kButtons; ++i)
      if (m_Menu.IsIntersectMouseItem(i)) face = m_pFaces[i].get();
    if (face) face->DrawImage(0.0f, kFaceY, 0xffffffffu);
    if (m_pFront) m_pFront->DrawImage(0.0f, kFaceY, 0xffffffffu);
    m_Menu.Draw();
    DrawBadges(0, 0xffffffffu);
  }
}

// The pictures loaded here need no rebuilding, since Direct3D restores managed-pool textures
// itself after a device reset.
void CFlowSelectScene::Restore() {
  if (CScriptPlayer* player = Game()->m_pScriptPlayer[0]) player->Restore();
  m_Menu.Restore();
}
