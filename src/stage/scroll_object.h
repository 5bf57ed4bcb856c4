// CHScrollObject (kind 9) and CVScrollObject (kind 10): one picture of their
// own (a tiled image, A8R8G8B8, managed) scrolling endlessly along x or y by
// a constant speed in pixels per update. One body serves both: the axis is
// the only difference.
//
// Update, (w, h) the picture's size, on the axis (x and w shown): x += speed;
// with speed > 0, when trunc(x) >= w, x -= w; otherwise, when trunc(x) <= 0,
// x += w. Draw, with a device: M = T(x, y) T(-rc) R(angle) T(rc) Q (row
// vectors), R with c = FixedSin(angle + 128) / 65536, s = FixedSin(angle) /
// 65536 in rows (c, s), (-s, c), rc the rotation centre (a screen point), Q
// the quake offset with the effects setting on; the whole picture drawn four
// times through T(t, 0) M for t = w, 0, -w, -2w (vertical: T(0, t), t = h, 0,
// -h, -2h), colour bright << 24 | 0xFFFFFF, by blend mode 0 normal, 1
// additive, 2 subtractive, other nothing; linear filtering for the draws,
// point after.
//
// Position, rotation, bright (clamped 0..255), blend mode and the quake
// offset are kept; scale, matrix, blur, wave, effects and motions are the
// base's do-nothings. Pause releases the picture remembering how to rebuild
// it, Resume rebuilds it. Window thread; nothing logs.
#pragma once

#include <string>

#include "image/tiled_texture_image.h"
#include "stage/script_object.h"

class CScrollObject : public CScriptObject {
 public:
  // Release.
  ~CScrollObject() override;

  void Update() override;
  void Draw() override;
  void Pause() override { m_Picture.SaveAndRelease(); }
  void Resume() override { m_Picture.RestoreSaved(); }

  void SetPos(int x, int y) override {
    m_X = float(x);
    m_Y = float(y);
  }
  POINT GetPos() override { return POINT{int32_t(m_X), int32_t(m_Y)}; }
  void SetRotate(int angle, int cx, int cy) override;
  void GetRotate(int* angle, POINT* centre) override;
  void SetBright(int v) override { m_Bright = v < 0 ? 0 : v > 255 ? 255 : v; }
  int GetBright() override { return m_Bright; }
  void SetBlendMode(int mode) override { m_BlendMode = mode; }
  int GetBlendMode() override { return m_BlendMode; }
  void SetQuakeOffset(int dx, int dy) override {
    m_QuakeX = dx;
    m_QuakeY = dy;
  }
  POINT GetQuakeOffset() override { return POINT{m_QuakeX, m_QuakeY}; }
  SIZE GetSize() override { return m_Picture.GetSize(); }
  bool DrawSmall() override {
    Draw();
    return true;
  }

  // Releases, resets position, rotation and bright (255), keeps the speed
  // and loads the file; false (nothing shown) when it does not load.
  virtual bool Create(const std::string& file, float speed);
  virtual void Release() { m_Picture.Release(); }
  virtual bool IsLoaded() { return m_Picture.IsValid(); }

  float GetX() const { return m_X; }
  float GetY() const { return m_Y; }
  float GetSpeed() const { return m_Speed; }
  CTiledTextureImage& GetPicture() { return m_Picture; }

 protected:
  explicit CScrollObject(bool vertical) : m_Vertical(vertical) {}

 private:
  bool m_Vertical;
  CTiledTextureImage m_Picture;
  float m_X = 0, m_Y = 0;
  int32_t m_QuakeX = 0, m_QuakeY = 0;
  int32_t m_Bright = 256;
  float m_Speed = 0;
  int32_t m_Angle = 0, m_RotateCX = 0, m_RotateCY = 0;
  int32_t m_BlendMode = 0;
};

class CHScrollObject : public CScrollObject {
 public:
  CHScrollObject() : CScrollObject(false) {}
  int GetKind() override { return kHScroll; }
};

class CVScrollObject : public CScrollObject {
 public:
  CVScrollObject() : CScrollObject(true) {}
  int GetKind() override { return kVScroll; }
};
