// Scenes for checking the engine's parts alone; the game's scene factory
// makes them (ids 2, 5, 6, 7) and only a changed first-scene id reaches them.
//   CScriptTestScene (2): plays "script.txt" on script player 0 without
//     input and writes every frame as "BMP\%010d.bmp" (numbered from 0);
//     quits the game when the script ends (that frame is still written). A
//     missing script ends at once after one frame.
//   CMovieSampleScene (5): four placements of "high.wmv" and "low.wmv",
//     switched with the left and right arrow keys; a movie that does not
//     open leaves the screen black with its captions.
//   CAnimeViewerScene (6): "bg.bmp" behind a text-defined animation file
//     opened with L (file dialog), played once with S, looped with D, drawn
//     additively with A, moved with the arrow keys by 10. A frame naming a
//     picture the file did not load is drawn as nothing, and S or D with no
//     frames plays nothing. A cancelled dialog opens nothing.
//   CImageTestScene (7): stars flying in from a circle of radius 512 to the
//     centre while darkening ("sys\star.bmp"; F1 switches to "sample.bmp").
// Window thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/stage_object.h"
#include "image/text_image.h"
#include "image/tiled_texture_image.h"
#include "sound/movie_player.h"

class CGameMain;

class CScriptTestScene : public CStageObject {
 public:
  explicit CScriptTestScene(CGameMain* owner) : m_pOwner(owner) {}
  void Start() override;
  // Draws and writes the frame itself.
  void Update() override;
  void Draw() override {}
  void Restore() override;
  void Pause() override {}
  void Resume() override {}
  void End() override {}
  int GetFrameCount() const { return m_FrameCount; }

 private:
  void DrawPlayer();

  CGameMain* m_pOwner;
  int32_t m_FrameCount = 0;
};

class CMovieSampleScene : public CStageObject {
 public:
  explicit CMovieSampleScene(CGameMain* owner) : m_pOwner(owner) {}
  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}
  int GetSample() const { return m_Sample; }
  CMoviePlayer& GetPlayer() { return m_Player; }

  static constexpr int kSampleCount = 4;
  // The file of sample i (0..3).
  static const char* SampleFile(int i);

 private:
  void ShowSample();

  CGameMain* m_pOwner;
  int32_t m_Sample = 0;
  CMoviePlayer m_Player;
  CTextImage m_Texts[3];
};

class CAnimeViewerScene : public CStageObject {
 public:
  struct Picture {
    std::unique_ptr<CTiledTextureImage> image;
    int32_t cols = 1, rows = 1;
  };
  struct Frame {
    int32_t picture, col, row, x, y, alpha, duration;
  };

  explicit CAnimeViewerScene(CGameMain* owner) : m_pOwner(owner) {}
  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

  // False, nothing loaded, without the "#anime_text" first line; the previous
  // animation is cleared either way.
  bool LoadAnime(const std::string& path);
  void ClearAnime();
  // Playback from the first frame; nothing without frames.
  void StartPlaying(bool loop);
  // One playback step (what Update does before reading keys).
  void StepPlayback();

  int GetFrameIndex() const { return m_Index; }
  bool IsPlaying() const { return m_Playing; }
  int GetFrameCountLoaded() const { return int(m_Frames.size()); }
  int GetPictureCount() const { return int(m_Pictures.size()); }
  POINT GetOffset() const { return POINT{m_OffsetX, m_OffsetY}; }
  bool IsAdditive() const { return m_Additive; }

 private:
  CGameMain* m_pOwner;
  CTiledTextureImage m_Background;
  std::vector<Picture> m_Pictures;
  std::vector<Frame> m_Frames;
  int32_t m_Index = 0;
  int32_t m_Counter = 0;
  bool m_Playing = false;
  bool m_Loop = false;
  bool m_Additive = false;
  int32_t m_OffsetX = 0, m_OffsetY = 0;
};

class CStarEmitter {
 public:
  struct Star {
    float x, y, vx, vy;
    int32_t bright, step;
  };
  void Clear() { m_Stars.clear(); }
  bool LoadPicture(const char* file);
  void ReleasePicture() { m_Picture.Release(); }
  void SetCentre(float x, float y) {
    m_CentreX = x;
    m_CentreY = y;
  }
  // Up to five new stars, then every star moves and darkens; dark ones end.
  void Step();
  void Draw();
  const std::vector<Star>& GetStars() const { return m_Stars; }
  // One new star on the circle at the angle (512ths of a turn).
  void SpawnAt(int angle);
  // Every star moves by its velocity and darkens by its step; dark ones end.
  void Move();

 private:
  CTiledTextureImage m_Picture;
  float m_CentreX = 0.0f, m_CentreY = 0.0f;
  std::vector<Star> m_Stars;
};

class CImageTestScene : public CStageObject {
 public:
  explicit CImageTestScene(CGameMain* owner) : m_pOwner(owner) {}
  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}
  CStarEmitter& GetEmitter() { return m_Emitter; }

 private:
  void Load(const char* file);

  CGameMain* m_pOwner;
  CStarEmitter m_Emitter;
};
