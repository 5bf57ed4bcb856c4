// The appear effect's state machine, checked as a journal of hook calls, and
// the plain draw.
#include <gtest/gtest.h>

#include <functional>

#include "ui/appear_effect.h"
#include "ui_fixture.h"

namespace {

// An effect that writes every hook it runs into a journal; its steps finish
// after a set number of Updates.
class JournalEffect : public CAppearEffect {
 public:
  // The hooks record only their own names, each followed by a space, so the expected strings below
  // need the trailing space too.
  void OnBeginAppear() override { journal += "BeginAppear "; }
  void OnEndAppear() override { journal += "EndAppear "; }
  void OnBeginDisappear() override { journal += "BeginDisappear "; }
  void OnEndDisappear() override { journal += "EndDisappear "; }
  void JumpToShown() override { journal += "JumpShown "; }
  void JumpToHidden() override { journal += "JumpHidden "; }
  // Steps leave nothing in the journal. Returning true tells Update that the run is over; because
  // the count goes up before the comparison, stepsToFinish = 1 finishes on the first Update.
  bool StepAppear() override { return ++steps >= stepsToFinish; }
  bool StepDisappear() override { return ++steps >= stepsToFinish; }
  std::string journal;
  // Shared by both directions and not reset between runs: after an appear of three steps, a
  // disappear on the same effect would finish on its first step.
  int steps = 0;
  int stepsToFinish = 1;
};

// One row of the state table: setup brings a fresh, hidden effect to the starting state, then
// action alone must produce both the journal and the final state.
struct Scenario {
  const char* name;
  std::function<void(JournalEffect&)> setup;   // before the journal is cleared
  std::function<void(JournalEffect&)> action;
  std::string journal;
  // Compared with GetState(): 0 is hidden, 2 shown, 3 disappearing.
  int state;
};

TEST(AppearEffect, StateChangesCallTheirHooksInOrder) {
  // Declared ahead of the table because one action captures it by reference and hands its address
  // to an effect.
  RecordingImage image;
  const Scenario scenarios[] = {
      {"SetShown on shown does nothing", [](JournalEffect& e) { e.SetShown(); },
       [](JournalEffect& e) { e.SetShown(); }, "", 2},
      {"SetHidden on hidden does nothing", [](JournalEffect&) {}, [](JournalEffect& e) { e.SetHidden(); }, "", 0},
      {"Show then Update finishes through SetShown", [](JournalEffect&) {},
       [](JournalEffect& e) {
         e.Show();
         e.Update();
       },
       "BeginAppear EndAppear JumpShown ", 2},
      {"Show on shown appears again for one Update", [](JournalEffect& e) { e.SetShown(); },
       [](JournalEffect& e) {
         e.Show();
         e.Update();
       },
       "BeginAppear EndAppear JumpShown ", 2},
      {"Hide while appearing only begins the disappear", [](JournalEffect& e) { e.Show(); },
       [](JournalEffect& e) { e.Hide(); }, "BeginDisappear ", 3},
      {"SetHidden while disappearing ends it", [](JournalEffect& e) { e.Hide(); },
       [](JournalEffect& e) { e.SetHidden(); }, "EndDisappear JumpHidden ", 0},
      {"SetShown while appearing ends the appear", [](JournalEffect& e) { e.Show(); },
       [](JournalEffect& e) { e.SetShown(); }, "EndAppear JumpShown ", 2},
      {"SetSource on a shown effect hides it", [](JournalEffect& e) { e.SetShown(); },
       [&](JournalEffect& e) { e.SetSource(&image); }, "JumpHidden ", 0},
      {"a null SetSource is only stored", [](JournalEffect& e) { e.SetShown(); },
       [](JournalEffect& e) { e.SetSource(nullptr); }, "", 2},
      {"Hide on hidden disappears until the next Update", [](JournalEffect&) {},
       [](JournalEffect& e) {
         e.Hide();
         e.Update();
       },
       "BeginDisappear EndDisappear JumpHidden ", 0},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    // A new effect for each row, so neither state nor step count carries over.
    JournalEffect e;
    s.setup(e);
    // Drops the hooks that setup ran, such as the JumpShown of a first SetShown.
    e.journal.clear();
    s.action(e);
    EXPECT_EQ(e.journal, s.journal);
    EXPECT_EQ(e.GetState(), s.state);
  }
}

TEST(AppearEffect, AnAppearRunsUntilItsStepFinishes) {
  JournalEffect e;
  // The first two Updates count 1 and 2 and leave the effect appearing; the third reaches 3 and
  // ends it.
  e.stepsToFinish = 3;
  e.Show();
  for (int i = 0; i < 2; ++i) {
    e.Update();
    EXPECT_TRUE(e.IsAppearing());
    EXPECT_TRUE(e.IsAnimating());
    EXPECT_TRUE(e.IsVisible());
  }
  e.Update();
  EXPECT_FALSE(e.IsAnimating());
  EXPECT_EQ(e.GetState(), CAppearEffect::kShown);
}

TEST(AppearEffect, FreshEffectAndSourceRectangle) {
  CPlainAppearEffect e;
  EXPECT_EQ(e.GetState(), 0);
  EXPECT_EQ(e.GetAlpha(), 255);
  EXPECT_EQ(e.GetDuration(), 0);
  RecordingImage image(80, 30);
  e.SetSource(&image);
  const RECT r = e.GetSourceRect();
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 80);
  EXPECT_EQ(r.bottom, 30);
  EXPECT_FALSE(e.IsVisible());
  // The source is set by now, so it is the hidden state alone that keeps this draw from reaching
  // the image.
  e.Draw();
  EXPECT_TRUE(image.draws.empty());
}

TEST(AppearEffect, AlphaIsClampedIntoTheDrawColour) {
  // The clamped alpha becomes the top byte over white: 128 is 0x80, giving 0x80FFFFFF. An alpha of
  // 0 still issues its draw.
  const struct {
    int alpha;
    int stored;
    D3DCOLOR colour;
  } cases[] = {{-5, 0, 0x00FFFFFF}, {300, 255, 0xFFFFFFFF}, {128, 128, 0x80FFFFFF}};
  for (const auto& c : cases) {
    RecordingImage image;
    CPlainAppearEffect e;
    e.SetSource(&image);
    // Has to follow SetSource, which sends a shown effect back to hidden.
    e.SetShown();
    e.SetAlpha(c.alpha);
    EXPECT_EQ(e.GetAlpha(), c.stored);
    e.Draw();
    ASSERT_EQ(image.draws.size(), 1u);
    EXPECT_EQ(image.draws[0].colour, c.colour);
  }
}

TEST(AppearEffect, PlainEffectDrawsWhileAppearingAndNotWhileDisappearing) {
  RecordingImage image;
  CPlainAppearEffect e;
  e.SetSource(&image);
  e.Show();
  e.Draw();
  EXPECT_EQ(image.draws.size(), 1u);
  // One Update completes the plain effect's appear, so Hide starts from shown. The draw count is
  // cumulative: staying at 1 means the second Draw added nothing.
  e.Update();
  e.Hide();
  e.Draw();
  EXPECT_EQ(image.draws.size(), 1u);
  e.Update();
  EXPECT_FALSE(e.IsVisible());
}

TEST(AppearEffect, WithoutImageTheStateMachineRunsAndNothingDraws) {
  CPlainAppearEffect e;
  e.Show();
  e.Draw();
  e.Update();
  EXPECT_EQ(e.GetState(), 2);
  e.Draw();
  e.Hide();
  e.Update();
  EXPECT_EQ(e.GetState(), 0);
}

TEST(AppearEffect, TheCallersMatrixActsBeforeThePosition) {
  RecordingImage image(100, 60);
  CPlainAppearEffect e;
  e.SetSource(&image);
  // Comes after SetSource, which sets the rectangle to the whole image. This one is 40 by 20
  // pixels.
  e.SetSourceRect(10, 5, 50, 25);
  e.SetPosition(30, 40);
  e.SetShown();
  D3DMATRIX translate, scale;
  MatrixTranslation(&translate, 7, -3, 0);
  MatrixScaling(&scale, 2, 3, 1);
  e.DrawByState(&translate);
  e.DrawByState(&scale);
  ASSERT_EQ(image.draws.size(), 2u);
  const RecordedDraw& t = image.draws[0];
  EXPECT_EQ(t.src.left, 10);
  EXPECT_EQ(t.src.bottom, 25);
  EXPECT_EQ(t.dst.right, 40);
  EXPECT_EQ(t.dst.bottom, 20);
  // The destination starts at the origin with the position applied last: 0 + 7 + 30 = 37 across
  // and 0 - 3 + 40 = 37 down, then 40 and 20 further for the far corner. In the scaled draw below,
  // the position applied first would put the top-left corner at 60,120 instead of 30,40.
  EXPECT_TRUE(CornersNear(Corners(t), {{37, 37}, {77, 37}, {37, 57}, {77, 57}}, 0));
  // Scaled about its own top-left corner, then placed.
  EXPECT_TRUE(CornersNear(Corners(image.draws[1]), {{30, 40}, {110, 40}, {30, 100}, {110, 100}}, 0));
}

}  // namespace
