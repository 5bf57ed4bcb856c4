// Display objects fed the extremes a script or a saved record can hold:
// centres and positions at the int limits, motions spanning the whole range
// or restored at the end of the clock, waves and rectangles past the limits.
// Each case gives the value a sound computation gives, without overflow.
#include <gtest/gtest.h>

#include <climits>

#include "foundation/sine_table.h"
#include "props_object.h"
#include "stage/color_rect_object.h"
#include "stage/image_object.h"
#include "stage/object_transform.h"
#include "stage_fixture.h"

namespace {

TEST(Limits, MotionsAtTheEndsOfTheRangeRunTheRightWay) {
  struct Case {
    const char* name;
    const char* text;
    bool loop;
    int restoredTime;
    std::vector<int> xs;  // after each update
    int timeAfter;
  } const cases[] = {
      // A saved clock of INT32_MAX: the record that ends there applies its
      // end, then the loop restarts at time 0 (it used to wrap negative and
      // wait two billion frames).
      {"restored loop at the last time", "pos_x 12 0 2147483647\n", true, INT32_MAX, {12, 0, 0}, 2},
      {"restored loop past its records", "pos_x 12 0 2\n", true, INT32_MAX, {0, 6, 12, 0}, 1},
      // The second line tweens from the first's target: -2e9 to 2e9, a span
      // that does not fit 32 bits.
      {"quadratic across the range",
       "pos_x -2000000000 0 10\npos_x 2000000000 0 10 quadratic\n",
       false,
       0,
       {-2000000000, -1960000000, -1840000000, -1640000000, -1360000000, -1000000000, -560000000, -40000000,
        560000000, 1240000000, 2000000000},
       11},
      {"linear across the range",
       "pos_x -2147483647 0 0\npos_x 2147483647 0 2\n",
       false,
       0,
       {-2147483647, 0, 2147483647},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PropsObject o;
    o.p = Props{};
    o.SetMotion(c.text);
    o.StartMotion(c.loop);
    o.SetMotionTime(c.restoredTime);
    std::vector<int> xs;
    for (size_t i = 0; i < c.xs.size(); ++i) {
      o.Update();
      xs.push_back(o.p.x);
    }
    EXPECT_EQ(xs, c.xs);
    EXPECT_EQ(o.GetMotionTime(), c.timeAfter);
  }
}

TEST(Limits, MotionScalesBeyondTheIntRangeSaturate) {
  // A scale times 65535 past the int range has no int value: it saturates
  // (the conversion gave INT_MIN on this machine, a shrinking motion).
  struct Case {
    const char* text;
    int32_t to;
  } const cases[] = {
      {"scale 100000 0 0 0 10\n", INT32_MAX},
      {"scale -100000 0 0 0 10\n", INT32_MIN},
      {"scale_x 40 0 0 10\n", 40 * 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PropsObject o;
    o.p = Props{};
    o.SetMotion(c.text);
    ASSERT_EQ(o.GetMotions().size(), 1u);
    EXPECT_EQ(o.GetMotions()[0]->tween->GetTo(), c.to);
  }
}

TEST(Limits, TheDrawMatrixTakesCentresAndPositionsAtTheLimits) {
  struct Case {
    const char* name;
    int angle, centre, x, dx, quake;
    float c, s, tx;
  } const cases[] = {
      // Centres of INT32_MIN cancel exactly; the position sum passes 2^31.
      {"centres at INT32_MIN", 0, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, 1.0f, 0.0f, 6442450944.0f},
      {"angle INT32_MAX is 511", INT32_MAX, 0, INT32_MIN, INT32_MIN, 0, float(FixedSin(127)) / 65536.0f,
       float(FixedSin(511)) / 65536.0f, -4294967296.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectTransform t;
    t.SetRotate(c.angle, c.centre, c.centre);
    t.SetScale(1.0f, 1.0f, c.centre, c.centre);
    t.SetPos(c.x, 0);
    t.SetQuakeOffset(c.quake, 0);
    const D3DMATRIX m = t.Matrix(c.dx, 0, true);
    EXPECT_FLOAT_EQ(m._11, c.c);
    EXPECT_FLOAT_EQ(m._12, c.s);
    EXPECT_FLOAT_EQ(m._21, -c.s);
    EXPECT_FLOAT_EQ(m._41, c.tx);
    EXPECT_FLOAT_EQ(m._42, 0.0f);
  }
}

using LimitsOnDevice = StageOnDevice;

TEST_F(LimitsOnDevice, RectanglesAndWavesPastTheLimitsDrawWithoutOverflow) {
  // A rectangle whose far edges lie past INT32_MAX: the edges are summed
  // without overflow (the device decides what such a quad covers; nothing
  // lands before its near edges).
  for (int size : {INT32_MAX, INT32_MAX - 5}) {
    SCOPED_TRACE(size);
    CColorRectObject r;
    Link(r);
    r.Create(size, size, 0xFF2080F0u);
    r.SetPos(10, 20);
    const std::vector<uint32_t> px = DrawFrame([&] { r.Draw(); });
    EXPECT_EQ(At(px, 9, 20), 0u);
    EXPECT_EQ(At(px, 10, 19), 0u);
    EXPECT_EQ(r.GetSize().cx, size);
  }

  // A wave at the largest speed and pitch: the phase stays within a turn
  // and the strips draw (amplitude 0: the picture in place).
  WriteSolid("wave", 8, 8, 0x30A050);
  for (int speed : {INT32_MAX, INT32_MIN, 2000000000}) {
    SCOPED_TRACE(speed);
    CImageObject o;
    Link(o);
    ASSERT_TRUE(o.Load("wave.bmp"));
    o.SetWave(true);
    o.SetWaveSpeed(speed);
    o.SetWavePitch(INT32_MAX);
    o.SetWaveAmplitude(0);
    o.ShowNow();
    int64_t sum = 0;
    for (int i = 0; i < 5; ++i) {
      o.Update();
      sum += speed;
      EXPECT_GE(o.GetWavePhase(), -512);
      EXPECT_LE(o.GetWavePhase(), 512);
      // The strips read the phase modulo 512: that of the speeds' sum.
      EXPECT_EQ(o.GetWavePhase() & 511, int(sum & 511));
    }
    const std::vector<uint32_t> px = DrawFrame([&] { o.Draw(); });
    EXPECT_EQ(At(px, 0, 0), 0x30A050u);
    EXPECT_EQ(At(px, 7, 7), 0x30A050u);
  }
}

}  // namespace
