// The game's top-level object, which every scene reaches: it owns the frame
// timer, keyboard, mouse and action map, the system data, the two game-state
// records, the image cache, the system sounds and the music, the renderer
// front and the two script players; while its main loop runs it points to the
// scene controller, which the loop owns (null before and after the loop).
//
// Built, run and destroyed on the window thread (CGameApp::Main), after the
// window exists. The constructor loads the system data, the destructor saves
// it, whatever ended the run. The loop base brings up the window's sound
// device before the sounds below are built and releases it after they are
// gone; without a device (or without the files) the sounds stay silent.
//
// The main loop makes its scenes through a factory that the program installs
// with SetGameSceneFactoryMaker (the game's scenes sit above this library:
// InstallGameScenes in src/scenes); without one the loop logs it and ends the
// run.
//
// When the window has no usable Direct3D device at the start of the loop (the
// device creation failed, e.g. for a 0 x 0 window), the loop logs it and ends
// the run: nothing could ever be drawn.
#pragma once

#include <cstdint>

#include "app/app_base.h"
#include "app/frame_timer.h"
#include "app/input_action_map.h"
#include "app/keyboard.h"
#include "app/message_listener.h"
#include "app/mouse.h"
#include "files/game_state_record.h"
#include "files/system_data.h"
#include "d3d/renderer_facade.h"
#include "image/image_cache.h"
#include "sound/sound_object.h"

class CSceneController;
class CScriptPlayer;
class ISceneFactory;
class CStageObject;
class CDebugInfoOverlay;

class CGameMain : public CMainLoopBase, public IWindowMessageListener {
 public:
  CGameMain();
  ~CGameMain() override;
  CGameMain(const CGameMain&) = delete;
  CGameMain& operator=(const CGameMain&) = delete;

  // The main loop (run by CMainLoopBase::Run).
  void Main() override;

  // WM_PAINT: presents the painted rectangle; 1. Anything else: 0.
  int32_t OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  // Queue a scene command with a transition on the loop's controller; nothing
  // outside the loop.
  void Jump(int sceneId, int transitionId, int frames);
  // The calling scene stays, paused.
  void Call(int sceneId, int transitionId, int frames);
  void Return(int transitionId, int frames);
  bool IsInTransition();

  // Volume ConfigData[9] x 500 / 100, then play once from the start (stopping
  // the sound first when it still plays).
  void PlayDecideSound() { PlaySystemSound(0); }
  void PlayCancelSound() { PlaySystemSound(1); }
  void PlayCursorSound() { PlaySystemSound(2); }

  // Display mode from ConfigData[0], music volume from ConfigData[8], then the
  // system data's listeners are told.
  void ApplySettings();

  void SetActiveFlowScene(CStageObject* scene) { m_pActiveFlowScene = scene; }
  CStageObject* GetActiveFlowScene() { return m_pActiveFlowScene; }

  static const int kConfigDepth = 0;
  static const int kConfigBgmVolume = 8;
  static const int kConfigSystemSoundVolume = 9;

  CFrameTimer m_FrameTimer;
  CKeyboard m_Keyboard;
  CMouse m_Mouse;
  CInputActionMap m_ActionMap;
  CSceneController* m_pSceneController;
  CSystemData m_SystemData;
  CGameStateRecord m_PlayRecord;
  CGameStateRecord m_SnapshotRecord;
  CScriptPlayer* m_pScriptPlayer[2];
  CImageCache m_ImageCache;
  CSoundObject m_SystemSounds[3];
  CStageObject* m_pActiveFlowScene;
  CRendererFacade m_Renderer;
  CSoundObject m_Bgm;
  int32_t m_BgmVolumeShare;
  int32_t m_FlowSceneCount;
  int32_t m_ExtraFlag;

 private:
  void PlaySystemSound(int index);
  // One frame of the loop, active or not.
  void ActiveFrame(CDebugInfoOverlay* overlay);
  void InactiveFrame();
  void DrawFrame(CDebugInfoOverlay* overlay);
};

// Makes the main loop's scene factory for a main object; the loop deletes it
// when it ends. Set before the loop starts; null removes it.
typedef ISceneFactory* (*GameSceneFactoryMaker)(CGameMain* owner);
void SetGameSceneFactoryMaker(GameSceneFactoryMaker maker);
