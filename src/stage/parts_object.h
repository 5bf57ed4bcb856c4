// CPartsObject (kind 11): small pictures drifting across the screen (petals,
// leaves, snow). Up to a maximum number of parts live at a time; each update
// spawns a batch just outside the screen edges, moves every part in a
// straight line and drops those that have left the screen on their way out.
// The three pictures are "parts\0_000_000.bmp" .. "parts\0_000_002.bmp"; a
// picture that does not load leaves its parts undrawn.
//
// Update (running only), n parts, maximum M: when n <= M, spawn
// max(Random(M / 128), 5) parts when n < M / 3, else max(Random(M / 24), 5);
// step every part; remove the dead. A part (EmitPart, draws in this order):
// picture Random(3); direction Random(40) - 20 (512 a turn, 0 toward +x,
// 128 up); scale Random(20480) / 1024, u = scale * 128; side Random(4):
// left (-u, Random(600)), right (u + 800, Random(600)), top (Random(800),
// -u), bottom (Random(800), u + 600), in 1/16 pixel; speed by picture
// 0: Random(S / 2) + S - S / 4, 1: Random(S / 4) + S / 2 - S / 8,
// 2: Random(S / 4) + S / 3 - S / 8. A step moves x -= speed *
// FixedSin(dir + 384) >> 16, y += speed * FixedSin(dir + 256) >> 16; a speed
// of 0 kills, and so does passing u beyond the edges the direction moves
// toward (0..127: right or top, 128..255: left or top, 256..383: left or
// bottom, 384..511: right or bottom).
//
// Draw (effects setting on): every part in order through T(-32, -32)
// S(scale, scale, 0) T(x + 32, y + 32) R(2 * rotation), linear filtering,
// opaque white, normal blending; the parts go to the device in batches
// (quad_batch.h) with the pixels of one draw each. The filter is left at
// point. With the effects off the parts keep moving unseen.
//
// Create pre-fills the field with 1000 updates. The maximum comes from a
// script: it is bounded to kMaxParts so a script cannot exhaust memory.
// Position, bright and quake offset are stored and answered, never drawn;
// GetSize is (0, 0); motions never step. Pause/Resume release and rebuild
// the pictures. The generator is a CRandom seeded from the clock at
// construction. Window thread, or the layer manager's creation thread while
// it is created.
#pragma once

#include <list>

#include "foundation/random.h"
#include "image/tiled_texture_image.h"
#include "stage/script_object.h"

// What a part and a rain streak share: a picture number and a straight-line
// motion in 1/16 pixel.
struct EmitterRecord {
  bool alive = true;
  int picture = 0;
  int32_t x = 0, y = 0;  // 1/16 pixel
  int32_t direction = 0;
  int32_t speed = 0;
  int32_t drawX = 9999, drawY = 9999;

  // EmitterMove, the draw position (x / 16, y / 16); a speed of 0 kills.
  void Move();
};

struct PartRecord : EmitterRecord {
  float scale = 0;

  // Move, then the screen bounds above.
  void Step();
};

class CPartsObject : public CScriptObject {
 public:
  static constexpr int kPictureCount = 3;
  static constexpr int kPrefillUpdates = 1000;
  // The bound on the maximum a script may ask for.
  static constexpr int kMaxParts = 10000;

  CPartsObject() = default;
  // Stops, releases the pictures and deletes every part.
  ~CPartsObject() override;

  // Always true; the flag is not used. Loads the pictures, runs 1000 updates.
  bool Create(int speed, int rotation, int maximum, bool flag);

  void Update() override;
  void Draw() override;
  void Pause() override;
  void Resume() override;
  int GetKind() override { return kParts; }
  bool DrawSmall() override {
    Draw();
    return true;
  }

  void SetPos(int x, int y) override { m_Pos = POINT{x, y}; }
  POINT GetPos() override { return m_Pos; }
  void SetBright(int v) override { m_Bright = v; }
  int GetBright() override { return m_Bright; }
  void SetQuakeOffset(int dx, int dy) override { m_Quake = POINT{dx, dy}; }
  POINT GetQuakeOffset() override { return m_Quake; }

  void EmitPart();
  void RemoveDeadParts();

  const std::list<PartRecord>& GetParts() const { return m_Parts; }
  int GetMaximum() const { return m_Maximum; }
  CTiledTextureImage& GetPicture(int n) { return m_Pictures[n]; }
  CRandom& GetRandom() { return m_Random; }
  // The matrix a part is drawn through.
  D3DMATRIX PartMatrix(const PartRecord& part) const;

 private:
  CTiledTextureImage m_Pictures[kPictureCount];
  std::list<PartRecord> m_Parts;
  POINT m_Pos{0, 0};
  POINT m_Quake{0, 0};
  int m_Bright = 0;
  int m_Speed = 0;
  int m_Rotation = 0;
  int m_Maximum = 0;
  bool m_Running = false;
  CRandom m_Random;
};

// The spawn count of one update of the emitters with n alive and maximum m
// (0 when n > m); shared by the rain objects.
int EmitterSpawnCount(CRandom& random, size_t n, int m);
// A speed from the base speed by picture number, shared by the rain objects.
int32_t EmitterSpeed(CRandom& random, int picture, int s);
// x -= speed * FixedSin(dir + 384) >> 16, y += speed * FixedSin(dir + 256) >> 16.
void EmitterMove(int32_t* x, int32_t* y, int32_t direction, int32_t speed);

// One update of a running emitter, shared by the rain objects: spawns
// EmitterSpawnCount records through emit, steps every record, drops the dead.
template <class Records, class Emit>
void UpdateEmitter(CRandom& random, int maximum, Records& records, Emit emit) {
  const int k = EmitterSpawnCount(random, records.size(), maximum);
  for (int i = 0; i < k; ++i) emit();
  for (auto& r : records) r.Step();
  records.remove_if([](const EmitterRecord& r) { return !r.alive; });
}
