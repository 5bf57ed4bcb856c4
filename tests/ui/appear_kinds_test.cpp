// The numbered appear kinds against a plain model of their poses, the tween
// protocol's reversals, and the factory.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "ui/appear_effect_kinds.h"
#include "ui/jitter_appear_effect.h"
#include "ui_fixture.h"

namespace {

// Tween angles count 512 units to a turn, so t = 128 is a quarter turn and t = 384 three quarters.
// The ranges chosen in Model depend on this.
constexpr double kTurn = 2.0 * 3.14159265358979323846;
constexpr int kW = 100, kH = 60, kX = 30, kY = 40, kAlpha = 200;

double Sin512(double a) { return std::sin(kTurn * a / 512.0); }

// Corners run top left, top right, bottom left, bottom right. The comparison pairs them by index,
// so the order has to match that of the recorded draw's corners.
struct Pose {
  std::vector<Point2> corners;
  int alphaByte;
};

// Where kind k puts the kW x kH rectangle at (kX, kY) at step s of d, and
// the alpha of its colour, from the kind's description.
Pose Model(int k, int s, int d) {
  // Multiplies before dividing, so integer truncation cannot disturb the ends: s = 0 gives from
  // and s = d gives to. With 0 to 1024 over 4 steps, step 1 gives 256. A d of 0 would divide by
  // zero.
  auto lin = [&](int from, int to) { return from + (to - from) * s / d; };
  // f stays -1 for a kind without a fade, which the alpha step at the end reads as the plain
  // kAlpha.
  int t, u = 0, f = -1;
  if (k == 1) {
    t = f = lin(0, 256);
  } else if (k >= 38) {
    // Two tweens with equal ranges: t drives the spin and u the scale.
    t = lin(0, 1024), u = lin(0, 1024);
    if (k & 1) f = lin(0, 256);
  } else {
    int from = 0, to = 1024;
    if (k == 6 || k == 7) to = 384;
    if (k == 8 || k == 9) from = 256, to = 640;
    if (k >= 10 && k <= 13) to = 512;
    // A quarter turn, so a sine grows from 0 to 1 and a cosine falls from 1 to 0 over the run;
    // either way the kind ends at its resting pose.
    if ((k >= 14 && k <= 25) || k >= 34) to = 128;
    t = lin(from, to);
    if (k & 1) f = lin(0, 256);
  }
  const double th = kTurn * t / 512.0;
  double sx = 1, sy = 1, px = kW / 2.0, py = kH / 2.0, dy = 0, phi = 0;
  // Kind 2 at step 1 of 4 has t = 256 and scale 0.25, so the 100 x 60 rectangle is 25 x 15 about
  // its centre, with x from 67.5 to 92.5.
  if (k == 2 || k == 3) sx = sy = t / 1024.0;
  if (k == 4 || k == 5) sx = sy = 2.0 - t / 1024.0;
  // Both ranges stop where the cosine is 0, hence at scale 1: kinds 6 and 7 start at 1.7 and end
  // at 384, kinds 8 and 9 start at 0.3 (t = 256) and end at 640, a turn and a quarter.
  if (k >= 6 && k <= 9) sx = sy = 1 + 0.7 * std::cos(th);
  if (k == 10 || k == 11) sx = 1 + 0.6 * std::sin(th), sy = 1 - 0.6 * std::sin(th);
  if (k == 12 || k == 13) sx = 1 - 0.6 * std::sin(th), sy = 1 + 0.6 * std::sin(th);
  // Starts twice as wide with no height and settles at full size; kinds 16 and 17 swap the axes.
  if (k == 14 || k == 15) sx = 1 + std::cos(th), sy = 1 - std::cos(th);
  if (k == 16 || k == 17) sx = 1 - std::cos(th), sy = 1 + std::cos(th);
  // The pivot lies on an edge instead of the centre, so that edge stays put while the rectangle
  // unfolds from it: the top for 18 and 19, the bottom for 20 and 21.
  if (k >= 18 && k <= 21) sy = std::sin(th), py = k <= 19 ? 0 : kH;
  if (k >= 22 && k <= 25) sx = std::sin(th), px = k <= 23 ? 0 : kW;
  // Integer division on purpose of the model's pixels: 60 gives 30, and an odd height such as 101
  // would give 50.
  const double half = kH / 2;
  // t >> 2 ends at 256, half a turn, so the offset makes one arc and returns to 0, with its peak
  // of -30 at t = 512. With t >> 1 below, the run is a whole turn and swings to both sides.
  if (k == 26 || k == 27) dy = -half * Sin512(t >> 2);
  if (k == 28 || k == 29) dy = half * Sin512(t >> 2);
  if (k == 30 || k == 31) dy = -half * Sin512(t >> 1);
  if (k == 32 || k == 33) dy = half * Sin512(t >> 1);
  // Starts half a height below its place and rises to it as the cosine falls to 0; the next pair
  // comes from above.
  if (k == 34 || k == 35) dy = half * std::cos(th);
  if (k == 36 || k == 37) dy = -half * std::cos(th);
  if (k >= 38) {
    // t / 8 ends at 128, where the sine is 1, so the angle ends at 1024 units, two full turns, and
    // the picture stands upright. Halfway, t = 512 gives floor(724.08) = 724 units, about 1.41
    // turns.
    phi = kTurn * std::floor(1024.0 * Sin512(t / 8)) / 512.0;
    sx = sy = k <= 39 ? u / 1024.0 : 2.0 - u / 1024.0;
  }
  Pose pose;
  const double c = std::cos(phi), sn = std::sin(phi);
  for (auto [qx, qy] : {std::pair{0, 0}, {kW, 0}, {0, kH}, {kW, kH}}) {
    // The corner is taken relative to the pivot, turned, scaled, then moved back. Turning before
    // scaling makes no difference here, since the spinning kinds scale both axes alike.
    const double rx = (qx - px) * c - (qy - py) * sn, ry = (qx - px) * sn + (qy - py) * c;
    pose.corners.push_back({float(kX + px + sx * rx), float(kY + py + sy * ry + dy)});
  }
  // A fade of 256 is full strength: over four steps kAlpha = 200 gives 0, 50, 100, 150, 200.
  pose.alphaByte = f < 0 ? kAlpha : f * kAlpha / 256;
  return pose;
}

TEST(AppearKinds, EveryTweenKindFollowsItsPoseAtEveryStep) {
  // Four divides every tween range in Model exactly, so rounding inside a tween cannot blur the
  // comparison.
  constexpr int kDuration = 4;
  CAppearEffectFactory factory;
  for (int kind = 1; kind <= 41; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    RecordingImage image(kW, kH);
    CAppearEffect* e = factory.Create(kind);
    ASSERT_NE(e, nullptr);
    e->SetSource(&image);
    e->SetPosition(kX, kY);
    e->SetAlpha(kAlpha);
    e->SetDuration(kDuration);
    e->Show();
    for (int step = 0; step <= kDuration; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      image.draws.clear();
      e->Draw();
      const Pose want = Model(kind, step, kDuration);
      if (kind == 2 && step == 0) {
        // Scaled to nothing: a draw of zero size (or none) at the centre.
        ASSERT_LE(image.draws.size(), 1u);
      } else {
        ASSERT_EQ(image.draws.size(), 1u);
        // From kind 26 on the model's offsets and angles are rarely whole, for example dy = -21.2
        // for kind 26 at step 1, so these kinds get a pixel of tolerance.
        const float tolerance = (kind >= 26 && kind <= 41) ? 1.0f : 0.01f;
        EXPECT_TRUE(CornersNear(Corners(image.draws[0]), want.corners, tolerance));
        EXPECT_EQ(int(image.draws[0].colour >> 24), want.alphaByte);
        EXPECT_EQ(image.draws[0].colour & 0xFFFFFF, 0xFFFFFFu);
      }
      // The check precedes Update, so at step 4 four updates have run: the end pose has just been
      // drawn and the effect no longer counts as appearing. The fifth Update must leave it shown.
      EXPECT_EQ(e->IsAppearing(), step < kDuration);
      e->Update();
    }
    EXPECT_EQ(e->GetState(), CAppearEffect::kShown);
    // The disappear runs the same poses backwards.
    e->Hide();
    // Hide moves no step by itself, so the first backward draw repeats the end pose. The update
    // after step 1 reaches 0 and hides the effect.
    for (int step = kDuration; step >= 1; --step) {
      image.draws.clear();
      e->Draw();
      if (!image.draws.empty()) {
        const float tolerance = (kind >= 26 && kind <= 41) ? 1.0f : 0.01f;
        EXPECT_TRUE(CornersNear(Corners(image.draws[0]), Model(kind, step, kDuration).corners, tolerance));
      }
      EXPECT_TRUE(e->IsDisappearing());
      e->Update();
    }
    EXPECT_FALSE(e->IsVisible());
    factory.Destroy(e);
  }
}

TEST(AppearKinds, WorkedValuesOfTheTweens) {
  // Kind 2 with duration 4: t runs 0, 256, 512, 768, 1024.
  CTweenKindAppearEffect two(2);
  two.SetDuration(4);
  two.Show();
  for (int expected : {0, 256, 512, 768, 1024}) {
    EXPECT_EQ(two.GetTween(0).GetValue(), expected);
    two.Update();
  }
  // Kind 3 with alpha 128 at its end: alpha byte 128; kind 1 at step 0: 0.
  RecordingImage image(kW, kH);
  CTweenKindAppearEffect three(3);
  three.SetSource(&image);
  three.SetAlpha(128);
  three.SetDuration(4);
  // Jumps to the end without Show or Update. The fade tween stands at 256, so the alpha is 256 x
  // 128 / 256 = 128, or 0x80.
  three.SetShown();
  D3DMATRIX id, m;
  MatrixIdentity(&id);
  D3DCOLOR colour;
  three.ComputePose(&id, &m, &colour);
  EXPECT_EQ(colour, 0x80FFFFFFu);
  CTweenKindAppearEffect one(1);
  one.SetSource(&image);
  one.ComputePose(&id, &m, &colour);
  EXPECT_EQ(colour, 0x00FFFFFFu);
  // Kind 26 on an image of height 101 at t = 512: dy = -50.
  RecordingImage tall(40, 101);
  CTweenKindAppearEffect bob(26);
  bob.SetSource(&tall);
  bob.SetDuration(2);
  bob.Show();
  // One update of two puts t at 512; 512 >> 2 = 128 is a quarter turn, sine 1, so the offset is
  // the full integer half of 101.
  bob.Update();
  ASSERT_EQ(bob.GetTween(0).GetValue(), 512);
  bob.ComputePose(&id, &m, &colour);
  EXPECT_EQ(m._42, -50.0f);
}

TEST(AppearKinds, ReversalsKeepTheStepAndTakeTheNewDuration) {
  struct Case {
    const char* name;
    int duration;
    int appearUpdates;
    int newDuration;  // 0: unchanged
    int stepAfterReverse;
    int updatesBackToHidden;
  };
  const Case cases[] = {
      {"hide after four of ten", 10, 4, 0, 4, 4},
      {"a new duration is taken at the reversal", 10, 6, 20, 6, 6},
      {"a negative duration counts as its size", -6, 2, 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTweenKindAppearEffect e(2);
    e.SetDuration(c.duration);
    e.Show();
    for (int i = 0; i < c.appearUpdates; ++i) e.Update();
    if (c.newDuration) {
      e.SetDuration(c.newDuration);
      // SetDuration during a run is only stored; the running tween keeps its old length until Hide
      // or Show turns it round.
      EXPECT_EQ(e.GetTween(0).GetDuration(), std::abs(c.duration));  // not before the reversal
    }
    e.Hide();
    // The reversal keeps the step count, not the fraction: 6 of 10 becomes 6 of 20, so 6 updates
    // lead back to hidden, not 12.
    EXPECT_EQ(e.GetTween(0).GetStep(), c.stepAfterReverse);
    if (c.newDuration) {
      EXPECT_EQ(e.GetTween(0).GetDuration(), c.newDuration);
    }
    for (int i = 0; i < c.updatesBackToHidden - 1; ++i) {
      e.Update();
      EXPECT_TRUE(e.IsDisappearing());
    }
    e.Update();
    EXPECT_FALSE(e.IsVisible());
    // Show during a disappear runs forward from where it stands.
    e.Show();
    e.Update();
    e.Hide();
    // The disappear had finished at step 0, so one forward update gives step 1, and Hide keeps it.
    EXPECT_EQ(e.GetTween(0).GetStep(), 1);
  }
}

TEST(AppearKinds, SetShownAndZeroDurationJumpToTheEnd) {
  // Kind 39 has three tweens: spin, scale and fade. Index 2 is the fade, whose end value is 256.
  CTweenKindAppearEffect e(39);
  e.SetDuration(10);
  e.Show();
  e.Update();
  e.SetShown();
  for (int i = 0; i < e.GetTweenCount(); ++i) EXPECT_TRUE(e.GetTween(i).IsAtEnd());
  EXPECT_EQ(e.GetTween(2).GetValue(), 256);
  CTweenKindAppearEffect z(5);
  z.SetDuration(0);
  z.Show();
  z.Update();
  EXPECT_EQ(z.GetState(), CAppearEffect::kShown);
}

TEST(AppearKinds, TheFactoryMakesEveryKindAndThePlainOneOtherwise) {
  CAppearEffectFactory factory;
  for (int kind : {0, 44, -1, 1000, INT_MIN, INT_MAX}) {
    CAppearEffect* e = factory.Create(kind);
    EXPECT_NE(dynamic_cast<CPlainAppearEffect*>(e), nullptr) << kind;
    factory.Destroy(e);
  }
  for (int kind = 1; kind <= 43; ++kind) {
    CAppearEffect* e = factory.Create(kind);
    // Kinds 42 and 43 also derive from the tween class, so they pass here as well as in the jitter
    // check below.
    auto* tween = dynamic_cast<CTweenAppearEffect*>(e);
    ASSERT_NE(tween, nullptr) << kind;
    EXPECT_EQ(tween->GetKind(), kind);
    EXPECT_FALSE(e->IsVisible());
    EXPECT_EQ(e->GetAlpha(), 255);
    EXPECT_EQ(e->GetDuration(), 0);
    EXPECT_EQ(e->GetSource(), nullptr);
    factory.Destroy(e);
  }
  for (int kind : {42, 43}) {
    CAppearEffect* e = factory.Create(kind);
    EXPECT_NE(dynamic_cast<CJitterAppearEffect*>(e), nullptr);
    factory.Destroy(e);
  }
  factory.Destroy(nullptr);
}

using AppearKindsOnDevice = UiOnDevice;

TEST_F(AppearKindsOnDevice, LinearKindsFilterForTheirDrawAndLeavePointAfter) {
  WritePicture("pic", 32, 32, [](int, int) { return 0xFF8040u; }, [](int, int) { return 255; });
  CTiledTextureImage image;
  ASSERT_TRUE(image.LoadFromFile("pic.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  CAppearEffectFactory factory;
  for (int kind = 1; kind <= 41; ++kind) {
    CAppearEffect* e = factory.Create(kind);
    e->SetSource(&image);
    e->SetDuration(4);
    e->Show();
    // One step in, so that each kind has something to draw; at step 0 kind 2 has no size and may
    // skip its draw.
    e->Update();
    d3d8::StartRecording();
    e->Draw();
    d3d8::StopRecording();
    std::vector<uint64_t> filters;
    for (const auto& c : d3d8::TakeRecordedCalls())
      if (c.method == "SetTextureStageState" && c.args[0] == 0 && c.args[1] == D3DTSS_MINFILTER)
        filters.push_back(c.args[2]);
    // Kind 1 only fades and kinds 26 to 37 only move, so texels keep their size and the filter is
    // left untouched. The others scale or turn the picture.
    const bool linear = (kind >= 2 && kind <= 25) || kind >= 38;
    const std::vector<uint64_t> expected =
        linear ? std::vector<uint64_t>{D3DTEXF_LINEAR, D3DTEXF_POINT} : std::vector<uint64_t>{};
    EXPECT_EQ(filters, expected) << "kind " << kind;
    factory.Destroy(e);
  }
}

}  // namespace
