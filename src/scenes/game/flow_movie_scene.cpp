/*
 * Two sub-scenes that play without a choice and then hand control back to the flow. The movie
 * scene polls its player each update and asks the flow to end it once; the picture scene steps
 * through numbered states and calls AdvanceStory itself. Both stand still while a transition runs,
 * so their timing and input start after the fade-in.
 */
#include "scenes/game/flow_movie_scene.h"

#include <cstdio>

#include "adv/script_player.h"
#include "d3d/d3d_device.h"
#include "game/game_main.h"
#include "image/texture_draw.h"
#include "scenes/game/flow_picture.h"
#include "scenes/game/story_flow_scene.h"

namespace {

const int kConfigMovieVolume = 8;
const int kEndFadeTransition = 1;
const int kEndFadeFrames = 30;
const float kMovieScale = 1.25f;

// A missing script player counts as not skipping.
bool PlayerSkipping(CGameMain* game) {
  CScriptPlayer* player = game->m_pScriptPlayer[0];
  return player && player->IsSkipping();
}

}  // namespace

// ---- CFlowMovieScene ----

void CFlowMovieScene::Start() {
  const std::string& path = m_pOwner->GetRecord().LocalSystemString[CStoryFlowScene::kStringMovie];
  m_Movie.Open(path.c_str());
  m_Movie.SetVolume(Game()->m_SystemData.ConfigData[kConfigMovieVolume] * 10);
  m_Movie.Play();
}

void CFlowMovieScene::Update() {
  if (m_Ended || InTransition()) return;
  const bool ended = Clicked() || RightClicked() || !m_Movie.IsPlaying() || m_Movie.IsPaused() ||
                     !m_Movie.IsOpen() || m_Movie.IsStopped() ||
                     m_Movie.GetCurrentPosition() >= m_Movie.GetDuration() || PlayerSkipping(Game());
  if (!ended) return;
  // The movie is only muted, not stopped, so Draw can go on showing its frames during the closing
  // fade. m_Ended keeps later updates from asking for the end again.
  m_Movie.SetVolume(0);
  m_Ended = true;
  m_pOwner->EndSubScene(kEndFadeTransition, kEndFadeFrames);
}

void CFlowMovieScene::Draw() {
  if (!m_Movie.IsOpen()) return;
  // The lock lives until Draw returns, so it covers all use of the texture.
  CMovieTextureLock lock(&m_Movie);
  CD3DTexture* texture = lock.Get();
  if (!texture) return;
  const SIZE size = texture->GetSize();
  if (size.cx == 800 && size.cy == 600) {
    texture->DrawImage(0.0f, 0.0f, 0xffffffffu);
    return;
  }
  CD3DDevice* device = Game()->m_Renderer.GetDevice();
  // 2 is linear and 1 point filtering in Direct3D; point filtering is put back for whatever is
  // drawn next.
  if (device) device->SetTextureFilter(0, 2, 2);
  CFloatRect src{0.0f, 0.0f, float(size.cx), float(size.cy)};
  CFloatRect dst{0.0f, 0.0f, float(size.cx) * kMovieScale, float(size.cy) * kMovieScale};
  texture->DrawRect(dst, src, 0xffffffffu);
  if (device) device->SetTextureFilter(0, 1, 1);
}

// ---- CFlowImageScene ----

void CFlowImageScene::Start() {
  char name[32];
  const int chapter = m_pOwner->GetRecord().LocalSystemData[CStoryFlowScene::kSlotChapter];
  std::snprintf(name, sizeof name, m_Series == 0 ? "obj\\e_000_%03d.bmp" : "obj\\e_001_%03d.bmp", chapter);
  m_pPicture = LoadFlowPicture(name);
}

void CFlowImageScene::Update() {
  if (InTransition()) return;
  // Even states up to 6 set a timer, odd ones wait for it. States 1 and 5 share the fade code, and
  // the increment leads to 2 (hold) or 6 (pause). State 8 advances the story once, and 9 does
  // nothing more.
  switch (m_State) {
    case 0:
      m_Alpha.Set(0, 255, 60);
      m_State = 1;
      break;
    case 1:
    case 5:
      m_Alpha.StepForward();
      if (m_Alpha.IsAtEnd()) ++m_State;
      break;
    case 2:
      // Only the length matters here: the value stays 0 and IsAtEnd serves as a 300-update clock.
      m_Timer.Set(0, 0, 300);
      m_State = 3;
      break;
    case 3:
      m_Timer.StepForward();
      if (m_Timer.IsAtEnd() || Clicked() || RightClicked() || PlayerSkipping(Game())) m_State = 4;
      break;
    case 4:
      m_Alpha.Set(255, 0, 60);
      m_State = 5;
      break;
    case 6:
      m_Timer.Set(0, 0, 10);
      m_State = 7;
      break;
    case 7:
      m_Timer.StepForward();
      if (m_Timer.IsAtEnd()) m_State = 8;
      break;
    case 8:
      m_pOwner->AdvanceStory();
      m_State = 9;
      break;
    default:
      break;
  }
}

// States 0 and 6 onward show just the cleared screen, so the picture neither flashes before its
// fade-in nor returns after its fade-out.
void CFlowImageScene::Draw() {
  ClearScreen();
  if (!m_pPicture) return;
  if (m_State == 1 || m_State == 5) {
    m_pPicture->DrawImage(0.0f, 0.0f, WhiteWithAlpha(m_Alpha.GetValue()));
  } else if (m_State >= 2 && m_State <= 4) {
    m_pPicture->DrawImage(0.0f, 0.0f, 0xffffffffu);
  }
}
