// The rain objects, two streak emitters on the parts object's scheme
// (parts_object.h: the spawn schedule, the speeds by picture number, the
// straight-line step in 1/16 pixel, 1000 updates at creation, a CRandom of
// their own seeded from the clock, maxima bounded to kMaxParts). Every
// streak is the drop picture: the top 20 rows of "sys\rain.bmp" (a picture
// about 404 pixels wide and a few rows high suits the matrix below).
//
//   CRainObject (kind 7): rain over the whole screen. Streaks start outside
//     an area larger than the screen (left x -888, right 1688 with y
//     Random(900) - 90; top y -888, bottom 1488 with x Random(1200) - 120),
//     all moving right and slightly down (direction Random(11) - 10 in 512
//     a turn); the field is turned by 2 x the rotation about (400, 300), so
//     the script picks the direction of the rain. Colour 0x80C8C8C8.
//   CRainExObject (kind 8): a burst thrown out from one point in every
//     direction (Random(512)); each streak is a quad whose back edge takes
//     the trailing alpha and whose front edge the leading one (both clamped
//     to 0..200 when drawn), which grow by speed x 0.02 a step from -128 and
//     0 (truncated, at most 255), so the front fades in first.
//
// Streak matrix (row vectors): T(-202, -3) S(0.5, 0.3, 0) R(-direction)
// T(x + 202, y + 3) T(-400, -300) R(2 x field rotation) T(400, 300), turns
// from the fixed sine table; the burst's field rotation is 0. A streak dies
// with speed 0 or past fixed bounds on the sides it moves toward
// (0..127: x > 1204 or y < -404; 128..255: x < -404 or y < -404;
// 256..383: x < -404 or y > 1004; 384..511: x > 1204 or y > 1004).
//
// The three drop pictures of an object are built alike (at Create and again
// by Restore after a device reset: the source loaded into the system pool,
// an empty A8R8G8B8 picture of its width x 20 cleared and given the
// source's top rows), so every streak draws with the first: the whole field
// goes to the device in one batch (quad_batch.h), with linear filtering,
// normal blending; the filter is left at point. Each drop picture is one
// texture, so a streak is one quad. With the effects setting off nothing is
// drawn and the streaks keep moving.
//
// Position, bright and quake offset are stored and answered, never drawn;
// GetSize is (0, 0); motions never step. Window thread, or the layer
// manager's creation thread while created.
#pragma once

#include <list>

#include "foundation/random.h"
#include "image/single_texture_image.h"
#include "image/tiled_texture_image.h"
#include "stage/parts_object.h"
#include "stage/script_object.h"

struct RainDrop : EmitterRecord {
  void Step();
};

struct RainExDrop : RainDrop {
  int32_t trailingAlpha = -128;
  int32_t leadingAlpha = 0;

  void Step();
};

// What the two rain kinds share: the stored properties and the pictures.
class CRainBase : public CScriptObject {
 public:
  // Picture numbers a streak draws (they set its speed); every number shows
  // the one drop picture.
  static constexpr int kPictureCount = 3;
  static constexpr int kPrefillUpdates = 1000;
  static constexpr int kDropRows = 20;

  void SetPos(int x, int y) override { m_Pos = POINT{x, y}; }
  POINT GetPos() override { return m_Pos; }
  void SetBright(int v) override { m_Bright = v; }
  int GetBright() override { return m_Bright; }
  void SetQuakeOffset(int dx, int dy) override { m_Quake = POINT{dx, dy}; }
  POINT GetQuakeOffset() override { return m_Quake; }
  bool DrawSmall() override {
    Draw();
    return true;
  }
  // Rebuilds the drop picture.
  void Restore() override { BuildDropPicture(); }

  CSingleTextureImage& GetDropPicture() { return m_DropPicture; }
  CRandom& GetRandom() { return m_Random; }
  int GetMaximum() const { return m_Maximum; }
  // The matrix a streak at (x, y) moving along direction is drawn through.
  static D3DMATRIX StreakMatrix(int drawX, int drawY, int direction, int fieldRotation);

 protected:
  ~CRainBase() override;
  void BuildDropPicture();
  void ReleasePicture();

  CSingleTextureImage m_DropPicture;
  CTiledTextureImage m_SourcePicture;
  POINT m_Pos{0, 0};
  POINT m_Quake{0, 0};
  int m_Bright = 0;
  int m_Speed = 0;
  int m_Maximum = 0;
  bool m_Running = false;
  CRandom m_Random;
};

class CRainObject : public CRainBase {
 public:
  CRainObject() = default;
  ~CRainObject() override;

  // Always true; the flag is not used.
  bool Create(int speed, int rotation, int maximum, bool flag);
  void Update() override;
  void Draw() override;
  int GetKind() override { return kRain; }

  void EmitDrop();
  const std::list<RainDrop>& GetDrops() const { return m_Streaks; }

 private:
  std::list<RainDrop> m_Streaks;
  int m_Rotation = 0;
};

class CRainExObject : public CRainBase {
 public:
  CRainExObject() = default;
  ~CRainExObject() override;

  // Always true; a and b are not used; (x, y) is the emitter point.
  bool Create(int speed, int a, int maximum, int x, int y, bool b);
  void Update() override;
  void Draw() override;
  int GetKind() override { return kRainEx; }

  void EmitDrop();
  const std::list<RainExDrop>& GetDrops() const { return m_Streaks; }
  // The four vertices of a streak (left-top, right-top, left-bottom,
  // right-bottom); false without a drop picture.
  bool StreakVertices(const RainExDrop& drop, CTexturedVertex out[4]);

 private:
  std::list<RainExDrop> m_Streaks;
  POINT m_Emitter{0, 0};
};
