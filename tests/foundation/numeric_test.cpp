#include <gtest/gtest.h>

#include <vector>

#include "foundation/interpolator.h"
#include "foundation/matrix.h"
#include "foundation/random.h"
#include "foundation/sine_table.h"
#include "platform/win32/clock.h"

namespace {

std::vector<int32_t> Walk(IInterpolator& t, int32_t from, int32_t to, int32_t duration) {
  t.Set(from, to, duration);
  std::vector<int32_t> values{t.GetValue()};
  while (!t.IsAtEnd()) {
    t.StepForward();
    values.push_back(t.GetValue());
  }
  return values;
}

using V = std::vector<int32_t>;

}  // namespace

TEST(Tween, CurveValues) {
  CLinearInterpolator linear;
  CQuadraticInterpolator quadratic;
  CLogInterpolator log;
  CSineInterpolator sine;
  CInterpolator base;
  struct Case {
    IInterpolator* tween;
    int32_t from, to, duration;
    V expected;
  } cases[] = {
      {&linear, 0, 100, 3, {0, 33, 66, 100}},
      {&linear, 0, 100, -3, {0, 33, 66, 100}},
      {&linear, 100, 0, 3, {100, 67, 34, 0}},
      {&quadratic, 0, 100, 4, {0, 6, 25, 56, 100}},
      {&quadratic, 0, 100, -4, {0, 43, 75, 93, 100}},
      {&quadratic, 100, 0, -4, {100, 56, 25, 6, 0}},
      {&sine, 0, 100, 2, {0, 70, 100}},
      {&sine, 0, 100, -2, {0, 29, 100}},
      {&log, 0, 100, 4, {0, 43, 68, 86, 100}},
      {&log, 0, 100, -4, {0, 13, 31, 56, 100}},
      {&base, 5, 9, 3, {5, 1, 2, 9}},  // the base curve is the step itself
  };
  for (Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to) + " over " + std::to_string(c.duration));
    EXPECT_EQ(Walk(*c.tween, c.from, c.to, c.duration), c.expected);
  }
  // Duration 0 behaves as 1.
  for (IInterpolator* t : {static_cast<IInterpolator*>(&linear), static_cast<IInterpolator*>(&quadratic),
                           static_cast<IInterpolator*>(&log), static_cast<IInterpolator*>(&sine)}) {
    EXPECT_EQ(Walk(*t, 3, 7, 0), (V{3, 7}));
    EXPECT_EQ(t->GetDuration(), 1);
  }
}

TEST(Tween, ValuesAtTheLimitsStayBetweenTheEnds) {
  // Spans of the whole 32-bit range, from scripts and saved records: each
  // curve keeps its shape instead of wrapping.
  CLinearInterpolator linear;
  CQuadraticInterpolator quadratic;
  CLogInterpolator log;
  CSineInterpolator sine;
  struct Case {
    const char* name;
    IInterpolator* tween;
    int32_t from, to, duration;
    V expected;
  } cases[] = {
      {"linear", &linear, INT32_MIN, INT32_MAX, 3, {INT32_MIN, -715827883, 715827882, INT32_MAX}},
      {"linear back", &linear, INT32_MAX, INT32_MIN, -3, {INT32_MAX, 715827882, -715827883, INT32_MIN}},
      {"quadratic", &quadratic, INT32_MIN, INT32_MAX, 3, {INT32_MIN, -1670265059, -238609294, INT32_MAX}},
      {"quadratic pos_x",
       &quadratic,
       -2000000000,
       2000000000,
       10,
       {-2000000000, -1960000000, -1840000000, -1640000000, -1360000000, -1000000000, -560000000, -40000000,
        560000000, 1240000000, 2000000000}},
      {"log", &log, INT32_MIN, INT32_MAX, 4, {INT32_MIN, -297741916, 784287632, 1551999815, INT32_MAX}},
      {"sine", &sine, INT32_MIN, INT32_MAX, 4, {INT32_MIN, -503870821, 889516851, 1820548728, INT32_MAX}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Walk(*c.tween, c.from, c.to, c.duration), c.expected);
  }
  // The longest durations: INT32_MIN steps count as INT32_MAX, and a seek
  // to INT32_MIN reaches the end.
  for (IInterpolator* t : {static_cast<IInterpolator*>(&linear), static_cast<IInterpolator*>(&quadratic),
                           static_cast<IInterpolator*>(&log), static_cast<IInterpolator*>(&sine)}) {
    t->Set(0, 100, INT32_MIN);
    EXPECT_EQ(t->GetDuration(), INT32_MAX);
    EXPECT_EQ(t->Seek(INT32_MIN), 100);
    EXPECT_EQ(t->GetStep(), INT32_MAX);
  }
}

TEST(Tween, LongMotionsNeverRunTheWrongWay) {
  // Where the 32-bit product overflows (scale 1 to scale 40 in 1/65535
  // units over 1000 frames passes 2^31 at frame 841; a square passes it at
  // step 46341) the values go on rising to the end.
  CLinearInterpolator linear;
  CQuadraticInterpolator quadratic;
  struct Case {
    const char* name;
    IInterpolator* tween;
    int32_t from, to, duration;
  } cases[] = {
      {"linear scale 40", &linear, 65535, 40 * 65535, 1000},
      {"quadratic long", &quadratic, 0, 100000, 100000},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const V values = Walk(*c.tween, c.from, c.to, c.duration);
    ASSERT_EQ(values.size(), size_t(c.duration) + 1);
    size_t backwards = 0;
    for (size_t k = 1; k < values.size(); ++k) backwards += values[k] < values[k - 1];
    EXPECT_EQ(backwards, 0u);
  }
  linear.Set(65535, 40 * 65535, 1000);
  EXPECT_EQ(linear.Seek(900), 65535 + 39 * 65535 * 9 / 10);
}

TEST(Tween, StepsAndSeeks) {
  CLinearInterpolator t;
  EXPECT_EQ(t.GetValue(), 0);  // before Set: value 0, at start and at end
  EXPECT_TRUE(t.IsAtStart());
  EXPECT_TRUE(t.IsAtEnd());
  t.Set(0, 100, 4);
  EXPECT_EQ(t.Seek(-2), 50);  // Seek answers the value at its step
  EXPECT_EQ(t.GetStep(), 2);
  EXPECT_EQ(t.GetValue(), 50);
  EXPECT_EQ(t.Seek(99), 100);
  EXPECT_EQ(t.GetStep(), 4);
  EXPECT_EQ(t.GetValue(), 100);
  t.StepForward();
  EXPECT_EQ(t.GetStep(), 4);
  t.StepBack();
  EXPECT_EQ(t.GetValue(), 75);
  t.Seek(0);
  t.StepBack();
  EXPECT_EQ(t.GetStep(), 0);
  CLinearInterpolator copy = t;
  EXPECT_EQ(copy.GetTo(), 100);
  EXPECT_EQ(copy.GetFrom(), 0);
  t.Set(10, 20, 2);  // Set restarts at step 0
  EXPECT_EQ(t.GetStep(), 0);
  EXPECT_EQ(t.GetValue(), 10);
}

TEST(SineTable, Rows) {
  struct Row {
    int32_t angle, value;
  } rows[] = {{0, 0},        {64, 46340},  {128, 65536}, {256, 0},    {384, -65536},
              {448, -46340}, {512, 0},     {-1, -804},   {511, -804}, {640, 65536}};
  for (const Row& r : rows) EXPECT_EQ(FixedSin(r.angle), r.value) << r.angle;
  EXPECT_EQ(FixedSin(0 + 128), 65536);  // cosine of 0
}

TEST(Random, ReferenceOutputs) {
  // The 1998 reference code (sgenrand from two halves of the 69069 generator).
  const uint32_t first[] = {2867219139u, 1585203162u, 3113124129u, 2953900839u, 2463794868u};
  CRandom r(4357);
  for (uint32_t expected : first) EXPECT_EQ(r.Next(), expected);
  struct Seeded {
    uint32_t seed, firstOutput;
  } seeds[] = {{0, 477480905u}, {1, 3556162021u}, {5489, 3526893021u}, {0xFFFFFFFFu, 1255396560u}};
  for (const Seeded& s : seeds) EXPECT_EQ(CRandom(s.seed).Next(), s.firstOutput) << s.seed;
  // Past the first block of 624 words: output 700 of seed 12345.
  CRandom g(12345);
  for (int i = 0; i < 699; ++i) g.Next();
  EXPECT_EQ(g.Next(), 3745491450u);
}

TEST(Random, RangesAndClockSeeding) {
  CRandom a(1), b(1);
  EXPECT_EQ(a.Random(0), 0u);  // does not advance
  EXPECT_EQ(a.Random(1), 0u);  // advances
  b.Next();
  EXPECT_EQ(a.Next(), b.Next());
  for (int i = 0; i < 100; ++i) EXPECT_LT(a.Random(6), 6u);

  // Two generators made in the same millisecond give the same sequence; the
  // clock's value is the seed.
  win32::ManualClock clock(123456);
  CRandom c, d;
  CRandom seeded(timeGetTime());
  uint32_t first = c.Next();
  EXPECT_EQ(first, d.Next());
  EXPECT_EQ(first, seeded.Next());
  clock.AdvanceMs(1);
  CRandom e;
  EXPECT_NE(e.Next(), first);
}

TEST(Matrix, BuildersAndProducts) {
  D3DMATRIX t, s, m, n, id;
  MatrixTranslation(&t, 1, 2, 3);
  MatrixScaling(&s, 2, 3, 4);
  EXPECT_EQ(t.m[3][0], 1.0f);
  EXPECT_EQ(t.m[3][2], 3.0f);
  EXPECT_EQ(s.m[2][2], 4.0f);
  EXPECT_EQ(s.m[3][3], 1.0f);
  MultiplyMatrix(&m, &s, &t);  // scale, then translate
  EXPECT_EQ(m.m[0][0], 2.0f);
  EXPECT_EQ(m.m[3][1], 2.0f);
  n = s;
  MultiplyMatrix(&n, &n, &t);  // into its own input
  EXPECT_TRUE(IsEqualMatrix(&n, &m));
  MatrixIdentity(&id);
  MultiplyMatrix(&n, &m, &id);
  EXPECT_TRUE(IsEqualMatrix(&n, &m));
  n.m[1][2] = 0.5f;
  EXPECT_FALSE(IsEqualMatrix(&n, &m));
  MatrixRotation(&n, 0, 0, 0);
  EXPECT_TRUE(IsEqualMatrix(&n, &id));
  MatrixRotation(&n, 0, 1.5707963f, 0);  // yaw 90 degrees: x goes to -z
  EXPECT_NEAR(n.m[0][2], -1.0f, 1e-6f);
}

TEST(Matrix, VectorsAndLookAt) {
  D3DVECTOR zero{0, 0, 0}, out{9, 9, 9};
  Vec3Normalize(&out, &zero);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_EQ(out.z, 0.0f);
  D3DVECTOR v{3, 0, 4};
  Vec3Normalize(&out, &v);
  EXPECT_FLOAT_EQ(out.x, 0.6f);
  EXPECT_FLOAT_EQ(out.z, 0.8f);
  D3DVECTOR x{1, 0, 0}, y{0, 1, 0}, c;
  Vec3Cross(&c, &x, &y);
  EXPECT_EQ(c.z, 1.0f);
  EXPECT_EQ(Vec3Dot(&x, &y), 0.0f);
  // The usual 2D camera: eye at (0, 0, -10) looking at the origin.
  D3DVECTOR eye{0, 0, -10}, at{0, 0, 0}, up{0, 1, 0};
  D3DMATRIX view, expected;
  MatrixLookAtLH(&view, &eye, &at, &up);
  MatrixTranslation(&expected, 0, 0, 10);
  EXPECT_TRUE(IsEqualMatrix(&view, &expected));
}
