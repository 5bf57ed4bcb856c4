// The particle object and system: the six patterns' spawning, arcs and
// removal, the bounds on script amounts, and seeded frames read back and
// compared with a particle-by-particle drawing.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "foundation/sine_table.h"
#include "platform/win32/clock.h"
#include "stage/particle_object.h"
#include "stage/particle_system_test_hooks.h"
#include "stage_fixture.h"

namespace {

class Particles : public StageOnDevice {
 protected:
  void SetUp() override {
    StageOnDevice::SetUp();
    ResetParticleRandoms();
    // A soft round spark (additive draws add colour x colour: the fall-off
    // is in the colour) and a small square.
    auto falloff = [](int x, int y) {
      const float d = std::hypot(float(x) - 7.5f, float(y) - 7.5f);
      return d >= 8.0f ? 0.0f : 1.0f - d / 8.0f;
    };
    WritePicture(
        "spark", 16, 16,
        [&](int x, int y) {
          const float f = falloff(x, y);
          return uint32_t(255 * f) << 16 | uint32_t(200 * f) << 8 | uint32_t(120 * f);
        },
        [&](int x, int y) { return int(255.0f * falloff(x, y)); });
    WriteSolid("dot", 4, 4, 0x6080FF);
  }
  void TearDown() override {
    ResetParticleRandoms();
    StageOnDevice::TearDown();
  }
  static CParticleParams Params(float speed, int amount, int angle = 0, int width = 0) {
    CParticleParams p;
    p.m_Images[0] = "spark.bmp";
    p.m_Images[3] = "dot.bmp";
    p.m_Float1 = speed;
    p.m_Float2 = 0.25f;
    p.m_Int1 = angle;
    p.m_Int2 = width;
    p.m_Int3 = amount;
    p.m_Float3 = 400.0f;
    p.m_Float4 = 300.0f;
    return p;
  }
  // The frame the particles give drawn one by one through the image's own
  // additive draw, as a plain model of the batched draw.
  std::vector<uint32_t> ModelFrame(CParticleSystem& s) {
    return DrawFrame([&] {
      for (const CParticle& p : s.GetParticles()) {
        const D3DMATRIX m = s.ParticleMatrix(p);
        if (s.IsOnScreen(p, m)) s.GetImage(p.image).DrawTransformedImageAdd(&m, 0, 0, s.ParticleColour(p));
      }
    });
  }
  static size_t Lit(const std::vector<uint32_t>& px) {
    size_t n = 0;
    for (uint32_t p : px) n += (p & 0xFFFFFFu) != 0;
    return n;
  }
};

TEST_F(Particles, SmallAmountsSpawnNothing) {
  struct Case {
    int pattern, amount;
    bool some;
  } const cases[] = {{0, 33, false}, {0, 34, true},   {1, 33, false},    {1, 34, true},      {2, 333, false},
                     {2, 400, true}, {3, 333, false}, {3, 400, true},    {4, 33, false},     {4, 1000, true},
                     {5, 33, false}, {5, 1000, true}, {2, -5000, false}, {4, INT_MIN, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pattern) + " amount " + std::to_string(c.amount));
    CParticleSystem s(c.pattern);
    ASSERT_TRUE(s.SetParams(Params(0.5f, c.amount)));
    s.Begin();
    size_t most = s.GetParticles().size();
    for (int i = 0; i < 60; ++i) {
      s.Update();
      most = std::max(most, s.GetParticles().size());
    }
    EXPECT_EQ(most > 0, c.some);
  }
}

TEST_F(Particles, TheArcChoosesTheDirections) {
  // A burst of amount 17067 has n = 512: one particle per direction.
  struct Case {
    int angle, width;
    size_t count;
    int firstDirection;
  } const cases[] = {{0, 0, 512, 0}, {0, 64, 65, 0}, {128, 64, 65, 96}, {-512, 64, 65, 0}, {1000, 2, 3, 487}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.angle) + " width " + std::to_string(c.width));
    CParticleSystem s(0);
    ASSERT_TRUE(s.SetParams(Params(1.0f, 17067, c.angle, c.width)));
    s.Begin();
    ASSERT_EQ(s.GetParticles().size(), c.count);
    // Directions in list order: the first's velocity is (c(a), s(a)) x 8.
    const CParticle& p = s.GetParticles()[0];
    EXPECT_FLOAT_EQ(p.vx, float(FixedSin(c.firstDirection + 128)) / 65536.0f * 8.0f);
    EXPECT_FLOAT_EQ(p.vy, float(FixedSin(c.firstDirection)) / 65536.0f * 8.0f);
  }
  // Angle 0 with width 64: directions 480..511 and 0..32 (vy's sign).
  CParticleSystem s(0);
  ASSERT_TRUE(s.SetParams(Params(1.0f, 17067, 0, 64)));
  s.Begin();
  int up = 0, down = 0;
  for (const CParticle& p : s.GetParticles()) {
    if (p.vy < 0) ++up;
    if (p.vy > 0) ++down;
    EXPECT_GT(p.vx, 7.0f);
  }
  EXPECT_EQ(up, 32);
  EXPECT_EQ(down, 32);
}

TEST_F(Particles, ImplosionsRunFromTheCircleToTheCentre) {
  CParticleSystem s(1);
  ASSERT_TRUE(s.SetParams(Params(2.0f, 1000)));  // 30 particles, V = -16
  s.Begin();
  ASSERT_EQ(s.GetParticles().size(), 30u);
  const CParticle& first = s.GetParticles()[0];  // direction 0
  EXPECT_FLOAT_EQ(first.x, 400.0f + 496.0f);
  EXPECT_FLOAT_EQ(first.y, 300.0f);
  EXPECT_FLOAT_EQ(first.life, 0.0f);
  EXPECT_FLOAT_EQ(first.vx, -16.0f);
  // Life rises by 8 an update: 31 updates bring them to the centre with
  // life 248, the 32nd removes them all.
  for (int i = 0; i < 31; ++i) s.Update();
  ASSERT_EQ(s.GetParticles().size(), 30u);
  for (const CParticle& p : s.GetParticles()) {
    EXPECT_NEAR(p.x, 400.0f, 1.0f);
    EXPECT_NEAR(p.y, 300.0f, 1.0f);
    EXPECT_FLOAT_EQ(p.life, 248.0f);
  }
  s.Update();
  EXPECT_TRUE(s.GetParticles().empty());
}

TEST_F(Particles, StreamsLeaveByTheDirectionOfTravel) {
  CParticleSystem s(4);
  ASSERT_TRUE(s.SetParams(Params(1.0f, 3000, 0)));  // travelling right
  s.Begin();
  size_t spawned = 0;
  for (int i = 0; i < 400; ++i) {
    s.Update();
    spawned = std::max(spawned, s.GetParticles().size());
    for (const CParticle& p : s.GetParticles()) {
      ASSERT_LE(p.x, 912.0f);  // vy is 0: only x keeps it inside
      ASSERT_EQ(p.vy, 0.0f);
      ASSERT_FLOAT_EQ(p.life, 255.0f);
    }
  }
  EXPECT_GT(spawned, 20u);
  // Pattern 5 starts with the screen already full.
  CParticleSystem full(5);
  ASSERT_TRUE(full.SetParams(Params(1.0f, 3000, 0)));
  full.Begin();
  EXPECT_GT(full.GetParticles().size(), 100u);
  const std::vector<uint32_t> px = DrawFrame([&] { full.Draw(); });
  Save("particles_stream_prefilled");
  EXPECT_GT(Lit(px), 10000u);
}

// Mended: amounts come from scripts and are bounded, and so is the list.
TEST_F(Particles, ScriptAmountsAreBounded) {
  CParticleSystem burst(0);
  ASSERT_TRUE(burst.SetParams(Params(1.0f, INT_MAX)));
  burst.Begin();
  EXPECT_EQ(burst.GetParticles().size(), size_t(CParticleSystem::kMaxAmount) * 30 / 1000);
  // Slow particles that never leave fill the list to its bound, not beyond.
  CParticleSystem slow(5);
  ASSERT_TRUE(slow.SetParams(Params(0.0001f, INT_MAX, 0)));
  slow.Begin();
  // (Those spawned right at x = 912 leave in their first step.)
  EXPECT_LE(slow.GetParticles().size(), CParticleSystem::kMaxParticles);
  EXPECT_GT(slow.GetParticles().size(), CParticleSystem::kMaxParticles - 50);
  slow.Update();
  EXPECT_LE(slow.GetParticles().size(), CParticleSystem::kMaxParticles);
}

TEST_F(Particles, TheObjectMakesItsSystemAndKeepsItsOwnProperties) {
  CParticleObject o;
  Link(o);
  EXPECT_EQ(o.GetKind(), 15);
  EXPECT_FALSE(o.Create(6, Params(1.0f, 1000)));
  EXPECT_FALSE(o.Create(-1, Params(1.0f, 1000)));
  EXPECT_EQ(o.GetSystem(), nullptr);
  // A picture that does not load: the system stays, not running.
  CParticleParams missing = Params(1.0f, 1000);
  missing.m_Images[4] = "missing.bmp";
  EXPECT_FALSE(o.Create(0, missing));
  ASSERT_NE(o.GetSystem(), nullptr);
  EXPECT_FALSE(o.GetSystem()->IsRunning());
  // No picture at all: created and running, but nothing spawns.
  CParticleParams none = Params(1.0f, 1000);
  none.m_Images[0] = none.m_Images[3] = "";
  ASSERT_TRUE(o.Create(2, none));
  for (int i = 0; i < 20; ++i) o.Update();
  EXPECT_TRUE(o.GetSystem()->GetParticles().empty());

  ASSERT_TRUE(o.Create(0, Params(1.0f, 1000)));
  EXPECT_TRUE(o.GetSystem()->IsRunning());
  EXPECT_EQ(o.GetPattern(), 0);
  o.Update();
  o.SetBright(255);
  const std::vector<uint32_t> at255 = DrawFrame([&] { o.Draw(); });
  // SetPos moves no particle; bright 300 draws as 255 but reads back 300.
  o.SetPos(100, 100);
  o.SetBright(300);
  EXPECT_EQ(o.GetBright(), 300);
  EXPECT_EQ(o.GetSystem()->GetBright(), 255);
  EXPECT_EQ(o.GetPos().x, 100);
  o.SetQuakeOffset(30, 0);
  EXPECT_EQ(o.GetQuakeOffset().x, 30);
  EXPECT_EQ(DrawFrame([&] { o.Draw(); }), at255);
  EXPECT_EQ(o.GetSize().cx, 0);
  EXPECT_TRUE(o.DrawSmall());
  o.SetBright(-20);
  EXPECT_EQ(o.GetSystem()->GetBright(), 0);
  EXPECT_EQ(Lit(DrawFrame([&] { o.Draw(); })), 0u);
}

TEST_F(Particles, SeededFramesRepeatAndMatchParticleByParticleDrawing) {
  struct Case {
    int pattern;
    float speed;
    int amount, angle, width, updates;
  } const cases[] = {{0, 1.5f, 2000, 0, 0, 20}, {1, 2.0f, 3000, 128, 256, 10}, {2, 1.0f, 3000, 384, 96, 40},
                     {3, 1.0f, 3000, 0, 0, 25}, {4, 0.5f, 5000, 64, 0, 60},    {5, 0.8f, 3000, 448, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("pattern " + std::to_string(c.pattern));
    std::vector<uint32_t> frames[2];
    for (std::vector<uint32_t>& frame : frames) {
      win32::ManualClock clock(424242);
      ResetParticleRandoms();
      CParticleSystem s(c.pattern);
      ASSERT_TRUE(s.SetParams(Params(c.speed, c.amount, c.angle, c.width)));
      s.SetBright(230);
      s.Begin();
      for (int i = 0; i < c.updates; ++i) s.Update();
      frame = DrawFrame([&] { s.Draw(); });
      EXPECT_EQ(frame, ModelFrame(s));
    }
    Save("particles_pattern" + std::to_string(c.pattern));
    EXPECT_GT(Lit(frames[0]), 200u);
    EXPECT_EQ(frames[0], frames[1]);
  }
}

}  // namespace
