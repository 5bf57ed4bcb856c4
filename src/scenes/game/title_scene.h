// CTitleScene (id 9): the title logo zooms in with a trail, a prompt pulses
// until the confirm or cancel press, then the main menu of 12 items flies in
// over rising sparkles. Items: 0 start (opens the choice between 2 "from the
// beginning" and 3 "continue"), 1 load (Call 10), 2 Jump 22, 3 Jump 23, 4-9
// disabled for good, 10 configuration (Call 15), 11 quit (asks, kind 0; yes
// Jumps 20). Cancel in the menu closes the start choice when it is open,
// otherwise goes back to the prompt.
//
// Steps: 0 logo zoom set up, 1 zoom (60 frames), 2 fade set up, 3 line and
// emblem fade in (15), 4 prompt pulse (phase + 4 a frame), 5 blink (20), 6
// menu Show, 7 the menu.
//
// Sparkles: up to 1500, five spawn tries of 1 in 40 a frame from the bottom
// edge, drifting up; a sparkle that leaves the screen by more than its
// picture's size ends. The generator is one CRandom shared by every title
// scene. Pictures that do not load draw nothing; their buttons stay invalid
// and never react. Window thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/stage_object.h"
#include "foundation/interpolator.h"
#include "image/single_texture_image.h"
#include "image/tiled_texture_image.h"
#include "ui/button.h"
#include "ui/menu_item_group.h"

class CAppearEffect;
class CConfirmDialog;
class CGameMain;

class CTitleScene : public CStageObject {
 public:
  struct Particle {
    bool active = false;
    int32_t picture = 0;
    float x = 0.0f, y = 0.0f, vx = 0.0f, vy = 0.0f, scale = 1.0f;
  };

  explicit CTitleScene(CGameMain* owner);
  ~CTitleScene() override;
  CTitleScene(const CTitleScene&) = delete;
  CTitleScene& operator=(const CTitleScene&) = delete;

  void Start() override;
  void Update() override;
  void Draw() override;
  // The menu and the dialog.
  void Restore() override;
  void Pause() override;
  void Resume() override;
  void End() override {}

  int GetStep() const { return m_Step; }
  CMenuItemGroup& GetMenu() { return m_Menu; }
  CConfirmDialog* GetDialog() { return m_pDialog; }
  int CountActiveParticles() const;
  // One sparkle update (spawn tries, then moves).
  void UpdateParticles();

  static constexpr int kItemCount = 12;
  static constexpr int kParticleCount = 1500;
  static constexpr int kPictureCount = 9;

 private:
  void OnItemPushed(int item);
  void UpdateMenuStep();
  void DrawLogoTrail(int w, int h);

  CGameMain* m_pOwner;
  CTiledTextureImage m_Pictures[kPictureCount];
  int32_t m_Step = 0;
  CLinearInterpolator m_Blink;
  CQuadraticInterpolator m_LogoScale;
  CLinearInterpolator m_Fade;
  int32_t m_PromptPhase = 0;
  CMenuItemGroup m_Menu;
  CAnimatedButton m_Buttons[kItemCount];
  CTiledTextureImage m_HoverPictures[kItemCount];
  CAppearEffect* m_pHover[kItemCount] = {};
  CConfirmDialog* m_pDialog = nullptr;
  CSingleTextureImage m_ParticlePictures[3];
  std::vector<Particle> m_Particles;
};
