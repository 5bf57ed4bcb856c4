// The two reading sub-scenes of the story flow.
//
// CFlowAdvScene (kinds 1 and 2): the running scenario script of script player
// 0 (the story) or 1, its stage and message window, with the gauge panel and
// the confirmation dialog over them (the shared reading frame of
// CFlowMessageScene). Once the script has ended and no transition runs, it
// applies the pending gauge points and advances the story, once; it then
// keeps drawing until the next step's Jump replaces it.
//
// CFlowChoiceScene (kind 7): the choice card over the still stage of the last
// script: a dimmed screen, the panel "obj\h_000_000.bmp" at (144, 88), the
// hint sheet (LocalSystemString[110], 4 x 1 cells) at (464, 104) showing the
// hint cell of the choice under the cursor (LocalSystemData[140 + i], cell 0
// over none), and two or three pulsing choice buttons (LocalSystemString[100
// + i], one column of five cells) at (272, 262) / (272, 324), or (272, 208) /
// (272, 270) / (272, 332). It zooms in from half size over 15 frames (alpha
// 0 to 255), takes one pick (the route LocalSystemData[131], 30 frames of
// locked input, the snapshot), zooms out and advances the story. The count of
// choices comes from the record (LocalSystemData[130]) and is clamped to
// 0..3: a card without choices can only be left through the dialog, the
// menus or the back button. It never looks at the end of the script.
//
// Window thread only.
#pragma once

#include <memory>

#include "foundation/interpolator.h"
#include "image/single_texture_image.h"
#include "image/tiled_texture_image.h"
#include "scenes/game/flow_sub_scene.h"
#include "ui/button.h"
#include "ui/menu_item_group.h"

class CFlowAdvScene : public CFlowMessageScene {
 public:
  // player 0 the story (kind 1), 1 the replay player (kind 2).
  CFlowAdvScene(CStoryFlowScene* owner, int player) : CFlowMessageScene(owner, player) {}

  void Start() override;
  void Update() override;
  void Draw() override;
  // The save thumbnail's form: small layers and the message window.
  void DrawDefault() override;
  void Restore() override;
  void Pause() override;
  void Resume() override;

  bool IsDone() const { return m_Done; }

 private:
  bool m_Done = false;
};

class CFlowChoiceScene : public CFlowMessageScene {
 public:
  enum State { kZoomIn = 0, kZoomingIn = 1, kChoosing = 2, kZoomingOut = 3, kAdvance = 4, kDone = 5 };

  explicit CFlowChoiceScene(CStoryFlowScene* owner) : CFlowMessageScene(owner, 0) {}
  ~CFlowChoiceScene() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  // The save thumbnail's form: small layers, message window and the choice
  // buttons, without the panel and the hint.
  void DrawDefault() override;
  void Restore() override;
  void Pause() override;
  void Resume() override;

  int GetState() const { return m_State; }
  int GetChoiceCount() const { return m_Count; }
  CMenuItemGroup& GetMenu() { return m_Menu; }
  // The hint cell drawn now: that of the last choice under the cursor, -1
  // over none.
  int HintCell();

 private:
  // zooming: through the zoom about the screen centre, with the alpha.
  void DrawCard(bool zooming, int alpha, float scale);

  std::unique_ptr<CTiledTextureImage> m_pPanel;
  std::unique_ptr<CTiledTextureImage> m_pHintSheet;
  CCellImage m_HintCells;
  std::unique_ptr<CTiledTextureImage> m_pChoiceImages[3];
  CAnimatedButton m_Buttons[3];
  CMenuItemGroup m_Menu;
  int m_Count = 0;
  int m_State = kZoomIn;
  CQuadraticInterpolator m_Scale;
  CLinearInterpolator m_Alpha;
};
