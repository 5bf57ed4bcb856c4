// Motion texts parsed into records, and the records played frame by frame.
#include <gtest/gtest.h>

#include <random>

#include "props_object.h"

namespace {

// Which curve a record is expected to carry. The check only asks whether the tween is a
// CQuadraticInterpolator, so kLinear also covers a text with no curve word or with one like
// "bezier".
enum Tween { kLinear, kQuadratic };

// One parsed line. For scales, from and to are in motion units, where 1.0 is 65535; for the other
// types they are the plain numbers of the text. Centres a type doesn't use are 0: a scale_x record
// has only centreX, a scale_y record only centreY. A negative duration keeps its sign here.
struct ExpectedRecord {
  int type, from, to, duration, centreX, centreY, start;
  Tween tween;
};

// A text, the records it must give in line order, and the values the object would hold once all of
// them have ended.
struct ParseCase {
  const char* name;
  const char* text;
  std::vector<ExpectedRecord> records;
  MotionResult out;
};

// Takes the values in the order position, bright, blur, scale and its centre, angle and its
// centre, so that each table row can state a whole end state on one line, including the properties
// its text leaves alone.
MotionResult Result(POINT pos, int bright, int blur, float sx, float sy, POINT sc, int angle, POINT rc) {
  MotionResult r;
  r.position = pos;
  r.bright = bright;
  r.blur = blur;
  r.sx = sx;
  r.sy = sy;
  r.scaleCentre = sc;
  r.angle = angle;
  r.rotateCentre = rc;
  return r;
}

// The object starts at x 10, y 20, scale (1, 1) about (3, 4), angle 7 about
// (5, 6), bright 200, blur 0; its size is 101 x 61 ("center" = 50, 30).
Props StartProps() { return Props{10, 20, 1.0f, 1.0f, 3, 4, 7, 5, 6, 200, 0}; }

// Scales pass through whole motion units, so the expected floats are built from the truncated
// integers: 0.5 * 65535 = 32767.5 becomes 32767, and 1.5 * 65535 = 98302.5 becomes 98302.
// Comparing with a plain 0.5f or 1.5f would miss that loss.
const float k2 = 131070 * kMotionScaleUnit;
const float kHalf = 32767 * kMotionScaleUnit;
const float k15 = 98302 * kMotionScaleUnit;
const float kMaxScale = float(INT32_MAX) * kMotionScaleUnit;

// Each line starts from the target of the line before it on the same property, or from the
// object's value if there is none. In the first case pos_x goes 10 to 100, and the relative 50
// then counts from 100, giving 150.
TEST(MotionText, LinesBecomeRecordsFromTheRunningValues) {
  // A line reads as keyword, value, centre fields if the type has them, start, duration and an
  // optional curve word. A duration that is 0 or left out is expected as 1. The angle isn't
  // wrapped: a rotation to 512 followed by a relative -12 ends at 500.
  const ParseCase cases[] = {
      {"ChainedAndRelative",
       "pos_x 100 0 30\nrelative_pos_x 50 30 30\n",
       {{MotionPosX, 10, 100, 30, 0, 0, 0, kLinear}, {MotionPosX, 100, 150, 30, 0, 0, 30, kLinear}},
       Result({150, 20}, 200, 0, 1, 1, {3, 4}, 7, {5, 6})},
      {"CommasAsSeparators", "pos_x,100,0,30\n", {{MotionPosX, 10, 100, 30, 0, 0, 0, kLinear}},
       Result({100, 20}, 200, 0, 1, 1, {3, 4}, 7, {5, 6})},
      {"BlankRunsAsOneSeparator", "pos_x   100\t 0  30\n", {{MotionPosX, 10, 100, 30, 0, 0, 0, kLinear}},
       Result({100, 20}, 200, 0, 1, 1, {3, 4}, 7, {5, 6})},
      // Comma then blank leaves an empty field between them: V reads 0 and S
      // takes the 100.
      {"CommaAndBlankShiftTheFields", "pos_x, 100, 0, 30\n", {{MotionPosX, 10, 0, 1, 0, 0, 100, kLinear}},
       Result({0, 20}, 200, 0, 1, 1, {3, 4}, 7, {5, 6})},
      // The text reader ends every text with a line break of its own, so a
      // last line without one reads like any other.
      {"LastLineWithoutBreakReadsLikeTheOthers", "pos_y 9 0 3\npos_x  100 0 30 // to the right",
       {{MotionPosY, 20, 9, 3, 0, 0, 0, kLinear}, {MotionPosX, 10, 100, 30, 0, 0, 0, kLinear}},
       Result({100, 9}, 200, 0, 1, 1, {3, 4}, 7, {5, 6})},
      {"LastLineWithBreakCollapses", "pos_x  100 0 30\n", {{MotionPosX, 10, 100, 30, 0, 0, 0, kLinear}},
       Result({100, 20}, 200, 0, 1, 1, {3, 4}, 7, {5, 6})},
      {"ScaleAboutTheCentreQuadratic",
       "scale 2.0 center center 0 60 quadratic\n",
       {{MotionScale, 65535, 131070, 60, 50, 30, 0, kQuadratic}},
       Result({10, 20}, 200, 0, k2, k2, {50, 30}, 7, {5, 6})},
      {"NegativeDurationKeepsItsSign",
       "scale 2.0 center center 0 -60 quadratic\n",
       {{MotionScale, 65535, 131070, -60, 50, 30, 0, kQuadratic}},
       Result({10, 20}, 200, 0, k2, k2, {50, 30}, 7, {5, 6})},
      {"ScaleXKeepsTheVerticalScaleAndCentre",
       "scale_x 0.5 center 5 10\n",
       {{MotionScaleX, 65535, 32767, 10, 50, 0, 5, kLinear}},
       Result({10, 20}, 200, 0, kHalf, 1, {50, 4}, 7, {5, 6})},
      {"ScaleYKeepsTheHorizontal",
       "scale_y 0.5 9 0 10\n",
       {{MotionScaleY, 65535, 32767, 10, 0, 9, 0, kLinear}},
       Result({10, 20}, 200, 0, 1, kHalf, {3, 9}, 7, {5, 6})},
      {"RelativeScaleAddsToTheHorizontal",
       "relative_scale 0.5 1 2 0 10\n",
       {{MotionScale, 65535, 98302, 10, 1, 2, 0, kLinear}},
       Result({10, 20}, 200, 0, k15, k15, {1, 2}, 7, {5, 6})},
      {"BlurThenBright",
       "blur 128 0 10\nbright 64 0 10\n",
       {{MotionBlur, 0, 128, 10, 0, 0, 0, kLinear}, {MotionBright, 200, 64, 10, 0, 0, 0, kLinear}},
       Result({10, 20}, 64, 128, 1, 1, {3, 4}, 7, {5, 6})},
      {"RotateAFullTurnAboutTheMiddle",
       "rotate 512 center center 0 120\nrelative_rotate -12 1 1 120 8 bezier\n",
       {{MotionRotate, 7, 512, 120, 50, 30, 0, kLinear}, {MotionRotate, 512, 500, 8, 1, 1, 120, kLinear}},
       Result({10, 20}, 200, 0, 1, 1, {3, 4}, 500, {1, 1})},
      {"UnknownKeywordsAndCommentsSkipped",
       "wobble 3 0 10\n// pos_x 1 2 3\nrelative_pos_y 5 0 0 // five down\nPOS_X 3 0 1\n",
       {{MotionPosY, 20, 25, 1, 0, 0, 0, kLinear}},
       Result({10, 25}, 200, 0, 1, 1, {3, 4}, 7, {5, 6})},
      {"EmptyFieldsReadZero", "pos_y\n", {{MotionPosY, 20, 0, 1, 0, 0, 0, kLinear}},
       Result({10, 0}, 200, 0, 1, 1, {3, 4}, 7, {5, 6})},
      // A scale past the int range of motion units saturates; NaN reads 0.
      {"HugeScaleSaturates", "scale 40000 1 2 0 1\n", {{MotionScale, 65535, INT32_MAX, 1, 1, 2, 0, kLinear}},
       Result({10, 20}, 200, 0, kMaxScale, kMaxScale, {1, 2}, 7, {5, 6})},
      {"NotANumberScaleReadsZero", "scale_x nan 0 0 1\n", {{MotionScaleX, 65535, 0, 1, 0, 0, 0, kLinear}},
       Result({10, 20}, 200, 0, 0, 1, {0, 4}, 7, {5, 6})},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    PropsObject o;
  o.p = StartProps();
    MotionResult out;
    o.SetMotion(c.text, &out);
    // Stops the test on a wrong count, since the loop below indexes both lists by the same i.
    ASSERT_EQ(o.GetMotions().size(), c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) {
      const MotionRecord& r = *o.GetMotions()[i];
      const ExpectedRecord& e = c.records[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(r.type, e.type);
      EXPECT_EQ(r.tween->GetFrom(), e.from);
      EXPECT_EQ(r.tween->GetTo(), e.to);
      EXPECT_EQ(r.centreX, e.centreX);
      EXPECT_EQ(r.centreY, e.centreY);
      EXPECT_EQ(r.start, e.start);
      EXPECT_EQ(dynamic_cast<CQuadraticInterpolator*>(r.tween.get()) != nullptr, e.tween == kQuadratic);
      // Step 0 gives from and step |D| gives to, whatever the curve.
      const int d = e.duration < 0 ? -e.duration : e.duration;
      // The sign of the duration selects the curve and not the length: start 0 with -60 still ends
      // at 60. The sum is taken in 64 bits, as a start and a duration together can pass the int
      // range.
      EXPECT_EQ(r.End(), int64_t(e.start) + d);
      EXPECT_EQ(r.tween->Seek(0), e.from);
      EXPECT_EQ(r.tween->Seek(d), e.to);
    }
    // The out values come from parsing alone, before any update has run.
    EXPECT_EQ(out.position.x, c.out.position.x);
    EXPECT_EQ(out.position.y, c.out.position.y);
    EXPECT_EQ(out.bright, c.out.bright);
    EXPECT_EQ(out.blur, c.out.blur);
    EXPECT_FLOAT_EQ(out.sx, c.out.sx);
    EXPECT_FLOAT_EQ(out.sy, c.out.sy);
    EXPECT_EQ(out.scaleCentre.x, c.out.scaleCentre.x);
    EXPECT_EQ(out.scaleCentre.y, c.out.scaleCentre.y);
    EXPECT_EQ(out.angle, c.out.angle);
    EXPECT_EQ(out.rotateCentre.x, c.out.rotateCentre.x);
    EXPECT_EQ(out.rotateCentre.y, c.out.rotateCentre.y);
    // Parsing alone changes nothing.
    EXPECT_EQ(o.p, StartProps()) << Describe(o.p);
    EXPECT_FALSE(o.IsMotionPlaying());
  }
}

// The sign of a quadratic duration picks the end at which the motion is slow: positive eases in,
// negative eases out.
TEST(MotionText, QuadraticCurvesStartSlowOrFastBySign) {
  PropsObject slow, fast;
    slow.p = fast.p = StartProps();
  slow.SetMotion("pos_x 110 0 10 quadratic\n");
  fast.SetMotion("pos_x 110 0 -10 quadratic\n");
  // from 10 to 110: slow is 10 + t^2, fast 110 - (10 - t)^2.
  EXPECT_EQ(slow.GetMotions()[0]->tween->Seek(2), 14);
  // 110 - (10 - 2)^2 = 110 - 64 = 46, against 14 for the slow curve and 30 for the linear one at
  // the same step.
  EXPECT_EQ(fast.GetMotions()[0]->tween->Seek(2), 46);
  PropsObject linear;
  linear.p = StartProps();
  linear.SetMotion("pos_x 110 0 10 linear\n");
  EXPECT_EQ(linear.GetMotions()[0]->tween->Seek(2), 30);
}

TEST(Motion, ARecordRunsFromItsStartToItsEndThenTheMotionStops) {
  PropsObject o;
  o.p = StartProps();
  o.SetMotion("pos_x 30 10 20\n");
  o.StartMotion(false);
  int updates = 0;
  std::vector<int> xs;
  // The bound keeps a motion that fails to stop from hanging the test; the count below then fails
  // instead.
  while (o.IsMotionPlaying() && updates < 1000) {
    // Emptied before each update, so that a non-empty journal afterwards means this update applied
    // a record, even when x kept its value.
    o.journal.clear();
    o.Update();
    ++updates;
    if (!o.journal.empty()) xs.push_back(o.p.x);
  }
  // Updates handle times 0 to 30, which is 31 of them; the one at time 31 finds nothing left and
  // stops the motion, leaving the clock at 32.
  EXPECT_EQ(updates, 32);
  ASSERT_EQ(xs.size(), 21u);  // times 10..30
  EXPECT_EQ(xs.front(), 10);
  EXPECT_EQ(xs[10], 20);
  EXPECT_EQ(xs.back(), 30);
  EXPECT_EQ(o.GetMotionTime(), 32);
}

TEST(Motion, LoopingRestartsAndAppliesTheFirstFrameInTheSameStep) {
  PropsObject o;
  o.p = StartProps();
  o.SetMotion("pos_x 12 0 2\n");  // 10, 11, 12 at times 0, 1, 2
  o.StartMotion(true);
  std::vector<int> xs;
  for (int i = 0; i < 7; ++i) {
    o.Update();
    xs.push_back(o.p.x);
  }
  // The tween runs from 10 again at each round: time 3 finds it finished
  // and the restart applies time 0 at once.
  EXPECT_EQ(xs, (std::vector<int>{10, 11, 12, 10, 11, 12, 10}));
  EXPECT_TRUE(o.IsMotionPlaying());
  // A looping motion stops where it stands.
  o.FinishMotion();
  EXPECT_FALSE(o.IsMotionPlaying());
  // The seventh update had just restarted the round at 10. Finishing a loop doesn't jump to the
  // target, or x would be 12.
  EXPECT_EQ(o.p.x, 10);
}

TEST(Motion, AnEmptyLoopPlaysForeverAndAppliesNothing) {
  PropsObject o;
  o.p = StartProps();
  o.SetMotion("");
  o.StartMotion(true);
  for (int i = 0; i < 50; ++i) o.Update();
  EXPECT_TRUE(o.IsMotionPlaying());
  EXPECT_TRUE(o.journal.empty());
  PropsObject once;
  once.p = StartProps();
  once.SetMotion("");
  // Without the loop flag the same empty text ends at its first update.
  once.StartMotion(false);
  once.Update();
  EXPECT_FALSE(once.IsMotionPlaying());
}

TEST(Motion, ARestoredTimeSkipsWhatEndedAndAppliesWhatRuns) {
  PropsObject o;
  o.p = StartProps();
  o.SetMotion("pos_x 40 0 20\npos_y 120 30 20\n");
  o.StartMotion(false);
  // Set after StartMotion, so the clock moves within a motion that is already playing. At 40,
  // pos_y is 10 steps into its 20: 20 + 100 * 10 / 20 = 70.
  o.SetMotionTime(40);
  o.Update();
  EXPECT_EQ(o.p.x, 10);   // ended before 40: not applied
  EXPECT_EQ(o.p.y, 70);   // half way from 20 to 120
  EXPECT_EQ(o.journal, (std::vector<std::string>{"pos@40"}));
}

TEST(Motion, TheLaterLineWinsOnTheSameProperty) {
  PropsObject o;
  o.p = StartProps();
  o.SetMotion("bright 0 0 10\nbright 100 0 10\n");
  // The second line tweens from the first's target 0 to 100.
  o.StartMotion(false);
  // Six updates apply times 0 to 5. At time 5 the first line gives 100 and the second 50, so the
  // value shows which was written last.
  for (int i = 0; i < 6; ++i) o.Update();
  EXPECT_EQ(o.p.bright, 50);
  o.SetMotion("scale_x 2 7 0 4\nscale_y 3 8 0 4\n");  // finishes the bright motion first
  EXPECT_EQ(o.p.bright, 100);
  o.StartMotion(false);
  o.Update();
  o.Update();
  // Each line keeps the other axis and its centre as it stands: a quarter
  // of the way to 2 and to 3.
  EXPECT_FLOAT_EQ(o.p.sx, 81918 * kMotionScaleUnit);
  // In motion units: 65535 + 65535 / 4 cuts to 81918 for x, and 65535 + 131070 / 4 cuts to 98302
  // for y.
  EXPECT_FLOAT_EQ(o.p.sy, 98302 * kMotionScaleUnit);
  EXPECT_EQ(o.p.scx, 7);
  EXPECT_EQ(o.p.scy, 8);
  while (o.IsMotionPlaying()) o.Update();
  EXPECT_FLOAT_EQ(o.p.sx, 131070 * kMotionScaleUnit);
  EXPECT_FLOAT_EQ(o.p.sy, 196605 * kMotionScaleUnit);
}

// A random small motion over every property, overlapping lines included.
std::string RandomMotion(std::mt19937& g) {
  // The index below is taken modulo 12, so that number must change with the list.
  static const char* const kWords[] = {"pos_x",          "pos_y",           "bright",           "blur",
                                       "rotate",         "scale",           "scale_x",          "scale_y",
                                       "relative_pos_x", "relative_bright", "relative_scale_y", "relative_rotate"};
  std::string text;
  const int lines = 1 + int(g() % 6);
  for (int i = 0; i < lines; ++i) {
    const std::string w = kWords[g() % 12];
    const bool scale = w.find("scale") != std::string::npos;
    // Words with two centre fields; the next line finds those with one. A wrong group would shift
    // the start and duration fields that follow.
    const int two = w == "rotate" || w == "scale" || w == "relative_rotate";
    const int one = w == "scale_x" || w == "scale_y" || w == "relative_scale_y";
    text += w + " ";
    // Scales run from 0.25 to 3 in quarters, other values from -20 to 279. The cast to int comes
    // before the subtraction, as the generator's unsigned result would wrap below zero.
    text += scale ? std::to_string(0.25 * double(1 + g() % 12)) : std::to_string(int(g() % 300) - 20);
    if (two) text += " " + std::to_string(g() % 40) + " center";
    if (one) text += " " + std::to_string(g() % 40);
    // Starts run from 0 to 11 and durations from -4 to 8, so zero and negative durations occur
    // too.
    text += " " + std::to_string(g() % 12) + " " + std::to_string(int(g() % 13) - 4);
    text += g() % 2 ? " quadratic\n" : "\n";
  }
  return text;
}

// Plays two objects with the same text, one stepped to its end and one finished at once, and
// compares every property and the clock. The seed is fixed and the trace holds the text, so a
// failing round can be replayed by hand.
TEST(Motion, FinishingGivesTheStateSteppingToTheEndGives) {
  std::mt19937 g(27);
  for (int n = 0; n < 400; ++n) {
    const std::string text = RandomMotion(g);
    // Up to 14 updates come first, while a short motion may be over after 3, so finishing is also
    // tried on motions that have already stopped.
    const int before = int(g() % 15);
    SCOPED_TRACE(text + "finished after " + std::to_string(before) + " steps");
    PropsObject stepped, finished;
    stepped.p = finished.p = StartProps();
    stepped.SetMotion(text);
    finished.SetMotion(text);
    stepped.StartMotion(false);
    finished.StartMotion(false);
    for (int i = 0; i < before; ++i) {
      stepped.Update();
      finished.Update();
    }
    while (stepped.IsMotionPlaying()) stepped.StepMotion();
    finished.FinishMotion();
    EXPECT_FALSE(finished.IsMotionPlaying());
    ASSERT_EQ(finished.p, stepped.p) << Describe(finished.p) << " / " << Describe(stepped.p);
    ASSERT_EQ(finished.GetMotionTime(), stepped.GetMotionTime());
  }
}

TEST(Motion, FinishingAHugeMotionIsImmediate) {
  PropsObject o;
  o.p = StartProps();
  // The bright line ends at 4294966000, past the int range, and stepping there would take billions
  // of updates. After two updates pos_x is under way while bright and rotate haven't started, yet
  // finishing must apply all three targets.
  o.SetMotion("pos_x 100 0 2147483000\nbright 3 2147483000 2147483000\nrotate 9 1 2 5 1\n");
  o.StartMotion(false);
  o.Update();
  o.Update();
  o.FinishMotion();
  EXPECT_FALSE(o.IsMotionPlaying());
  EXPECT_EQ(o.p.x, 100);
  EXPECT_EQ(o.p.bright, 3);
  EXPECT_EQ(o.p.angle, 9);
  // StartMotion and ClearMotions finish the motion the same way.
  o.SetMotion("pos_y 7 0 2147483000\n");
  o.StartMotion(false);
  // No update has run since the start, and clearing still applies the target before it drops the
  // records.
  o.ClearMotions();
  EXPECT_EQ(o.p.y, 7);
  EXPECT_TRUE(o.GetMotions().empty());
}

}  // namespace
