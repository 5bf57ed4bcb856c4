// CTalkScene: the ADV play inside a game system. Kind 1 ("Talk") plays the
// story with script player 0, kind 2 ("Talk_PlayView") a replay with script
// player 1; the game system hands the script to the player before the scene
// opens. Every frame the scene routes the input to the player, turns the
// message window's buttons into menu scenes, skip and auto mode, hiding the
// windows, the backlog and voice replay, asks through its confirmation box
// before going to the title or quitting (ConfigData[14]), opens a menu scene
// on a right click the player does not take (ConfigData[11]: 1
// configuration, 3 save, 4 load), and returns once the script has ended.
//
// Update, in this order ("in transition": the game system's controller runs
// or has queued a transition; "box busy": the box is open or animating):
//  1. the box gets the mouse and action 0 unless quitting or in transition
//     (then the far point without press), then updates;
//  2. while quitting the 60-step fade to black steps; at its end the
//     application quits without the close query;
//  3. action 1 with the box open and still: cancel sound, the box closes,
//     message buttons 7 and 8 are pushed up;
//  4. the player gets the input unless in transition, quitting or the box
//     busy, then updates and updates its message buttons;
//  5. the right-click menu (above), when the player did not take the input,
//     its window is visible and nothing else blocks;
//  6.-8. the box's buttons: yes quits (box kind 0) or goes to the title (1);
//     no closes the box;
//  9.-10. the message buttons 0..11 (cursor sound on entry; save, load,
//     stop voices, skip, auto, hide, configuration, title, exit, backlog
//     older and newer, voice replay);
//  11. once the script has ended and no transition runs: ReturnScene(0, 0),
//     queued only once.
// Menu scenes open with CallSystemScene over transition 1 (20 frames).
//
// A box whose question does not load (no "cfg\MessageBox.ini", no plate)
// would open invisible and block every input until a right click: the title
// and exit buttons then act at once, as with the confirmations off.
//
// Restore, Pause and Resume go to the box and to the scene's own player.
// Without script players (the game system has no mouse or action map) the
// scene only draws black and never returns. Window thread only; the game
// system outlives the scene.
#pragma once

#include <memory>

#include "files/system_data.h"
#include "foundation/interpolator.h"
#include "scripting/system_scene_factory.h"
#include "ui/message_box_dialog.h"

class CScriptPlayer;

class CTalkScene : public CSystemSceneBase, public ISystemDataListener {
 public:
  // Message-window button roles.
  enum {
    kButtonSave = 0,
    kButtonLoad = 1,
    kButtonStopVoice = 2,
    kButtonSkip = 3,
    kButtonAuto = 4,
    kButtonHide = 5,
    kButtonConfig = 6,
    kButtonTitle = 7,
    kButtonExit = 8,
    kButtonLogOlder = 9,
    kButtonLogNewer = 10,
    kButtonVoice = 11,
    kButtonCount = 12,
  };
  // Questions of the confirmation box.
  static constexpr int kBoxExit = 0;
  static constexpr int kBoxTitle = 1;
  static constexpr int kQuitFadeSteps = 60;
  static constexpr int kQuitSoundFadeMs = 1000;

  explicit CTalkScene(bool replay) : m_Replay(replay) {}
  ~CTalkScene() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override;
  void Resume() override;
  void End() override;
  void DrawDefault() override;

  // The Talk scenes do not follow the settings.
  void OnSystemDataChanged(CSystemData&) override {}

  bool IsReplay() const { return m_Replay; }
  bool IsQuitting() const { return m_Quitting; }
  bool HasReturned() const { return m_Returned; }
  int GetFadeValue() const { return m_Fade.GetValue(); }
  CMessageBoxDialog* GetMessageBox() { return m_pMessageBox.get(); }

 private:
  CScriptPlayer* Player() const;
  bool BoxBusy() const;
  void StopVoices();
  // Asks through the box when the confirmations are on and the question
  // loads; else acts at once.
  void Ask(int boxKind);
  void GoToTitle();
  void StartQuitting();
  void ResetTitleAndExitButtons();
  void UpdateMessageButtons();

  bool m_Replay;
  bool m_Returned = false;
  std::unique_ptr<CMessageBoxDialog> m_pMessageBox;
  // The question the box was loaded with.
  int m_BoxKind = kBoxExit;
  bool m_Quitting = false;
  CLinearInterpolator m_Fade;
  bool m_Listening = false;
};
