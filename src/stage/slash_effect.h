// CSlashEffect: the short-lived slashes of the slash-combo sequence. Each
// slash is one of two pictures ("zanobj\zan006-000.bmp" A,
// "zanobj\zan006-001.bmp" B, equally likely) centred on a point: its
// destination is (x - w/2, y - h/2, x + w/2, y + h/2) with the halves
// divided toward zero (an odd size draws one pixel smaller), its source
// (0, 0, w, h). A picture that did not load gives slashes of size 0, which
// draw nothing.
//
// A slash's alpha tween runs 256 -> 0 over 30 frames and is stepped before
// each draw (the first draw shows 248, the 30th and later 0); its life tween
// runs 0 -> 30 over 35 frames and is stepped by Update, which erases the
// slash once it has ended. Slashes draw oldest first, shifted by the shake
// offset; their rectangles do not change.
//
// The picture choice draws from a CRandom seeded from the clock when the
// effect is made. Window thread, or the creation thread while its sequence
// starts.
#pragma once

#include <list>

#include "app/stage_object.h"
#include "foundation/interpolator.h"
#include "foundation/random.h"
#include "image/tiled_texture_image.h"

class CSlashEffect : public CStageObject {
 public:
  struct Slash {
    int x = 0, y = 0;
    bool active = true;
    bool pictureA = true;
    CLinearInterpolator alpha;
    CLinearInterpolator life;
    RECT dest{0, 0, 0, 0};
    RECT source{0, 0, 0, 0};
  };

  CSlashEffect(int width = 800, int height = 600) : m_Width(width), m_Height(height) {}
  ~CSlashEffect() override;

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

  // Loads pictures A and B.
  void Init();
  void AddSlash(int x, int y);
  void SetOffset(int x, int y) {
    m_OffsetX = x;
    m_OffsetY = y;
  }
  // Erases the slashes no longer active.
  void RemoveFinished();

  const std::list<Slash>& GetSlashes() const { return m_Slashes; }
  CRandom& GetRandom() { return m_Random; }

 private:
  int m_Width, m_Height;
  std::list<Slash> m_Slashes;
  CTiledTextureImage m_PictureA, m_PictureB;
  int m_OffsetX = 0, m_OffsetY = 0;
  CRandom m_Random;
};
