// The two picture objects of scene scripts that the sandbox makes itself
// (divided and button sprites are the UI parts' CDivideSprite and
// CButtonSprite). Both take their pictures from the image cache they are
// built with (colour key 0xFF00FF00, opaque pure green), hold one reference
// per picture from Create to destruction, and run on the window thread only.
//
// CSandboxSprite: one picture drawn through S x R x T(x, y) (CSpriteTransform:
// scale about its centre, then rotation about its centre, angles in 1/1024
// turn), colour bright << 24 | 0xFFFFFF, normal blending, with linear
// filtering while linear is on (point filtering is set back after the draw).
// An empty sprite (Create not called or failed) draws nothing and answers 0.
//
// CSandboxParticleSprite: up to five pictures thrown across an area (the game
// screen) as a stream. Each Update makes `count` spawn attempts, each spawning
// one particle with chance 1/1000 while fewer than count x 20 live; a particle
// starts on the edge the angle comes from (0 right, 90 up, 180 left, 270
// down), flies at about `speed` pixels an update (image k: 1.2, 1.1, 1.0, 0.9,
// 0.8 times), and dies once it has left the area. Create runs 1000 Updates so
// the stream is under way when it first shows. The count a script gives is
// kept to 0..kMaxCount (logged when cut): each spawn attempt costs a random
// draw in every one of those 1000 Updates, and kMaxCount x 20 is the stage's
// own particle bound. Random numbers come from one generator for every
// particle sprite (GetParticleRandom). A picture that does not load is
// skipped when a particle chooses its picture; with none loaded nothing
// spawns and nothing draws. Particles draw additively through a scaling,
// colour bright << 24 | 0xFFFFFF.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/stage_object.h"
#include "foundation/random.h"
#include "ui/button_sprite.h"

class CImageCache;
class CTiledTextureImage;

class CSandboxSprite : public CStageObject {
 public:
  explicit CSandboxSprite(CImageCache* cache) : m_pCache(cache) {}
  // Gives the picture back.
  ~CSandboxSprite() override { Release(); }
  CSandboxSprite(const CSandboxSprite&) = delete;
  CSandboxSprite& operator=(const CSandboxSprite&) = delete;

  // Gives back a held picture, then acquires the file's: false (and empty)
  // when it does not load or there is no cache. Success resets position,
  // bright, scale, rotation (centres at half the picture), linear on.
  bool Create(const std::string& fileName, bool keyed);
  void Release();
  bool IsLoaded() const { return m_Loaded; }

  void SetPos(int x, int y) {
    m_X = x;
    m_Y = y;
  }
  POINT GetPos() const { return POINT{m_X, m_Y}; }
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
  void SetLinear(bool on) { m_Linear = on; }
  bool IsLinear() const { return m_Linear; }
  // The picture's size; (0, 0) when empty.
  SIZE GetSize();

  void Start() override {}
  void Update() override {}
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

 private:
  CImageCache* m_pCache;
  bool m_Loaded = false;
  CTiledTextureImage* m_pImage = nullptr;
  bool m_Linear = true;
  int32_t m_X = 0, m_Y = 0;
  int32_t m_Bright = 255;
  CSpriteTransform m_Transform;
};

class CSandboxParticleSprite : public CStageObject {
 public:
  static constexpr int kImageCount = 5;
  static constexpr int32_t kMaxCount = 1000;
  struct Particle {
    bool alive = true;
    bool dead = false;
    int image = 0;
    float x = 0.0f, y = 0.0f;
    float vx = 0.0f, vy = 0.0f;
    float scale = 1.0f;
  };

  // The area is the game screen's width and height.
  CSandboxParticleSprite(CImageCache* cache, int areaWidth, int areaHeight)
      : m_pCache(cache), m_AreaWidth(areaWidth), m_AreaHeight(areaHeight) {}
  // Gives the pictures back.
  ~CSandboxParticleSprite() override { Clear(); }
  CSandboxParticleSprite(const CSandboxParticleSprite&) = delete;
  CSandboxParticleSprite& operator=(const CSandboxParticleSprite&) = delete;

  // Clears, stores the settings, acquires the five pictures (keyed; a file
  // that does not load leaves its slot empty) and runs 1000 Updates; always
  // true. The count is clamped to 0..kMaxCount.
  bool Create(const std::array<std::string, kImageCount>& files, int angle, int speed, int count);
  bool IsActive() const { return m_Active; }
  // Clamped to 0..255.
  void SetBright(int bright) { m_Bright = bright < 0 ? 0 : bright > 255 ? 255 : bright; }
  int GetBright() const { return m_Bright; }
  int GetCount() const { return m_Count; }
  const std::vector<Particle>& GetParticles() const { return m_Particles; }
  CTiledTextureImage* GetImage(int index) const { return m_Images[size_t(index)]; }

  void Start() override {}
  // While active: spawn, move, drop the particles that left the area.
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

 private:
  void Clear();
  void Spawn(CRandom& random);

  CImageCache* m_pCache;
  int32_t m_AreaWidth, m_AreaHeight;
  bool m_Active = false;
  std::array<CTiledTextureImage*, kImageCount> m_Images{};
  int32_t m_Angle = 0;
  int32_t m_Speed = 0;
  int32_t m_Count = 0;
  std::vector<Particle> m_Particles;
  int32_t m_Bright = 255;
};

// The generator of every particle sprite: made on first use, seeded from the
// millisecond clock (a test seeds it again).
CRandom& GetParticleRandom();
