// CParticleSystem: up to five pictures emitted as particles in one of six
// patterns over the fixed 800 x 600 screen, drawn additively in grey of the
// particle's life times the system's bright.
//
// Parameters (CParticleParams, in field order): the five picture names (an
// empty name is no picture), speed (m_Float1), sway (m_Float2), angle
// (m_Int1: patterns 0-3 the centre of the emission arc, 4-5 the direction of
// travel; 512 a turn), arc width (m_Int2; 0 all directions), amount (m_Int3)
// and the emitter position x, y (m_Float3, m_Float4; patterns 0-3).
//
// With R(n) = CRandom::Random(n), s(a) = FixedSin(a) / 65536, c(a) =
// s(a + 128), integer divisions truncating:
//   0 burst: at Begin, n = amount x 30 / 1000 particles, the k-th of
//     direction a = k x 512 / n; each step moves them and removes those
//     whose life is <= 0.
//   1 implosion: n as 0, from radius 512 - 8 x speed toward (x, y), life
//     rising from 0; removed at life >= 255.
//   2 fountain, 3 gathering: each step R(amount x 6 / 1000) particles of
//     direction R(512), as 0 and 1.
//   4 stream: each step R(amount x 60 / 1000) attempts, one in ten (R(10) =
//     0) spawning on the circle of radius 512 about (400, 300) and crossing
//     the screen in the angle's direction; removed once outside on both axes
//     (x beyond 912 or -112, y beyond 812 or -212, by the direction of
//     travel; an axis without velocity counts as outside).
//   5 as 4, after 1000 steps run at Begin.
// A particle of direction a is made only when a lies in the arc [angle -
// width / 2, angle + width / 2] (both ends reduced into 0..511, the arc
// wrapping past 511 when the lower end is above the upper; equal ends mean
// every direction). No particle is made while no picture holds tiles; the
// picture of a new particle is R(5), drawn again until it names one that
// does. Each step spawns first, then moves every particle (position +=
// velocity, life += life change, sway angle += sway speed), then removes.
//
// Bounds a script cannot pass: the amount counts as 0 .. kMaxAmount, and no
// particle is made while kMaxParticles live (a burst of amount 100000 is
// 3000 particles; a stream of slow particles would otherwise grow without
// end).
//
// Draw: every particle, in list order, at its position minus half the
// picture (integer halves) plus a sway w = s(trunc(sway angle)) x sway x 30
// across its direction of travel, through its matrix about the picture's
// centre, colour grey trunc(bright x life / 255), additive; a particle
// whose bounding rectangle (one pixel wider each side) misses the screen is
// not drawn. The particles go to the device in an additive batch
// (quad_batch.h: one triangle list per picture tile), so the frame is the
// one particle-by-particle drawing gives.
//
// Random numbers: one CRandom per pattern, shared by every system of that
// pattern, made at its first use and seeded from the clock. Window thread;
// nothing logs.
#pragma once

#include <string>
#include <vector>

#include "app/stage_object.h"
#include "files/script_player_save_state.h"
#include "image/tiled_texture_image.h"

struct CParticle {
  int32_t image = 0;
  float x = 0, y = 0;
  float life = 0;    // 0..255, the drawn brightness
  D3DMATRIX matrix;  // about the picture's centre; the identity at spawn
  float vx = 0, vy = 0;
  float lifeStep = 0;
  float swayAmplitude = 0, swayAngle = 0, swaySpeed = 0;
};

// All five names, speed, sway, the three integers and x, y equal.
bool SameParticleParams(const CParticleParams& a, const CParticleParams& b);

class CParticleSystem : public CStageObject {
 public:
  static constexpr int kPatternCount = 6;
  static constexpr int32_t kMaxAmount = 100000;
  static constexpr size_t kMaxParticles = 20000;
  static constexpr int kScreenWidth = 800, kScreenHeight = 600;

  explicit CParticleSystem(int pattern) : m_Pattern(pattern) {}
  ~CParticleSystem() override { Clear(); }

  void Start() override {}
  // When running: the pattern's step.
  void Update() override;
  // When running: every particle (see above).
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

  // Copies the record and loads every named picture (A8R8G8B8, managed, not
  // colour-keyed); false when any fails to load (the others stay loaded).
  bool SetParams(const CParticleParams& params);
  // The record reset and every picture released.
  void Clear();
  // Some picture holds tiles.
  bool HasImage();
  // Clamped to 0..255.
  void SetBright(int v) { m_Bright = v < 0 ? 0 : v > 255 ? 255 : v; }
  int GetBright() const { return m_Bright; }
  // Empties the list, runs, then the pattern's start.
  void Begin();
  void Stop() { m_Running = false; }
  bool IsRunning() const { return m_Running; }

  int GetPattern() const { return m_Pattern; }
  const CParticleParams& GetParams() const { return m_Params; }
  const std::vector<CParticle>& GetParticles() const { return m_Particles; }
  CTiledTextureImage& GetImage(int i) { return m_Images[i]; }
  // The matrix a particle of that picture is drawn through, and whether its
  // bounding rectangle meets the screen.
  D3DMATRIX ParticleMatrix(const CParticle& p);
  bool IsOnScreen(const CParticle& p, const D3DMATRIX& m);
  // Its draw colour.
  D3DCOLOR ParticleColour(const CParticle& p) const;

 private:
  void PatternStart();
  void PatternStep();
  // The parameters' amount within 0..kMaxAmount.
  int64_t Amount() const;
  bool InArc(int direction) const;
  // A particle with a random picture and the common fields, appended; null
  // (nothing appended) without pictures or at kMaxParticles.
  CParticle* Spawn(class CRandom& random);
  void SpawnOutward(CRandom& random, int direction, float speed, float lifeStep);
  void SpawnInward(CRandom& random, int direction);
  void SpawnStream(CRandom& random);
  void Move();

  int32_t m_Pattern;
  CParticleParams m_Params;
  CTiledTextureImage m_Images[5];
  std::vector<CParticle> m_Particles;
  int32_t m_Bright = 255;
  bool m_Running = false;
};
