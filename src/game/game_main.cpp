#include "game/game_main.h"

#include <memory>

#include "app/app_environment.h"
#include "app/scene_controller.h"
#include "app/script_tool_link.h"
#include "d3d/d3d_device.h"
#include "foundation/logger.h"
#include "foundation/thread_registry.h"
#include "game/debug_info_overlay.h"
#include "game/game_actions.h"
#include "game/game_test_hooks.h"
#include "image/d3d_texture.h"
#include "adv/script_player.h"
#include "platform/win32/window.h"
#include "transition/stage_effect_provider.h"
#include "transition/transition_factory.h"

namespace {

const char* const kSystemSoundFiles[3] = {"sys\\001.ogg", "sys\\002.ogg", "sys\\004.ogg"};
// ConfigData[100] to [112], the volumes of voice types 0 to 12, are set
// at every start to their default, on (100): the player's per-character
// switches last one run, and a configuration saved by a build that cleared
// them to 0 would otherwise keep every voice silent.
const int kVolatileConfigFirst = 100;
const int kVolatileConfigLast = 112;
const int kVoiceTypeOn = 100;
const int kStartScene = 8;
const int kToolStartScene = 1;
const uint32_t kInputLockFrames = 2;

GameFrameHook g_FrameHook = nullptr;
GameSceneMaker g_SceneMaker = nullptr;
GameSceneFactoryMaker g_SceneFactoryMaker = nullptr;

}  // namespace

void SetGameFrameHook(GameFrameHook hook) { g_FrameHook = hook; }
void SetGameSceneMaker(GameSceneMaker maker) { g_SceneMaker = maker; }
GameSceneMaker GetGameSceneMaker() { return g_SceneMaker; }
void SetGameSceneFactoryMaker(GameSceneFactoryMaker maker) { g_SceneFactoryMaker = maker; }

CGameMain::CGameMain()
    : m_pSceneController(nullptr),
      m_pScriptPlayer{nullptr, nullptr},
      m_pActiveFlowScene(nullptr),
      m_BgmVolumeShare(0),
      m_FlowSceneCount(0),
      m_ExtraFlag(0) {
  m_FrameTimer.SetFPS(GetSettings().GetInt("FPS"));
  BindGameActions(m_ActionMap, &m_Keyboard, &m_Mouse);
  m_SystemData.Load();
  AddWindowListener(this, nullptr);
  for (int i = 0; i < 2; ++i)
    m_pScriptPlayer[i] = new CScriptPlayer(m_SystemData, m_ImageCache, m_ActionMap, m_Mouse, i == 1);
}

CGameMain::~CGameMain() {
  for (CScriptPlayer*& player : m_pScriptPlayer) {
    delete player;
    player = nullptr;
  }
  RemoveWindowListener(this, nullptr);
  m_SystemData.Save();
}

int32_t CGameMain::OnMessage(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_PAINT) return 0;
  PAINTSTRUCT paint = {};
  BeginPaint(hwnd, &paint);
  RECT r = paint.rcPaint;
  EndPaint(hwnd, &paint);
  m_Renderer.PresentRect(r.left, r.top, r.right, r.bottom);
  return 1;
}

void CGameMain::Jump(int sceneId, int transitionId, int frames) {
  if (!m_pSceneController) return;
  m_pSceneController->Jump(sceneId);
  m_pSceneController->StartTransition(transitionId, frames);
}

void CGameMain::Call(int sceneId, int transitionId, int frames) {
  if (!m_pSceneController) return;
  m_pSceneController->CallKeep(sceneId);
  m_pSceneController->StartTransition(transitionId, frames);
}

void CGameMain::Return(int transitionId, int frames) {
  if (!m_pSceneController) return;
  m_pSceneController->Return();
  m_pSceneController->StartTransition(transitionId, frames);
}

bool CGameMain::IsInTransition() { return m_pSceneController && m_pSceneController->IsInTransition(); }

void CGameMain::PlaySystemSound(int index) {
  m_SystemSounds[index].SetVolume(m_SystemData.ConfigData[kConfigSystemSoundVolume] * 500 / 100);
  m_SystemSounds[index].Play(false, 0.0);
}

void CGameMain::ApplySettings() {
  if (m_SystemData.ConfigData[kConfigDepth] != GetDisplayDepth())
    SetDisplayMode(m_SystemData.ConfigData[kConfigDepth]);
  m_Bgm.SetVolume(m_BgmVolumeShare * m_SystemData.ConfigData[kConfigBgmVolume] / 100);
  m_SystemData.NotifyChanged();
}

void CGameMain::Main() {
  for (int i = 0; i < 3; ++i) {
    // A sound that does not open (no file, no sound device) stays silent.
    if (!m_SystemSounds[i].Open(kSystemSoundFiles[i]))
      LogPrintf("CGameMain::Main() システムサウンドを開けません<%s>", kSystemSoundFiles[i]);
  }
  for (int i = kVolatileConfigFirst; i <= kVolatileConfigLast; ++i) m_SystemData.ConfigData[i] = kVoiceTypeOn;
  ApplySettings();

  // When the device could not be created (every device type refused, e.g. for
  // a 0 x 0 window) nothing can ever be drawn: end the run cleanly instead of
  // retrying a reset every frame behind an empty window.
  CD3DDevice* device = m_Renderer.GetDevice();
  if (!device || !device->GetD3DDevice8()) {
    LogPrintf("CGameMain::Main() Direct3Dデバイスを作成できないため終了します");
    RequestStop();
    return;
  }

  std::unique_ptr<ISceneFactory> sceneFactory(g_SceneFactoryMaker ? g_SceneFactoryMaker(this) : nullptr);
  if (!sceneFactory) {
    LogPrintf("CGameMain::Main() シーンファクトリがないため終了します");
    RequestStop();
    return;
  }

  CDebugInfoOverlay* overlay = GetSettings().GetInt("DebugMode") != 0 ? new CDebugInfoOverlay : nullptr;
  // The stages' transiter and motion blur come from the transition library; the
  // provider outlives the controller and its stages.
  CTransitionEffectProvider effects;
  SetStageEffectProvider(&effects);
  // The device's texture pool makes its render textures (transitions, the
  // save thumbnail, motion blur) through the image layer's factory.
  InstallD3DTextureFactory();
  {
    CTransitionFactory transitionFactory;
    CSceneController controller;
    controller.SetSceneFactory(sceneFactory.get());
    controller.SetTransitionFactory(&transitionFactory);
    m_pSceneController = &controller;

    m_pSceneController->Jump(GetScriptToolLink()->IsToolMode() ? kToolStartScene : kStartScene);
    m_pSceneController->StartTransition(0, 0);

    while (IsAlive()) {
      if (g_FrameHook) g_FrameHook(this);
      // The player may have switched between window and full screen through
      // the window itself.
      if (m_SystemData.ConfigData[kConfigDepth] != GetDisplayDepth()) {
        m_SystemData.ConfigData[kConfigDepth] = GetDisplayDepth();
        ApplySettings();
      }
      CWindowBase* window = GetApp() ? GetApp()->GetWindow() : nullptr;
      bool active = window && window->IsActive() && !window->IsMinimized() && GetHWnd() == GetFocus();
      if (active)
        ActiveFrame(overlay);
      else
        InactiveFrame();
    }
    m_pSceneController = nullptr;
  }
  SetStageEffectProvider(nullptr);
  delete overlay;
}

void CGameMain::ActiveFrame(CDebugInfoOverlay* overlay) {
  if (overlay) overlay->BeginFrame();
  m_Keyboard.Update();
  m_Mouse.Update();
  if (m_Renderer.IsDeviceLost()) m_Renderer.Reset();
  if (m_Renderer.TakeReset()) m_pSceneController->Restore();
  m_FrameTimer.BeginFrame();
  m_pSceneController->Update();
  m_FrameTimer.CheckFrameTime();
  DrawFrame(overlay);
  m_FrameTimer.WaitNextFrame();
}

void CGameMain::InactiveFrame() {
  // Swallows the click or key that brings the window back.
  m_Keyboard.LockForFrames(kInputLockFrames);
  m_Mouse.LockForFrames(kInputLockFrames);
  if (m_Renderer.IsDeviceLost()) m_Renderer.Reset();
  if (m_Renderer.TakeReset()) {
    CWindowBase* window = GetApp() ? GetApp()->GetWindow() : nullptr;
    if (!window || !window->IsMinimized()) m_pSceneController->Restore();
  }
  DrawFrame(nullptr);
  m_FrameTimer.WaitNextFrame();
}

void CGameMain::DrawFrame(CDebugInfoOverlay* overlay) {
  if (m_FrameTimer.IsSkipFrame() || m_Renderer.IsDeviceLost()) return;
  if (!m_Renderer.BeginScene()) return;
  m_pSceneController->Draw();
  if (overlay) overlay->Draw();
  m_Renderer.EndScene();
  m_Renderer.Present();
  if (overlay) overlay->EndFrame();
}
