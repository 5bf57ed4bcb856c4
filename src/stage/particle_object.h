// CParticleObject (kind 15): a layer's particle system (particle_system.h)
// of one of the six patterns. Create replaces the system; the stage
// operations go to it. The position and quake offset are stored and
// answered but move nothing (particles live in screen coordinates); the
// bright is stored as given and passed to the system, which clamps it;
// size (0, 0), matrix the identity, the other properties the base's
// do-nothings, the motions the base's. Window thread; nothing logs.
#pragma once

#include <memory>

#include "stage/particle_system.h"
#include "stage/script_object.h"

class CParticleObject : public CScriptObject {
 public:
  CParticleObject() = default;
  // Stops, clears and deletes the system.
  ~CParticleObject() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override;
  void Resume() override;
  void End() override;
  int GetKind() override { return kParticle; }

  void SetPos(int x, int y) override {
    m_X = x;
    m_Y = y;
  }
  POINT GetPos() override { return POINT{m_X, m_Y}; }
  void SetBright(int v) override;
  int GetBright() override { return m_Bright; }
  void SetQuakeOffset(int dx, int dy) override {
    m_QuakeX = dx;
    m_QuakeY = dy;
  }
  POINT GetQuakeOffset() override { return POINT{m_QuakeX, m_QuakeY}; }
  bool DrawSmall() override {
    Draw();
    return true;
  }

  // A new system of the pattern with the parameters, begun; false for a
  // pattern outside 0..5, or when a picture does not load (the system then
  // stays, not running).
  virtual bool Create(int pattern, const CParticleParams& params);

  CParticleSystem* GetSystem() { return m_pSystem.get(); }
  int GetPattern() const { return m_Pattern; }

 private:
  void DropSystem();

  int32_t m_X = 0, m_Y = 0;
  int32_t m_QuakeX = 0, m_QuakeY = 0;
  int32_t m_Bright = 255;
  int32_t m_Pattern = 0;
  std::unique_ptr<CParticleSystem> m_pSystem;
};
