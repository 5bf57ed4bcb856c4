// The base of every sub-scene of the story flow, and the reading frame the
// ADV play and choice sub-scenes share.
//
// CFlowSubScene holds the owning flow scene (set by the sub-scene factory),
// through which a sub-scene reaches the game object, the gauge panel and the
// flow operations, and reads the frame's input: the cursor (the mouse in
// client coordinates), click (action 0 pushed this frame) and right-click
// (action 1 pushed).
//
// CFlowMessageScene runs, once a frame, the steps both reading sub-scenes
// share, with P the scene's script player:
//  1-3 the confirmation dialog takes the cursor and click (no input while a
//      transition runs); while it is open and still: a right-click or "no"
//      closes it, "yes" jumps to the title (kind 1, scene 21) or quits (kind
//      0, scene 20) over 60 frames; each of these pushes up the "Title" and
//      "Exit" buttons;
//  4   with the dialog closed and no transition: P.HandleInput with the
//      frame's input and the gauge panel's hover, else both get no input;
//  5-6 P's Update and message buttons; the panel's alpha follows the message
//      window (0 while P's windows are hidden) and the panel updates;
//  7   the right-click menu (by ConfigData[11]: 1 configuration, 3 save (not
//      for the replay player), 4 load), only when HandleInput left the input
//      unused, the message window is visible and the dialog closed;
//  8   for the story player: the "BackSelection" button is enabled exactly
//      while the snapshot record is valid;
//  9   the message-window buttons by role (save, load, back to the last
//      choice, skip, auto, hide, config, title, exit, backlog, voice).
// A menu scene is called over the flow (Call, 30-frame fade); the flow stays
// paused underneath. Window thread only.
#pragma once

#include <memory>

#include "app/stage_object.h"

class CConfirmDialog;
class CFlowMenuLayer;
class CGameMain;
class CScriptPlayer;
class CStoryFlowScene;

class CFlowSubScene : public CStageObject {
 public:
  explicit CFlowSubScene(CStoryFlowScene* owner) : m_pOwner(owner) {}
  CStoryFlowScene* GetOwner() { return m_pOwner; }

  void Start() override {}
  void Update() override {}
  void Draw() override {}
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

 protected:
  CGameMain* Game();
  CFlowMenuLayer* Panel();
  int Cursor(int* x, int* y);
  bool Clicked();
  bool RightClicked();
  // The flow's or the game's transition runs or is pending.
  bool InTransition();
  // Black, opaque.
  void ClearScreen();
  // Keyboard and mouse locked for the frames.
  void LockInput(int frames);

  CStoryFlowScene* m_pOwner;
};

class CFlowMessageScene : public CFlowSubScene {
 public:
  // Scene ids of the game the reading scenes reach.
  static constexpr int kLoadScene = 10;
  static constexpr int kSaveScene = 11;
  static constexpr int kConfigScene = 15;
  static constexpr int kQuitScene = 20;
  static constexpr int kTitleScene = 21;
  static constexpr int kBackToChoiceScene = 25;

  // player: 0 the story's script player, 1 the replay player.
  CFlowMessageScene(CStoryFlowScene* owner, int player);
  ~CFlowMessageScene() override;

  CConfirmDialog* GetDialog() { return m_pDialog.get(); }
  CScriptPlayer* GetPlayer();

 protected:
  // The dialog, and the chapter's decoration on both script players.
  void StartReading();
  // Steps 1 to 6; true when HandleInput took the input.
  bool UpdateReading();
  void RightClickMenu(bool consumed);
  void FollowSnapshot();
  void MessageButtons();
  void StopVoices();
  void CallScene(int id);
  void JumpScene(int id, int frames);
  bool DialogIdle();

  int m_Player;
  std::unique_ptr<CConfirmDialog> m_pDialog;
};
