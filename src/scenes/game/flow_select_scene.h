// CFlowSelectScene (story flow sub-scene kind 6): six buttons over the story
// stage whose pick becomes the route (LocalSystemData[131]).
//
// Pictures: background "obj\g_000_000.bmp", default face "obj\g_000_002.bmp",
// front "obj\g_000_001.bmp", faces of buttons 0..5 "obj\g_000_003.bmp" ..
// "obj\g_000_008.bmp", the 6 x 4 button sheet "obj\g_000_009.bmp" (button i
// uses column i: rows 0, 1, 2, 2, 3 for normal, over, held, held-over,
// disabled); clicks count only on non-transparent pixels. Per button i the
// record's LocalSystemData[110 + i] says: -1 disabled, above 0 a badge
// "obj\g_000_%03d.bmp" numbered v + 9 (1 x 3 cells: normal, over, held),
// 0 no badge.
//
// The screen slides in (from above and from the right, 20 frames, fast at
// first) and fades in, takes one pick (snapshot, 30 frames of locked input),
// slides and fades out, then advances the story every update until the next
// step's Jump replaces it. Meanwhile script player 0 keeps running with no
// input and its frame held. With all buttons disabled the screen can only be
// left through the game's other scenes. Window thread only.
#pragma once

#include <memory>

#include "foundation/interpolator.h"
#include "image/single_texture_image.h"
#include "image/tiled_texture_image.h"
#include "scenes/game/flow_sub_scene.h"
#include "ui/button.h"
#include "ui/menu_item_group.h"

class CFlowSelectScene : public CFlowSubScene {
 public:
  static constexpr int kButtons = 6;

  explicit CFlowSelectScene(CStoryFlowScene* owner) : CFlowSubScene(owner) {}
  ~CFlowSelectScene() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;

  int GetState() const { return m_State; }
  CMenuItemGroup& GetMenu() { return m_Menu; }
  bool HasBadge(int i) const { return i >= 0 && i < kButtons && m_pBadges[i] != nullptr; }

 private:
  // The badge look of button i: 2 held, 1 under the cursor, else 0.
  int BadgeLook(int i);
  void DrawBadges(int dy, uint32_t colour);

  int m_State = 0;
  CQuadraticInterpolator m_SlideY;
  CQuadraticInterpolator m_SlideX;
  CLinearInterpolator m_Alpha;
  std::unique_ptr<CTiledTextureImage> m_pBackground;
  std::unique_ptr<CTiledTextureImage> m_pDefault;
  std::unique_ptr<CTiledTextureImage> m_pFront;
  std::unique_ptr<CTiledTextureImage> m_pFaces[kButtons];
  CMenuItemGroup m_Menu;
  std::unique_ptr<CTiledTextureImage> m_pButtonSheet;
  CButton m_Buttons[kButtons];
  std::unique_ptr<CTiledTextureImage> m_pBadges[kButtons];
  CCellImage m_BadgeCells[kButtons];
};
