/*
 * Plays two logo pictures as a chain of numbered steps, with music started once at the beginning.
 * Even steps prepare an interpolator through a Begin method and move on at once; odd steps advance
 * it each frame and move on when it ends. Draw reads the same step number to choose between black,
 * a fading picture and a fully visible one, so a step added to Update needs its place in Draw too.
 */
#include "scenes/game/logo_scene.h"

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "foundation/matrix.h"
#include "game/game_actions.h"
#include "game/game_main.h"

namespace {

const int kFadeFrames = 40;
const int kLastStep = 16;

}  // namespace

void CLogoScene::Start() {
  CSoundObject& bgm = m_pOwner->m_Bgm;
  bgm.Open("bgm\\bgm_022.ogg");
  m_pOwner->m_BgmVolumeShare = 1000;
  // A setting of 80 gives 80 * 1000 / 100 = 800; multiplying first keeps the integer division
  // exact.
  bgm.SetVolume(m_pOwner->m_SystemData.ConfigData[CGameMain::kConfigBgmVolume] * 1000 / 100);
  bgm.Play(false, 0.0);
}

void CLogoScene::BeginWait(int frames) {
  m_Wait.Set(0, frames, frames);
  ++m_Step;
}

void CLogoScene::StepWait() {
  m_Wait.StepForward();
  CInputActionMap& input = m_pOwner->m_ActionMap;
  if (m_Wait.IsAtEnd() || input.IsPushed(kActionOk) || input.IsPushed(kActionNo)) ++m_Step;
}

void CLogoScene::BeginFadeIn(const char* picture) {
  m_Picture.Release();
  m_Picture.LoadFromFile(picture, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  // Both ends are 1000, which Draw turns into a scale of 1.0.
  m_Scale.Set(1000, 1000, -kFadeFrames);
  m_Alpha.Set(0, 255, kFadeFrames);
  ++m_Step;
}

void CLogoScene::BeginFadeOut() {
  m_Scale.Set(1000, 1000, kFadeFrames);
  m_Alpha.Set(255, 0, kFadeFrames);
  ++m_Step;
}

void CLogoScene::StepFade() {
  m_Scale.StepForward();
  m_Alpha.StepForward();
  if (m_Scale.IsAtEnd() && m_Alpha.IsAtEnd()) ++m_Step;
}

void CLogoScene::Update() {
  if (m_pOwner->IsInTransition() || m_Step > kLastStep) return;
  switch (m_Step) {
    case -2: BeginWait(180); break;
    case 0: BeginFadeIn("obj\\a_000_000.bmp"); break;
    case 1: case 5: case 9: case 13: StepFade(); break;
    case 2: BeginWait(250); break;
    case 4: case 12: BeginFadeOut(); break;
    case 6: BeginWait(10); break;
    case 8: BeginFadeIn("obj\\a_000_001.bmp"); break;
    case 10: BeginWait(300); break;
    case 14: BeginWait(5); break;
    case -1: case 3: case 7: case 11: case 15: StepWait(); break;
    case kLastStep:
      m_pOwner->Jump(kTitleScene, 1, 60);
      // Moves past kLastStep, so the jump is requested once.
      ++m_Step;
      break;
    default: break;
  }
}

void CLogoScene::Draw() {
  m_pOwner->m_Renderer.Clear(0xFF000000u);
  switch (m_Step) {
    case 1: case 5: case 9: case 13: {
      CD3DDevice* device = GetD3DDevice();
      if (!device) return;
      UINT w = 0, h = 0;
      device->GetBackBufferSize(&w, &h);
      const float s = float(m_Scale.GetValue()) * 0.001f;
      D3DMATRIX m;
      MatrixCentreZoom(&m, w, h, s);
      device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
      // The alpha goes into the top byte: 128 gives 0x80FFFFFF.
      m_Picture.DrawTransformedImage(&m, 0.0f, 0.0f, D3DCOLOR(m_Alpha.GetValue()) << 24 | 0xFFFFFFu);
      device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
      break;
    }
    // Steps 4 and 12 are included because a frame is drawn between the end of the hold and the
    // fade-out setup; without them it would be black.
    case 2: case 3: case 4: case 10: case 11: case 12:
      m_Picture.DrawImage(0.0f, 0.0f, 0xFFFFFFFFu);
      break;
    default:
      break;
  }
}
