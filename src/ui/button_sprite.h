// The sprites of scene scripts and layout-driven menus, both stage objects
// over a picture of the image cache (acquired with the colour key
// 0xFF00FF00, one reference held from a successful Create to Release or
// destruction):
//   CButtonSprite owns one button of six types: 0 plain, 1 auto-repeat, 2
//     toggle as CButton, 3-5 the same as CAnimatedButton (repeat interval 7,
//     alpha intersect off). Update ticks it, Restore recreates its cells.
//   CDivideSprite shows one cell of a cols x rows grid.
//
// Transform (row-vector order, the left factor first; angles 1024 units a
// turn; centres in the cell's own pixels, by default half the cell size):
//   S = T(-scale centre) x scale(sx, sy, 0) x T(scale centre),
//   R = T(-rotation centre) x MatrixRotation(x, y, z) x T(rotation centre).
// The button sprite draws its button through S x R (the button appends its
// own position) with bright << 24 | 0xFFFFFF; its DrawWithMatrix (C, alpha)
// through S x R x C with (bright x alpha / 255). The divide sprite draws its
// cell through S x R x T(x, y) (then C in DrawWithMatrix), nothing while
// bright is 0, with linear filtering when linear is on (point after it).
//
// A picture that does not load leaves the sprite empty: Create answers false
// and every query answers zero or false. Window thread only.
#pragma once

#include <string>

#include "app/stage_object.h"
#include "image/single_texture_image.h"
#include "ui/button.h"

class CImageCache;
class CTiledTextureImage;

// The scale and rotation shared by both sprites.
struct CSpriteTransform {
  float scaleX = 1.0f, scaleY = 1.0f;
  int32_t scaleCentreX = 0, scaleCentreY = 0;
  int32_t rotateX = 0, rotateY = 0, rotateZ = 0;
  int32_t rotateCentreX = 0, rotateCentreY = 0;

  // S x R.
  D3DMATRIX Matrix() const;
  // S x R x T(x, y).
  D3DMATRIX MatrixAt(int x, int y) const;
  void Centre(SIZE cell);
  // The sprites' accessors of the fields above.
  void SetScale(float sx, float sy, int centreX, int centreY);
  void GetScale(float* sx, float* sy, int* centreX, int* centreY) const;
  void SetRotate(int x, int y, int z, int centreX, int centreY);
  void GetRotate(int* x, int* y, int* z, int* centreX, int* centreY) const;
};

class CButtonSprite : public CStageObject {
 public:
  explicit CButtonSprite(CImageCache* cache) : m_pCache(cache) {}
  ~CButtonSprite() override { Release(); }
  CButtonSprite(const CButtonSprite&) = delete;
  CButtonSprite& operator=(const CButtonSprite&) = delete;

  // Empties the sprite first. A type outside 0-5 keeps the picture but makes
  // no button (true).
  bool Create(int type, const std::string& fileName, bool keyed, int cols, int rows, const int cells[10]);
  void Release();

  void SetPos(int x, int y);
  POINT GetPos();
  SIZE GetSize();
  RECT GetHitRect();
  // Clamped to 0..255.
  void SetBright(int bright) { m_Bright = bright < 0 ? 0 : bright > 255 ? 255 : bright; }
  int GetBright() const { return m_Bright; }
  void SetScale(float sx, float sy, int centreX, int centreY) { m_Transform.SetScale(sx, sy, centreX, centreY); }
  void GetScale(float* sx, float* sy, int* centreX, int* centreY) const {
    m_Transform.GetScale(sx, sy, centreX, centreY);
  }
  void SetRotate(int x, int y, int z, int centreX, int centreY) { m_Transform.SetRotate(x, y, z, centreX, centreY); }
  void GetRotate(int* x, int* y, int* z, int* centreX, int* centreY) const {
    m_Transform.GetRotate(x, y, z, centreX, centreY);
  }
  void SetEnableIntersect(bool on) { m_IntersectEnabled = on; }
  bool GetEnableIntersect() const { return m_IntersectEnabled; }

  // Off: the button gets the off-screen point without press.
  void UpdateInput(int x, int y, bool press);
  void PushDown();
  void PushUp();
  void Disable();
  bool IsIntersect(int x, int y);
  bool IsIntersectMouse();
  bool IsIntersectMouseFirst();
  bool IsPush();
  bool IsPushDown();
  bool IsPushUp();
  bool IsDisable();

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override {}
  void Resume() override {}
  void End() override {}
  void DrawWithMatrix(const D3DMATRIX* host, int alpha);

  IButton* GetButton() { return m_pButton; }
  int GetType() const { return m_Type; }

 private:
  CImageCache* m_pCache;
  int32_t m_Type = 0;
  CTiledTextureImage* m_pImage = nullptr;
  CButton* m_pButton = nullptr;
  bool m_IntersectEnabled = false;
  int32_t m_Bright = 255;
  CSpriteTransform m_Transform;
};

class CDivideSprite : public CStageObject {
 public:
  explicit CDivideSprite(CImageCache* cache) : m_pCache(cache) {}
  ~CDivideSprite() override { Release(); }
  CDivideSprite(const CDivideSprite&) = delete;
  CDivideSprite& operator=(const CDivideSprite&) = delete;

  // Counts below 1 are taken as 1.
  bool Create(const std::string& fileName, bool keyed, int cols, int rows);
  void Release();

  void SetPos(int x, int y) {
    m_X = x;
    m_Y = y;
  }
  POINT GetPos() const { return POINT{m_X, m_Y}; }
  void SetBright(int bright) { m_Bright = bright < 0 ? 0 : bright > 255 ? 255 : bright; }
  int GetBright() const { return m_Bright; }
  void SetScale(float sx, float sy, int centreX, int centreY) { m_Transform.SetScale(sx, sy, centreX, centreY); }
  void GetScale(float* sx, float* sy, int* centreX, int* centreY) const {
    m_Transform.GetScale(sx, sy, centreX, centreY);
  }
  void SetRotate(int x, int y, int z, int centreX, int centreY) { m_Transform.SetRotate(x, y, z, centreX, centreY); }
  void GetRotate(int* x, int* y, int* z, int* centreX, int* centreY) const {
    m_Transform.GetRotate(x, y, z, centreX, centreY);
  }
  void SetLinear(bool on) { m_Linear = on; }
  bool IsLinear() const { return m_Linear; }
  // Stored as given; the draw clamps it into the grid.
  void SetNum(int col, int row) {
    m_Col = col;
    m_Row = row;
  }
  POINT GetNum() const { return POINT{m_Col, m_Row}; }
  SIZE GetSize() { return m_Cells.GetCellSize(); }
  bool IsCreated() const { return m_Created; }

  void Start() override {}
  void Update() override {}
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}
  void DrawWithMatrix(const D3DMATRIX* host, int alpha);

 private:
  void DrawThrough(const D3DMATRIX* m, int bright);

  CImageCache* m_pCache;
  bool m_Created = false;
  CTiledTextureImage* m_pImage = nullptr;
  CCellImage m_Cells;
  bool m_Linear = false;
  int32_t m_X = 0, m_Y = 0;
  int32_t m_Bright = 255;
  CSpriteTransform m_Transform;
  int32_t m_Col = 0, m_Row = 0;
};
