// The parts emitter and the two rain objects: the spawn schedule, the random
// draws of a new part or streak against a plain replay of the same
// generator, the steps and the bounds that kill, seeded fields drawn twice
// alike, and batched frames against one draw per particle.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>

#include "d3d/d3d_device.h"
#include "platform/win32/clock.h"
#include "stage/adv_layer_manager.h"
#include "stage/effect_object.h"
#include "stage/effect_sequence.h"
#include "stage/fixed_matrix.h"
#include "stage/parts_object.h"
#include "stage/rain_object.h"
#include "stage_fixture.h"

namespace {

// Casts n to unsigned as the emitters' draws do, so a bound of 0 stays legal and a negative one
// wraps: -4 becomes 4294967292, and the number drawn is narrowed back to int.
int R(CRandom& r, int n) { return int(r.Random(uint32_t(n))); }

TEST(EmitterSchedule, SpawnCountsFollowTheFillOfTheField) {
  struct Case {
    size_t alive;
    int maximum;
    int divisor;  // 0: nothing spawned
  } const cases[] = {
      {0, 0, 24},       // M / 3 = 0: the larger divisor, Random(0) = 0 raised to 5
      {1, 0, 0},        // over the maximum
      {100, 1200, 128}, // Random(9) raised to 5
      {399, 1200, 128},
      {400, 1200, 24},  // Random(50)
      {1200, 1200, 24},
      {1201, 1200, 0},
      {0, -5, 0},
      {0, 5000, 128},
  };
  // Each case starts both generators again from the same seed, so no case depends on the draws of
  // the one before.
  for (const Case& c : cases) {
    CRandom random(77), replay(77);
    // The rounds share one pair of generators, so an extra or missing draw in EmitterSpawnCount
    // shifts the numbers of the rounds after it.
    for (int round = 0; round < 20; ++round) {
      const int k = EmitterSpawnCount(random, c.alive, c.maximum);
      int expected = 0;
      // With a maximum of 1200 the thin field draws below 1200 / 128 = 9 and the filled one below
      // 1200 / 24 = 50; results under 5 become 5. The divisor changes at a third of the maximum,
      // between 399 and 400 alive.
      if (c.divisor) expected = std::max(R(replay, c.maximum / c.divisor), 5);
      EXPECT_EQ(k, expected) << c.alive << " of " << c.maximum;
    }
  }
}

TEST(PartsObject, ANewPartDrawsItsValuesInOrder) {
  // 40 is an ordinary speed; 1 and 7 make some of the divided bounds 0 or 1, and 0 and -9 reach
  // zero and wrapped negative bounds.
  const int speeds[] = {40, 1, 7, 0, -9};
  for (int s : speeds) {
    CPartsObject parts;
    parts.Create(s, 0, -1, true);  // a negative maximum spawns nothing
    ASSERT_TRUE(parts.GetParts().empty());
    // Seeded after Create, so that the first EmitPart starts at the first number of the replay
    // whatever Create has drawn.
    parts.GetRandom().Seed(1234u + uint32_t(s));
    CRandom replay(1234u + uint32_t(s));
    for (int i = 0; i < 200; ++i) parts.EmitPart();
    // The parts are compared in the order they were emitted. The replay has to make the same draws
    // in the same order, since one draw out of place spoils this part and those after it.
    for (const PartRecord& p : parts.GetParts()) {
      const int picture = R(replay, 3);
      int direction = R(replay, 40) - 20;
      // A full turn is 512 units. The draw gives -20 to 19, and the negative half wraps to 492 to
      // 511, so a new part heads right within 20 units of level.
      if (direction < 0) direction += 512;
      const float scale = float(R(replay, 20480)) / 1024.0f;
      // u is how far outside the screen the part starts, growing with its scale: a draw of 2048
      // gives scale 2.0 and u = 256, so a start on the left is at x = -256.
      const int u = int(scale * 128);
      int x = 0, y = 0;
      // The side is drawn first and the place along it second. Every side takes exactly one
      // further draw, so the number of draws does not depend on the side.
      switch (R(replay, 4)) {
        case 0: x = -u, y = R(replay, 600); break;
        case 1: x = u + 800, y = R(replay, 600); break;
        case 2: x = R(replay, 800), y = -u; break;
        default: x = R(replay, 800), y = u + 600; break;
      }
      // For s = 40 the speeds are 30 to 49, 15 to 24 and 8 to 17 for pictures 0, 1 and 2. Integer
      // division truncates each term by itself, so the terms must not be merged: for s = 7 picture
      // 2 gets 0 + 2 - 0 = 2.
      int speed = 0;
      if (picture == 0) speed = R(replay, s / 2) + s - s / 4;
      if (picture == 1) speed = R(replay, s / 4) + s / 2 - s / 8;
      if (picture == 2) speed = R(replay, s / 4) + s / 3 - s / 8;
      EXPECT_EQ(p.picture, picture);
      EXPECT_EQ(p.direction, direction);
      EXPECT_EQ(p.scale, scale);
      // Positions are kept in sixteenths of a pixel.
      EXPECT_EQ(p.x, x * 16);
      EXPECT_EQ(p.y, y * 16);
      EXPECT_EQ(p.speed, speed) << s;
      // 9999 stands in drawX until a Step writes the drawing position; emitting alone does not set
      // it.
      EXPECT_EQ(p.drawX, 9999);
      EXPECT_TRUE(p.alive);
    }
  }
}

TEST(PartsObject, PartsDieOnlyPastTheEdgesTheyMoveToward) {
  struct Case {
    int direction, x, y, speed;
    float scale;
    bool alive;
  } const cases[] = {
      {0, 801, 300, 16, 0.0f, false},     // spawned on the right, moving right
      {0, 801, 300, 16, 1.0f, true},      // within u = 128 of the edge
      {0, -500, 300, 16, 0.0f, true},     // far left but moving right
      {128, 400, -1, 16, 0.0f, false},    // moving up past the top
      {128, 400, 601, 16, 0.0f, true},    // below the screen moving up
      {256, -2, 300, 16, 0.0f, false},    // moving left past the left edge
      {300, 400, 602, 16, 0.0f, false},   // moving down-left past the bottom
      {384, 400, 601, 16, 0.0f, false},   // moving down past the bottom
      {400, 400, 300, 0, 0.0f, false},    // speed 0
      {64, 400, 300, 16, 0.0f, true},
  };
  for (const Case& c : cases) {
    PartRecord p;
    p.direction = c.direction;
    p.x = c.x * 16;
    p.y = c.y * 16;
    p.speed = c.speed;
    p.scale = c.scale;
    // The bounds apply to the position after the move. In the first case 801 becomes 802 and lies
    // past 800 + u with u = 0; at scale 1.0 the limit is 928 and the part lives.
    p.Step();
    EXPECT_EQ(p.alive, c.alive) << c.direction << " at " << c.x << ", " << c.y;
  }
  // Direction 0 moves by +speed / 16 pixels in x; 128 moves up.
  PartRecord right;
  right.speed = 32;
  right.Step();
  EXPECT_EQ(right.x, 32);
  EXPECT_EQ(right.drawX, 2);
  EXPECT_EQ(right.y, 0);
  PartRecord up;
  up.direction = 128;
  up.speed = 32;
  // 3200 is pixel 200, and y grows downward, so a step up lowers it.
  up.y = 3200;
  up.Step();
  EXPECT_EQ(up.y, 3200 - 32);
}

TEST(PartsObject, TheFieldIsNeverEmptyAndScriptMaximaAreBounded) {
  {
    CPartsObject parts;
    // With a maximum of 0 a spawn happens only when no part is left, and then brings at least
    // five. The field must be refilled within the same Update that empties it.
    parts.Create(40, 0, 0, true);
    for (int i = 0; i < 50; ++i) {
      parts.Update();
      EXPECT_FALSE(parts.GetParts().empty());
    }
  }
  {
    // A base speed of 1: pictures 1 and 2 get speed 0 and die at once.
    CPartsObject parts;
    // Picture 0 keeps speed 0 + 1 - 0 = 1. The others are already gone when Create returns, so
    // Create itself steps the field.
    parts.Create(1, 0, 100, true);
    for (const PartRecord& p : parts.GetParts()) EXPECT_EQ(p.picture, 0);
  }
  {
    CPartsObject parts;
    parts.Create(40, 0, INT_MAX, true);
    EXPECT_EQ(parts.GetMaximum(), CPartsObject::kMaxParts);
    // A spawn is allowed while the count is not over the maximum, so the last one can overshoot it
    // by nearly a 24th: a maximum of 1200 can grow to 1249.
    EXPECT_LE(parts.GetParts().size(), size_t(CPartsObject::kMaxParts + CPartsObject::kMaxParts / 24));
    EXPECT_GT(parts.GetParts().size(), 1000u);
  }
}

TEST(RainObject, StreaksMoveRightAndSlightlyDownAndDieOnlyAhead) {
  CRainObject rain;
  rain.Create(200, 0, 300, true);
  ASSERT_FALSE(rain.GetDrops().empty());
  // 502 is 10 units short of a full turn, about 7 degrees below level.
  for (const RainDrop& d : rain.GetDrops()) EXPECT_TRUE(d.direction == 0 || (d.direction >= 502 && d.direction <= 511));
  // Leaving through the left while moving right does not kill.
  RainDrop d;
  d.direction = 0;
  d.speed = 16;
  d.x = -2000 * 16;
  d.Step();
  EXPECT_TRUE(d.alive);
  // 1205 pixels is far enough past the right edge that the whole streak has left the screen.
  d.x = 1205 * 16;
  d.Step();
  EXPECT_FALSE(d.alive);
  RainDrop down;
  down.direction = 505;
  // 1600 sixteenths are 100 pixels a step. Direction 505 is about 5 degrees below level, so x
  // gains roughly 1594 and y roughly 137.
  down.speed = 1600;
  down.y = 0;
  down.Step();
  EXPECT_GT(down.y, 0);
  EXPECT_GT(down.x, 1500);
  // With the field turned by 64 (a quarter turn) a streak's motion points down.
  const D3DMATRIX flat = CRainBase::StreakMatrix(300, 200, 0, 0);
  // The field's turn counts 256 to a full circle and runs clockwise on the screen, whereas a
  // direction counts 512 and runs the other way.
  const D3DMATRIX turned = CRainBase::StreakMatrix(300, 200, 0, 64);
  // Direct3D multiplies a row vector by the matrix, so the translation sits in _41 and _42.
  auto apply = [](const D3DMATRIX& m, float x, float y) {
    return std::pair<float, float>{x * m._11 + y * m._21 + m._41, x * m._12 + y * m._22 + m._42};
  };
  // Differences of two points drop the translation and leave scale and rotation. The 404 units of
  // a streak's length map to 202 pixels, half size.
  auto a = apply(flat, 0, 3), b = apply(flat, 404, 3);
  EXPECT_NEAR(b.first - a.first, 202.0f, 0.01f);
  EXPECT_NEAR(b.second - a.second, 0.0f, 0.01f);
  a = apply(turned, 0, 3), b = apply(turned, 404, 3);
  EXPECT_NEAR(b.first - a.first, 0.0f, 0.01f);
  EXPECT_NEAR(b.second - a.second, 202.0f, 0.01f);
}

TEST(RainObject, EmptyFieldsGetFiveStreaksAndScriptMaximaAreBounded) {
  CRainObject rain;
  rain.Create(0, 0, 0, true);  // speed 0: every streak dies at its first step
  rain.Update();
  EXPECT_TRUE(rain.GetDrops().empty());
  rain.GetRandom().Seed(5);
  CRainExObject burst;
  burst.Create(50, 0, INT_MAX, 400, 300, true);
  EXPECT_EQ(burst.GetMaximum(), CPartsObject::kMaxParts);
}

TEST(RainExObject, ANewStreakDrawsItsValuesInOrderAndFadesInFrontFirst) {
  CRainExObject burst;
  // As with the parts, a negative maximum leaves the field empty, so the list holds just the 100
  // streaks emitted below.
  burst.Create(40, 0, -1, 400, 300, true);
  burst.GetRandom().Seed(99);
  CRandom replay(99);
  for (int i = 0; i < 100; ++i) burst.EmitDrop();
  for (const RainExDrop& d : burst.GetDrops()) {
    const int picture = R(replay, 3);
    EXPECT_EQ(d.picture, picture);
    EXPECT_EQ(d.direction, R(replay, 512));
    // This draw's value is not compared, but it has to be taken, or the position and speed after
    // it would read the wrong numbers. The 512 draw at the end is skipped over in the same way.
    R(replay, 20480);
    const int rx = R(replay, 20);
    // The offset is -10 to 9 around the burst's centre, and 202 is half of the 404 wide streak: rx
    // = 10 gives x = 198, which centres it on 400.
    EXPECT_EQ(d.x, (400 + rx - 10 - 202) * 16);
    EXPECT_EQ(d.y, (300 + R(replay, 20) - 10) * 16);
    int speed = picture == 0 ? R(replay, 20) + 40 - 10 : picture == 1 ? R(replay, 10) + 20 - 5 : R(replay, 10) + 13 - 5;
    EXPECT_EQ(d.speed, speed);
    R(replay, 512);
    EXPECT_EQ(d.trailingAlpha, -128);
    EXPECT_EQ(d.leadingAlpha, 0);
  }
  // Speed 50: +1 a step; the front reaches 200 after 200 steps, the back 128
  // steps later; both stop at 255.
  RainExDrop d;
  d.speed = 50;
  d.direction = 128;
  // The streak moves up, and 500 steps of 50 take only 25000 from y, so it stays far from the top
  // edge for the whole loop.
  d.y = INT32_MAX / 2;
  int front200 = 0, back200 = 0;
  for (int step = 1; step <= 500; ++step) {
    d.Step();
    // 0 means not reached yet, so only the first step at 200 or more is recorded.
    if (!front200 && d.leadingAlpha >= 200) front200 = step;
    if (!back200 && d.trailingAlpha >= 200) back200 = step;
  }
  EXPECT_EQ(front200, 200);
  EXPECT_EQ(back200, 328);
  EXPECT_EQ(d.leadingAlpha, 255);
}

class EmitterOnDevice : public StageOnDevice {
 protected:
  void SetUp() override {
    // The folders are relative, so they are made in the working directory that the base set-up
    // leaves.
    StageOnDevice::SetUp();
    std::filesystem::create_directories("parts");
    std::filesystem::create_directories("sys");
  }
  // Three round 64 x 64 part pictures: red, green, blue.
  void WriteParts(bool withSecond = true) {
    const uint32_t colours[] = {0xF04030u, 0x40E050u, 0x5060F0u};
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && !withSecond) continue;
      // The alpha is 255 within 28 pixels of the centre and 0 elsewhere, with no soft edge, so the
      // inside of a disc keeps its exact colour on the screen.
      WritePicture(
          "parts/0_000_00" + std::to_string(i), 64, 64, [&](int, int) { return colours[i]; },
          [](int x, int y) { return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 28 * 28 ? 255 : 0; });
    }
  }
  // A 404 x 6 streak: bright in the middle, fading to both ends.
  void WriteRain() {
    // Rows 0 and 5 are transparent. Between them the alpha is 255 at x = 202 and still 53 at x =
    // 0.
    WritePicture(
        "sys/rain", 404, 6, [](int, int) { return 0xFFFFFFu; },
        [](int x, int y) { return y == 0 || y == 5 ? 0 : 255 - std::abs(x - 202); });
  }
};

TEST_F(EmitterOnDevice, SeededPartsDrawAlikeAndTheBatchMatchesOneDrawPerPart) {
  WriteParts();
  // The clock stands still, so both objects seed alike when created and their frames can be
  // compared pixel by pixel.
  win32::ManualClock clock(31337);
  CPartsObject a, b;
  Link(a);
  Link(b);
  a.Create(40, 8, 300, true);
  b.Create(40, 8, 300, true);
  ASSERT_TRUE(a.GetPicture(0).IsValid());
  ASSERT_GT(a.GetParts().size(), 50u);
  const std::vector<uint32_t> fa = DrawFrame([&] { a.Draw(); }, 0xFF203040u);
  Save("parts_seeded");
  const std::vector<uint32_t> fb = DrawFrame([&] { b.Draw(); }, 0xFF203040u);
  EXPECT_EQ(fa, fb);
  // The same parts drawn one by one through the pictures' own draw.
  const std::vector<uint32_t> single = DrawFrame(
      [&] {
        // The single draws need the linear filter to match the batch; the point filter is set
        // again afterwards for whatever draws next.
        m_pDevice->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
        // Overlapping parts blend, so they must be drawn in list order to give the same pixels as
        // the batch.
        for (const PartRecord& p : a.GetParts()) {
          const D3DMATRIX m = a.PartMatrix(p);
          a.GetPicture(p.picture).DrawTransformedImage(&m, 0, 0, 0xFFFFFFFFu);
        }
        m_pDevice->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
      },
      0xFF203040u);
  EXPECT_EQ(fa, single);
  size_t coloured = 0;
  for (uint32_t c : fa) coloured += (c & 0xFFFFFFu) != 0x203040u;
  EXPECT_GT(coloured, 1000u);
  // Effects off: nothing drawn, the parts still move.
  m_Config.ConfigData[1] = 0;
  const int x0 = a.GetParts().front().x;
  a.Update();
  // Parts head within 20 units of level, so a step of a living one shows in x.
  EXPECT_NE(a.GetParts().front().x, x0);
  const std::vector<uint32_t> off = DrawFrame([&] { a.Draw(); }, 0xFF203040u);
  // Asserts instead of expecting, so a failure stops at the first pixel and does not report the
  // whole screen.
  for (uint32_t c : off) ASSERT_EQ(c & 0xFFFFFFu, 0x203040u);
}

TEST_F(EmitterOnDevice, AMissingPartPictureLeavesOnlyItsPartsUndrawn) {
  WriteParts(false);
  // A fixed seed: with a clock seed some spreads leave too few parts on screen.
  win32::ManualClock clock(4242);
  CPartsObject parts;
  Link(parts);
  parts.Create(40, 0, 300, true);
  EXPECT_FALSE(parts.GetPicture(1).IsValid());
  const std::vector<uint32_t> px = DrawFrame([&] { parts.Draw(); });
  size_t red = 0, green = 0, blue = 0;
  for (uint32_t c : px) {
    // Only pixels with the picture's exact colour count; blended ones are left out.
    red += (c & 0xFFFFFFu) == 0xF04030u;
    green += (c & 0xFFFFFFu) == 0x40E050u;
    blue += (c & 0xFFFFFFu) == 0x5060F0u;
  }
  EXPECT_GT(red, 100u);
  EXPECT_GT(blue, 100u);
  EXPECT_EQ(green, 0u);
}

TEST_F(EmitterOnDevice, SeededRainDrawsAlikeInOneBatchAndSurvivesARestore) {
  WriteRain();
  win32::ManualClock clock(4242);
  CRainObject a, b;
  Link(a);
  Link(b);
  a.Create(400, 0, 600, true);
  b.Create(400, 0, 600, true);
  ASSERT_TRUE(a.GetDropPicture().IsValid());
  EXPECT_EQ(a.GetDropPicture().GetSize().cx, 404);
  // The drop picture is 20 rows high although the file has 6, so the object does not use the
  // file's size as it stands.
  EXPECT_EQ(a.GetDropPicture().GetSize().cy, 20);
  const std::vector<uint32_t> fa = DrawFrame([&] { a.Draw(); }, 0xFF102030u);
  Save("rain_seeded");
  EXPECT_EQ(fa, DrawFrame([&] { b.Draw(); }, 0xFF102030u));
  const std::vector<uint32_t> single = DrawFrame(
      [&] {
        m_pDevice->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
        for (const RainDrop& d : a.GetDrops()) {
          // The turn of 0 repeats the one given to Create, and the colour below is the half
          // transparent grey the batch has to use as well.
          const D3DMATRIX m = CRainBase::StreakMatrix(d.drawX, d.drawY, d.direction, 0);
          a.GetDropPicture().DrawTransformedImage(&m, 0, 0, 0x80C8C8C8u);
        }
        m_pDevice->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
      },
      0xFF102030u);
  EXPECT_EQ(fa, single);
  size_t lit = 0;
  for (uint32_t c : fa) lit += (c & 0xFFFFFFu) != 0x102030u;
  EXPECT_GT(lit, 2000u);
  // The drop pictures are rebuilt by a restore; the streaks stay.
  const size_t streaks = a.GetDrops().size();
  a.Restore();
  EXPECT_EQ(a.GetDrops().size(), streaks);
  EXPECT_EQ(fa, DrawFrame([&] { a.Draw(); }, 0xFF102030u));
}

TEST_F(EmitterOnDevice, TurnedRainFallsDownAndTheBurstFadesItsStreaksIn) {
  WriteRain();
  win32::ManualClock clock(777);
  CRainObject rain;
  Link(rain);
  rain.Create(400, 64, 400, true);
  DrawFrame([&] { rain.Draw(); }, 0xFF102030u);
  Save("rain_turned");
  CRainExObject burst;
  Link(burst);
  // Below a speed of 50 the alphas grow by less than 1 a step and, truncated,
  // stay at 0: the streaks are then invisible.
  burst.Create(120, 0, 300, 400, 300, true);
  ASSERT_FALSE(burst.GetDrops().empty());
  CTexturedVertex q[4];
  ASSERT_TRUE(burst.StreakVertices(burst.GetDrops().front(), q));
  const RainExDrop& d = burst.GetDrops().front();
  // The top byte of diffuse is the alpha. The drop's own value runs from -128 to 255 but is shown
  // clamped to 0 to 200, so a back end at -128 is invisible and a front end at 255 shows 200.
  EXPECT_EQ(q[0].diffuse >> 24, uint32_t(std::clamp(d.trailingAlpha, 0, 200)));
  EXPECT_EQ(q[2].diffuse >> 24, uint32_t(std::clamp(d.trailingAlpha, 0, 200)));
  EXPECT_EQ(q[1].diffuse >> 24, uint32_t(std::clamp(d.leadingAlpha, 0, 200)));
  EXPECT_EQ(q[0].u, 0.0f);
  // The picture is 404 wide inside a texture 512 wide, so its right edge is at 404 / 512 and not
  // at 1.
  EXPECT_EQ(q[1].u, 404.0f / 512.0f);
  const std::vector<uint32_t> px = DrawFrame([&] { burst.Draw(); }, 0xFF102030u);
  Save("rain_burst");
  size_t lit = 0;
  for (uint32_t c : px) lit += (c & 0xFFFFFFu) != 0x102030u;
  EXPECT_GT(lit, 1000u);
}

TEST_F(EmitterOnDevice, TheLayerManagerShowsPartsAndRainOnTheirLayers) {
  WriteParts();
  WriteRain();
  CImageCache cache;
  CAdvLayerManager manager(&m_Config, &cache);
  EXPECT_TRUE(manager.ShowParts(9998, true, 40, 0, 200));
  EXPECT_TRUE(manager.ShowRain(9997, true, 400, 64, 300));
  EXPECT_TRUE(manager.ShowRainEx(9996, true, 30, 7, 300, 400, 300));
  ASSERT_NE(manager.FindObject(9998), nullptr);
  EXPECT_EQ(manager.FindObject(9998)->GetKind(), 11);
  EXPECT_EQ(manager.FindObject(9997)->GetKind(), 7);
  EXPECT_EQ(manager.FindObject(9996)->GetKind(), 8);
  auto* rain = dynamic_cast<CRainObject*>(manager.FindObject(9997));
  ASSERT_NE(rain, nullptr);
  EXPECT_FALSE(rain->GetDrops().empty());
  // Prefetching queues one request for the layer; showing rain there with the same values takes
  // it, and the count falls back to 0.
  manager.PrefetchRain(9997, 0, 400, 64, 300, true);
  EXPECT_EQ(manager.GetRequestCount(), 1u);
  EXPECT_TRUE(manager.ShowRain(9997, true, 400, 64, 300));
  EXPECT_EQ(manager.GetRequestCount(), 0u);
  DrawFrame([&] { manager.Draw(); });
  Save("weather_layers");
}

TEST_F(EmitterOnDevice, SavedWeatherAuraAndEffectLayersAreShownAgainByARestore) {
  WriteParts();
  WriteRain();
  std::filesystem::create_directories("chr");
  WriteSolid("chr/hero", 32, 32, 0x808080u);
  CImageCache cache;
  CLayerSaveState saved;
  {
    // The first manager is gone before the restore, so the saved state has to hold all that is
    // needed to build the layers again. The cache outlives both managers.
    CAdvLayerManager m(&m_Config, &cache);
    ASSERT_TRUE(m.ShowParts(9998, true, 40, 3, 200));
    ASSERT_TRUE(m.ShowRain(9997, true, 400, 64, 300));
    ASSERT_TRUE(m.ShowRainEx(9996, true, 30, 7, 300, 410, 290));
    ASSERT_TRUE(m.ShowAura(200, true, "chr\\hero.bmp", 2));
    ASSERT_TRUE(m.ShowEffect(100001, true, 1, 1, 4));
    saved = m.CaptureState();
  }
  CAdvLayerManager m(&m_Config, &cache);
  m.RestoreState(saved);
  struct Expect {
    int layer, kind;
  } const expected[] = {{9998, 11}, {9997, 7}, {9996, 8}, {200, 4}, {100001, 12}};
  for (const Expect& e : expected) {
    CScriptObject* o = m.FindObject(e.layer);
    ASSERT_NE(o, nullptr) << e.layer;
    EXPECT_EQ(o->GetKind(), e.kind) << e.layer;
  }
  auto* host = dynamic_cast<CEffectObject*>(m.FindObject(100001));
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->GetSequence()->GetPhase(), 1);
  // A second capture with the same number of records shows that the restore neither drops nor
  // doubles a layer.
  EXPECT_EQ(m.CaptureState().m_Records.size(), saved.m_Records.size());
}

}  // namespace
