// The game's first scenes: CLogoScene (id 8) fades two logo pictures in and
// out over music, then jumps to the title (id 9); CEmptyScene (ids 12-14)
// does nothing, standing behind the save and load screen's three disabled
// items.
//
// Logo steps (frames at 60 a second): -2/-1 a black wait of 180 frames, 0
// logo 1 ("obj\a_000_000.bmp") set up, 1 fade in over 40, 2/3 held 250, 4
// fade-out set up, 5 fade out over 40, 6/7 black 10, 8 logo 2
// ("obj\a_000_001.bmp"), 9 in over 40, 10/11 held 300, 12/13 out over 40,
// 14/15 black 5, 16 the jump; idle after. A wait ends early on the confirm
// or cancel press; fades cannot be skipped. Nothing happens during a scene
// transition. A picture that does not load draws nothing; the steps run on.
// Window thread only.
#pragma once

#include <cstdint>

#include "app/stage_object.h"
#include "foundation/interpolator.h"
#include "image/tiled_texture_image.h"

class CGameMain;

class CEmptyScene : public CStageObject {
 public:
  void Start() override {}
  void Update() override {}
  void Draw() override {}
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}
};

class CLogoScene : public CStageObject {
 public:
  explicit CLogoScene(CGameMain* owner) : m_pOwner(owner) {}
  ~CLogoScene() override = default;

  // Opens "bgm\bgm_022.ogg" in the owner's music at ConfigData[8] x 10 and
  // plays it once.
  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

  int GetStep() const { return m_Step; }

  static constexpr int kTitleScene = 9;

 private:
  // Sets up a wait of frames and moves on.
  void BeginWait(int frames);
  // True when the wait ended (counter at its end or a press); moves on then.
  void StepWait();
  void BeginFadeIn(const char* picture);
  void BeginFadeOut();
  void StepFade();

  CGameMain* m_pOwner;
  CTiledTextureImage m_Picture;
  int32_t m_Step = -2;
  CQuadraticInterpolator m_Scale;
  CLinearInterpolator m_Alpha;
  CLinearInterpolator m_Wait;
};
