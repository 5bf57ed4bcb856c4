// The story flow's movie, picture and route-selection sub-scenes.
//
// CFlowMovieScene (kind 3): plays the movie named by LocalSystemString[120]
// at the movie volume (ConfigData[8] x 10). Outside a transition it ends on a
// click or right-click, when the movie no longer plays (also when it could
// not be opened), has reached its duration, or script player 0 skips: the
// volume goes to 0 and the flow ends the sub-scene with a 30-frame fade.
// An 800 x 600 movie is drawn as it is, any other size scaled by 1.25 with
// linear filtering (640 x 480 fills the screen).
//
// CFlowImageScene (kinds 4 and 5): "obj\e_000_%03d.bmp" (kind 4) or
// "obj\e_001_%03d.bmp" (kind 5) of the chapter fades in over 60 frames,
// holds 300 (a click, right-click or skipping ends the hold), fades out over
// 60, waits 10 and advances the story. A missing picture draws black for the
// same time.
//
// CFlowSelectScene (kind 6): six buttons over the story stage whose pick
// becomes the route; see flow_select_scene.h.
//
// Window thread only; the movie's frames come from its streaming thread.
#pragma once

#include <memory>

#include "foundation/interpolator.h"
#include "image/tiled_texture_image.h"
#include "scenes/game/flow_sub_scene.h"
#include "sound/movie_player.h"

class CFlowMovieScene : public CFlowSubScene {
 public:
  explicit CFlowMovieScene(CStoryFlowScene* owner) : CFlowSubScene(owner) {}

  void Start() override;
  void Update() override;
  void Draw() override;

  CMoviePlayer& GetMovie() { return m_Movie; }
  bool IsEnded() const { return m_Ended; }

 private:
  CMoviePlayer m_Movie;
  bool m_Ended = false;
};

class CFlowImageScene : public CFlowSubScene {
 public:
  // series 0: "obj\e_000_%03d.bmp" (kind 4), 1: "obj\e_001_%03d.bmp" (kind 5).
  CFlowImageScene(CStoryFlowScene* owner, int series) : CFlowSubScene(owner), m_Series(series) {}

  void Start() override;
  void Update() override;
  void Draw() override;

  int GetState() const { return m_State; }
  bool HasPicture() const { return m_pPicture != nullptr; }

 private:
  int m_Series;
  int m_State = 0;
  CLinearInterpolator m_Alpha;
  CLinearInterpolator m_Timer;
  std::unique_ptr<CTiledTextureImage> m_pPicture;
};
