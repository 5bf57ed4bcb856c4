/*
 * Shows the title screen: particles rising behind the artwork, a logo that zooms in, a pulsing
 * prompt, then a menu of twelve items and a quit dialog. Start loads the pictures and wires
 * buttons and hover effects into the menu. Update moves the particles, feeds input to the dialog
 * and the menu, and advances m_Step from 0 to 7, while Draw picks its pictures from that same
 * step. An open dialog or a running transition cuts the menu off from input, and a transition also
 * holds the steps still.
 */
#include "scenes/game/title_scene.h"

#include <cstdio>

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "foundation/matrix.h"
#include "foundation/random.h"
#include "foundation/sine_table.h"
#include "game/game_actions.h"
#include "game/game_main.h"
#include "scenes/game/confirm_dialog.h"
#include "ui/appear_effect_kinds.h"

namespace {

// The enumerators index m_Pictures and kPictureFiles alike, so a change of order here needs the
// same change in the file table.
enum Picture { kBackground, kForeground, kLowerBand, kLogo, kBottomLine, kPrompt, kEmblem, kFirstItem, kMenuSheet };

const char* const kPictureFiles[CTitleScene::kPictureCount] = {
    "obj\\b_000_000.bmp", "obj\\b_000_001.bmp", "obj\\b_000_002.bmp", "obj\\b_000_003.bmp", "obj\\b_000_004.bmp",
    "obj\\b_000_005.bmp", "obj\\k_000_000.bmp", "obj\\k_000_001.bmp", "obj\\b_000_006.bmp",
};
const char* const kParticleFiles[3] = {"parts\\000_000_040.bmp", "parts\\000_000_041.bmp", "parts\\000_000_042.bmp"};

// The place of the button itself, and the separate place of the picture that appears for it.
struct ItemPlace {
  int x, y, hoverX, hoverY;
};
const ItemPlace kItems[CTitleScene::kItemCount] = {
    {160, 416, 192, 312}, {160, 442, 192, 336}, {310, 406, 344, 300}, {310, 432, 344, 324},
    {310, 458, 344, 352}, {460, 416, 488, 308}, {460, 442, 488, 336}, {160, 484, 192, 376},
    {310, 484, 344, 376}, {460, 484, 488, 376}, {240, 510, 272, 405}, {390, 510, 424, 405},
};

const int kHoverKind = 21;
const int kHoverFrames = 15;
const int kLogoX = 136, kLogoY = 48;
const int kLoadScene = 10, kConfigScene = 15;
const int kNewGameScene = 22, kContinueScene = 23, kQuitScene = 20;
const int kInitialParticleUpdates = 1000;

CAppearEffectFactory g_HoverFactory;

CRandom& TitleRandom() {
  static CRandom* random = new CRandom;  // shared by every title scene, for the process's life
  return *random;
}

// Without a device the size stays 800 x 600.
void ScreenSize(int* w, int* h) {
  UINT bw = 800, bh = 600;
  if (CD3DDevice* device = GetD3DDevice()) device->GetBackBufferSize(&bw, &bh);
  *w = int(bw);
  *h = int(bh);
}

}  // namespace

CTitleScene::CTitleScene(CGameMain* owner) : m_pOwner(owner), m_Particles(kParticleCount) {}

CTitleScene::~CTitleScene() {
  delete m_pDialog;
  for (CAppearEffect*& hover : m_pHover) {
    g_HoverFactory.Destroy(hover);
    hover = nullptr;
  }
}

void CTitleScene::Start() {
  m_Step = 0;
  m_PromptPhase = 0;
  for (int i = 0; i < kPictureCount; ++i)
    m_Pictures[i].LoadFromFile(kPictureFiles[i], D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);

  for (int i = 0; i < kItemCount; ++i) {
    CAnimatedButton& button = m_Buttons[i];
    // Five column and row pairs on the 12 x 5 menu sheet, one column per item: item 3 uses (3,0)
    // to (3,4). Item 0 is then created again from its own one-column picture.
    const int cells[10] = {i, 0, i, 1, i, 2, i, 3, i, 4};
    button.Create(&m_Pictures[kMenuSheet], 12, 5, cells);
    if (i == 0) {
      const int first[10] = {0, 0, 0, 1, 0, 2, 0, 3, 0, 4};
      button.Create(&m_Pictures[kFirstItem], 1, 5, first);
    }
    button.SetEnablePushUp(false);
    // The four items without auto-repeat, 0, 2, 3 and 11, are raised by explicit PushUpItem calls
    // elsewhere in this scene.
    button.SetAutoRepeat(!(i == 0 || i == 2 || i == 3 || i == 11));
    button.SetPos(kItems[i].x, kItems[i].y);

    char name[32];
    std::snprintf(name, sizeof name, "obj\\b_001_%03d.bmp", i);
    m_HoverPictures[i].LoadFromFile(name, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    m_pHover[i] = g_HoverFactory.Create(kHoverKind);
    m_pHover[i]->SetSource(&m_HoverPictures[i]);
    m_pHover[i]->SetPosition(kItems[i].hoverX, kItems[i].hoverY);
    m_pHover[i]->SetAlpha(255);
    m_pHover[i]->SetDuration(kHoverFrames);
  }
  // Items 2 and 3 come up when item 0 is chosen; OnItemPushed has no action for 4 to 9.
  for (int i = 2; i <= 9; ++i) m_Buttons[i].Disable();
  int sumX = 0, sumY = 0;
  for (int i = 0; i < kItemCount; ++i) {
    m_Menu.AddItem(&m_Buttons[i], m_pHover[i]);
    sumX += kItems[i].x;
    sumY += kItems[i].y;
  }
  // The origin is the mean of the button positions in whole numbers: 3730 / 12 and 5484 / 12 give
  // (310, 457).
  m_Menu.SetOrigin(sumX / kItemCount, sumY / kItemCount);

  CSoundObject& bgm = m_pOwner->m_Bgm;
  bgm.Open("bgm\\bgm_009.ogg");
  m_pOwner->m_BgmVolumeShare = 500;
  // A configured value of 80 gives 80 * 500 / 100 = 400; multiplying first keeps the whole-number
  // division from losing the fraction.
  bgm.SetVolume(m_pOwner->m_SystemData.ConfigData[CGameMain::kConfigBgmVolume] * 500 / 100);
  bgm.Play(true, 0.0);

  m_pDialog = new CConfirmDialog(m_pOwner);
  for (int i = 0; i < 3; ++i)
    m_ParticlePictures[i].LoadFromFile(kParticleFiles[i], D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  // Running the particles ahead fills the screen before the first frame. The particle pictures
  // must be loaded by then, because UpdateParticles reads their sizes.
  for (int i = 0; i < kInitialParticleUpdates; ++i) UpdateParticles();
  m_Menu.SetOwner(&m_pOwner->m_SystemData);
}

int CTitleScene::CountActiveParticles() const {
  int n = 0;
  for (const Particle& p : m_Particles) n += p.active ? 1 : 0;
  return n;
}

void CTitleScene::UpdateParticles() {
  int w = 0, h = 0;
  ScreenSize(&w, &h);
  CRandom& random = TitleRandom();
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Five tries at 1 in 40 start about one particle every eight updates. A try that finds no free
    // entry does nothing, so the vector never grows.
    if (random.Random(40) != 0) continue;
    for (Particle& p : m_Particles) {
      if (p.active) continue;
      p.active = true;
      p.picture = int(random.Random(3));
      p.x = float(random.Random(uint32_t(w)));
      p.y = float(h);
      // Sideways speed lies within about a quarter pixel per update, upward speed between 0.5 and
      // 2.45, and scale between 0.75 and 1.25. The cast to int comes before the subtraction so
      // that the difference can be negative.
      p.vx = float(int(random.Random(500)) - 250) / 1024.0f;
      p.vy = -(float(random.Random(2000)) / 1024.0f) - 0.5f;
      p.scale = 1.0f - float(int(random.Random(512)) - 256) / 1024.0f;
      break;
    }
  }
  for (Particle& p : m_Particles) {
    if (!p.active) continue;
    p.x += p.vx;
    p.y += p.vy;
    const SIZE size = m_ParticlePictures[p.picture].GetSize();
    // Only the edge the particle is moving towards is tested. It starts at the bottom edge and
    // rises, and its entry is freed once it is a full picture height above the top.
    const bool outX = p.vx < 0.0f ? p.x < -float(size.cx) : p.x > float(w + size.cx);
    const bool outY = p.vy < 0.0f ? p.y < -float(size.cy) : p.y > float(h + size.cy);
    if (outX || outY) p.active = false;
  }
}

void CTitleScene::Update() {
  UpdateParticles();
  const bool transition = m_pOwner->IsInTransition();
  int mx = -9999, my = -9999;
  m_pOwner->m_Mouse.GetPosition(&mx, &my);
  CInputActionMap& input = m_pOwner->m_ActionMap;
  const bool press = input.IsPushed(kActionOk);
  // During a transition the dialog still gets its update, but with a pointer far off the screen
  // and no press, so that nothing can be clicked. The menu is shut off the same way below.
  if (transition)
    m_pDialog->UpdateInput(-9999, -9999, false);
  else
    m_pDialog->UpdateInput(mx, my, press);
  m_pDialog->Update();

  if (m_pDialog->IsOpen() || m_pDialog->IsAnimating() || transition)
    m_Menu.UpdateInput(-9999, -9999, false);
  else
    m_Menu.UpdateInput(mx, my, press);

  if (m_pDialog->IsOpen() && !m_pDialog->IsAnimating() && !transition) {
    if (input.IsPushed(kActionNo)) {
      m_pOwner->PlayCancelSound();
      m_pDialog->Close();
      // Item 11 opened the dialog and is still down, so closing the dialog has to raise it again.
      m_Menu.PushUpItem(11);
      return;
    }
    if (m_pDialog->GetResult() == 0) {
      m_pOwner->Jump(kQuitScene, 1, 60);
      return;
    }
    if (m_pDialog->GetResult() == 1) {
      m_pDialog->Close();
      m_Menu.PushUpItem(11);
      return;
    }
  }
  m_Menu.Update();
  // The intro waits here until the fade into the title is over.
  if (transition) return;

  switch (m_Step) {
    case 0:
      // The scale is in thousandths, so the logo shrinks from twice its size to its own size while
      // fading in.
      m_LogoScale.Set(2000, 1000, -60);
      m_Fade.Set(0, 255, 60);
      ++m_Step;
      break;
    case 1:
      m_LogoScale.StepForward();
      m_Fade.StepForward();
      if (m_LogoScale.IsAtEnd() && m_Fade.IsAtEnd()) ++m_Step;
      break;
    case 2:
      m_Fade.Set(0, 255, 15);
      // Masked with 511 this is 384, three quarters round a 512-step circle, where the sine is
      // lowest. The prompt thus starts almost invisible, and at 4 per frame one pulse takes 128
      // frames.
      m_PromptPhase = -128;
      ++m_Step;
      break;
    case 3:
      m_PromptPhase += 4;
      m_Fade.StepForward();
      if (m_Fade.IsAtEnd()) ++m_Step;
      break;
    case 4:
      m_PromptPhase += 4;
      if (input.IsPushed(kActionOk) || input.IsPushed(kActionNo)) {
        m_pOwner->PlayDecideSound();
        m_Blink.Set(0, 20, 20);
        ++m_Step;
      }
      break;
    case 5:
      m_Blink.StepForward();
      if (m_Blink.IsAtEnd()) ++m_Step;
      break;
    case 6:
      m_Menu.Show();
      ++m_Step;
      break;
    case 7:
      UpdateMenuStep();
      break;
    default:
      break;
  }
}

// Cancel goes back one level: if item 2 or 3 is enabled, the main items return and those two are
// disabled, otherwise the menu hides and the prompt of step 4 comes back. The return keeps a click
// in the same frame from acting as well.
void CTitleScene::UpdateMenuStep() {
  if (m_pOwner->m_ActionMap.IsPushed(kActionNo)) {
    m_pOwner->PlayCancelSound();
    if (!m_Menu.IsDisableItem(2) || !m_Menu.IsDisableItem(3)) {
      for (int i : {0, 1, 10, 11}) m_Menu.PushUpItem(i);
      m_Menu.DisableItem(2);
      m_Menu.DisableItem(3);
    } else {
      m_Step = 4;
      m_Menu.Hide();
    }
    return;
  }
  for (int i = 0; i < kItemCount; ++i) {
    if (m_Menu.IsIntersectMouseFirstItem(i)) m_pOwner->PlayCursorSound();
    if (m_Menu.IsPushDownItem(i)) {
      m_pOwner->PlayDecideSound();
      OnItemPushed(i);
    }
  }
}

void CTitleScene::OnItemPushed(int item) {
  switch (item) {
    // Item 0 stays pressed while items 2 and 3 take the place of the other main items;
    // UpdateMenuStep undoes this on cancel.
    case 0:
      m_Menu.PushDownItem(0);
      m_Menu.DisableItem(1);
      m_Menu.DisableItem(10);
      m_Menu.DisableItem(11);
      m_Menu.PushUpItem(2);
      m_Menu.PushUpItem(3);
      break;
    case 1: m_pOwner->Call(kLoadScene, 1, 30); break;
    case 2: m_pOwner->Jump(kNewGameScene, 1, 60); break;
    case 3: m_pOwner->Jump(kContinueScene, 1, 60); break;
    case 10: m_pOwner->Call(kConfigScene, 1, 30); break;
    // This only opens the dialog; Update reads the answer in a later frame.
    case 11: m_pDialog->Open(CConfirmDialog::kQuitGame); break;
    default: break;
  }
}

// Draws up to five logos, the current one first and then those of 2, 4, 6 and 8 steps earlier,
// each fainter. With a fade value of 200 the alphas are 200, 160, 120, 80 and 40. At step 3 only
// steps 3 and 1 exist, and the rest are skipped.
void CTitleScene::DrawLogoTrail(int w, int h) {
  CD3DDevice* device = GetD3DDevice();
  const int current = m_LogoScale.GetStep();
  if (device) device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  for (int n = 5; n >= 1; --n) {
    const int i = current - 2 * (5 - n);
    if (i < 0) continue;
    // A copy stepped back to i: the scene's own tween stays at its step.
    CQuadraticInterpolator scale = m_LogoScale;
    for (int k = current; k > i; --k) scale.StepBack();
    D3DMATRIX zoom, place, m;
    MatrixCentreZoom(&zoom, w, h, float(scale.GetValue()) * 0.001f);
    MatrixTranslation(&place, float(kLogoX), float(kLogoY), 0.0f);
    // The zoom is applied before the shift, so at scale 1.0 the logo rests at (136, 48), where
    // Draw puts it from step 2 on.
    MultiplyMatrix(&m, &zoom, &place);
    const int alpha = m_Fade.GetValue() * n / 5;
    m_Pictures[kLogo].DrawTransformedImage(&m, 0.0f, 0.0f, D3DCOLOR(alpha) << 24 | 0xFFFFFFu);
  }
  if (device) device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
}

void CTitleScene::Draw() {
  int w = 0, h = 0;
  ScreenSize(&w, &h);
  const D3DCOLOR white = 0xFFFFFFFFu;
  m_Pictures[kBackground].DrawImage(0.0f, 0.0f, white);
  for (const Particle& p : m_Particles) {
    if (!p.active) continue;
    D3DMATRIX s;
    MatrixScaling(&s, p.scale, p.scale, 0.0f);
    m_ParticlePictures[p.picture].DrawTransformedImageAdd(&s, p.x, p.y, white);
  }
  m_Pictures[kForeground].DrawImage(0.0f, 0.0f, white);
  m_Pictures[kLowerBand].DrawImage(0.0f, 400.0f, white);

  if (m_Step == 1)
    DrawLogoTrail(w, h);
  else if (m_Step >= 2)
    m_Pictures[kLogo].DrawImage(float(kLogoX), float(kLogoY), white);

  if (m_Step == 3) {
    const D3DCOLOR faded = D3DCOLOR(m_Fade.GetValue()) << 24 | 0xFFFFFFu;
    m_Pictures[kBottomLine].DrawImage(224.0f, 584.0f, faded);
    m_Pictures[kEmblem].DrawImage(264.0f, 272.0f, faded);
  } else if (m_Step >= 4) {
    m_Pictures[kBottomLine].DrawImage(224.0f, 584.0f, white);
    m_Pictures[kEmblem].DrawImage(264.0f, 272.0f, white);
  }

  if (m_Step == 3 || m_Step == 4) {
    // The sine swings the alpha between 1 and 255, so it never leaves the byte that is shifted
    // into the colour.
    const int alpha = int(float(FixedSin(m_PromptPhase & 511)) / 65536.0f * 127.0f) + 128;
    m_Pictures[kPrompt].DrawImage(160.0f, 448.0f, D3DCOLOR(alpha) << 24 | 0xFFFFFFu);
  } else if (m_Step == 5 && m_Blink.GetValue() % 4 < 2) {
    m_Pictures[kPrompt].DrawImage(160.0f, 448.0f, white);
  }

  CD3DDevice* device = GetD3DDevice();
  // Linear filtering is for the menu alone; point filtering is set again before the dialog is
  // drawn on top.
  if (device) device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  m_Menu.Draw();
  if (device) device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  m_pDialog->Draw();
}

void CTitleScene::Restore() {
  m_Menu.Restore();
  // The dialog is created in Start, so it is tested for null here and in Pause and Resume.
  if (m_pDialog) m_pDialog->Restore();
}

void CTitleScene::Pause() {
  m_Menu.Pause();
  if (m_pDialog) m_pDialog->Pause();
}

void CTitleScene::Resume() {
  m_Menu.Resume();
  if (m_pDialog) m_pDialog->Resume();
}
