#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/stage.h"
#include "stage_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

class StageTest : public ::testing::Test {
 protected:
  Journal j;
  StandInEffects effects{&j};
  ProbeFactory factory{&j};
};

TEST_F(StageTest, DeferredAddWaitsForTheTransition) {
  CStage stage;
  ASSERT_TRUE(stage.Add(new Probe(&j, "a"), 1, true));
  EXPECT_EQ(j.lines, Lines{"start a"});  // started at the request
  EXPECT_EQ(stage.Count(), 0);           // pending adds are not counted
  EXPECT_TRUE(stage.Contains(1));
  stage.Update();
  stage.Draw();
  EXPECT_TRUE(j.With("update").empty());
  EXPECT_TRUE(j.With("draw").empty());
  EXPECT_TRUE(stage.StartTransition(7, 0));
  EXPECT_EQ(stage.Count(), 1);
  j.Clear();
  stage.Update();  // a 0-frame transition ends at the first update
  EXPECT_FALSE(stage.IsInTransition());
  EXPECT_EQ(j.With("update"), Lines{"update a"});
}

TEST_F(StageTest, PlainCutWithoutTransitionFront) {
  SetStageEffectProvider(nullptr);
  CStage stage;
  stage.Add(new Probe(&j, "a"), 1, true);
  EXPECT_FALSE(stage.StartTransition(3, 10));  // no front: ends at once
  EXPECT_FALSE(stage.IsInTransition());
  stage.Update();
  EXPECT_EQ(j.With("update"), Lines{"update a"});
  SetStageEffectProvider(&effects);
}

TEST_F(StageTest, LiveIdRefusedUntilItsRemovalIsRequested) {
  CStage stage;
  ASSERT_TRUE(stage.AddNow(new Probe(&j, "a"), 5, true));
  auto* b = new Probe(&j, "b");
  EXPECT_FALSE(stage.Add(b, 5, true));
  stage.Remove(5);
  EXPECT_FALSE(stage.Contains(5));
  EXPECT_TRUE(stage.Add(b, 5, true));
  EXPECT_EQ(stage.Count(), 0);  // a's removal is pending; b is a pending add
  // Until the transition both stay as they were: a still runs.
  stage.Update();
  EXPECT_EQ(j.With("update"), Lines{"update a"});
  stage.StartTransition(1, 2);
  j.Clear();
  stage.Update();  // old set (a) and new set (b) both update during the transition
  EXPECT_EQ(j.With("update").size(), 2u);
  stage.Update();  // the transition ends: a is collected
  EXPECT_EQ(j.Count("end a"), 1u);
  EXPECT_EQ(j.Count("delete a"), 1u);
  EXPECT_EQ(stage.Find(5), b);
}

// A scene kept paused under a call of a scene of its own id (a script scene
// over a script scene): the new one is made beside it, lookups by id mean
// the newer, and once the newer is removed the kept one resumes.
TEST_F(StageTest, AnEntryPutAwayPausedLetsANewEntryShareItsId) {
  CStage stage;
  auto* a = new Probe(&j, "a");
  auto* b = new Probe(&j, "b");
  auto* c = new Probe(&j, "c");
  ASSERT_TRUE(stage.AddNow(a, 0, true));
  Probe refused(&j, "refused");
  EXPECT_FALSE(stage.Add(&refused, 0, false));  // a runs: its id is its own
  stage.Pause(0);  // deferred, as a call that keeps the caller asks
  ASSERT_TRUE(stage.Add(b, 0, true));
  EXPECT_EQ(stage.Find(0), b);
  stage.StartTransition(1, 0);
  stage.Update();
  EXPECT_TRUE(stage.IsPaused(a));
  EXPECT_FALSE(stage.IsPaused(b));
  j.Clear();
  stage.Update();
  stage.Draw();
  EXPECT_EQ(j.With("update"), Lines{"update b"});
  EXPECT_EQ(j.With("draw"), Lines{"draw b"});

  // A third on top of both, then back down one step at a time.
  stage.Pause(0);
  ASSERT_TRUE(stage.Add(c, 0, true));
  stage.StartTransition(1, 0);
  stage.Update();
  j.Clear();
  stage.Update();
  EXPECT_EQ(j.With("update"), Lines{"update c"});
  stage.Remove(0);
  stage.Resume(0);
  stage.StartTransition(1, 0);
  stage.Update();
  stage.Update();
  EXPECT_EQ(j.Count("end c"), 1u);
  EXPECT_EQ(j.Count("resume b"), 1u);
  EXPECT_EQ(j.Count("resume a"), 0u);
  EXPECT_EQ(stage.Find(0), b);
  stage.Remove(0);
  stage.Resume(0);
  stage.StartTransition(1, 0);
  stage.Update();
  j.Clear();
  stage.Update();
  EXPECT_EQ(j.With("update"), Lines{"update a"});
  EXPECT_EQ(stage.Find(0), a);
  EXPECT_EQ(stage.Count(), 1);
}

TEST_F(StageTest, OrderUpdateHighestFirstDrawLowestFirst) {
  CStage stage;
  stage.AddNow(new Probe(&j, "low"), 1, true);
  stage.AddNow(new Probe(&j, "high"), 9, true);
  stage.AddNow(new Probe(&j, "mid"), 5, true);
  j.Clear();
  stage.Update();
  stage.Draw();
  EXPECT_EQ(j.lines, (Lines{"update high", "update mid", "update low", "draw low", "draw mid",
                            "draw high"}));
  EXPECT_EQ(stage.IdAt(0), 9);
  EXPECT_EQ(stage.IdAt(2), 1);
  EXPECT_EQ(stage.IdAt(3), 0);
  EXPECT_EQ(stage.IdAt(-1), 0);
}

TEST_F(StageTest, PausedObjectSkippedAndDeferredResumeRunsDuringTransition) {
  CStage stage;
  auto* a = new Probe(&j, "a");
  stage.AddNow(a, 1, true);
  stage.PauseNow(a);
  stage.PauseNow(a);  // count 2: Pause() once
  EXPECT_EQ(j.Count("pause a"), 1u);
  j.Clear();
  stage.Update();
  stage.Draw();
  EXPECT_TRUE(j.With("update").empty());
  EXPECT_TRUE(j.With("draw").empty());
  stage.ResumeNow(a);
  EXPECT_TRUE(stage.IsPaused(a));
  stage.Resume(a);  // deferred: count 1 - 1
  EXPECT_FALSE(stage.IsPaused(a));
  j.Clear();
  stage.StartTransition(0, 2);
  EXPECT_EQ(j.Count("resume a"), 1u);  // resumed when the transition starts
  stage.Update();
  stage.Draw();
  EXPECT_EQ(j.Count("update a"), 1u);
  EXPECT_EQ(j.Count("draw a"), 1u);  // drawn in the new picture
  stage.Update();
  EXPECT_FALSE(stage.IsInTransition());
  j.Clear();
  stage.Update();
  EXPECT_EQ(j.Count("update a"), 1u);
}

TEST_F(StageTest, ResumeOfAnUnpausedEntryDoesNotGoNegative) {
  CStage stage;
  auto* a = new Probe(&j, "a");
  stage.AddNow(a, 1, true);
  stage.Resume(a);
  stage.StartTransition(0, 0);
  stage.Update();
  stage.Pause(a);  // must pause now, not cancel a -1
  stage.StartTransition(0, 0);
  j.Clear();
  stage.Update();
  EXPECT_EQ(j.Count("pause a"), 1u);
  EXPECT_TRUE(stage.IsPaused(a));
  j.Clear();
  stage.Update();
  EXPECT_EQ(j.Count("update a"), 0u);
}

TEST_F(StageTest, ObjectsChangingTheStageDuringTheWalk) {
  CStage stage;
  auto* a = new Probe(&j, "a");
  auto* b = new Probe(&j, "b");
  auto* c = new Probe(&j, "c");
  stage.AddNow(a, 3, true);
  stage.AddNow(b, 2, true);
  stage.AddNow(c, 1, true);
  // a (updated first) removes b at once and adds d in front of everything.
  bool once = true;
  a->onUpdate = [&] {
    if (!once) return;
    once = false;
    stage.RemoveNow(2);
    stage.AddNow(new Probe(&j, "d"), 10, true);
  };
  j.Clear();
  stage.Update();
  EXPECT_EQ(j.With("update"), (Lines{"update a", "update c"}));
  EXPECT_EQ(j.Count("end b"), 1u);  // collected after the walk
  j.Clear();
  stage.Update();
  EXPECT_EQ(j.With("update"), (Lines{"update d", "update a", "update c"}));
  // Clearing the stage from inside an update ends everything once.
  c->onUpdate = [&] { stage.Clear(); };
  j.Clear();
  stage.Update();
  EXPECT_EQ(j.Count("end a"), 1u);
  EXPECT_EQ(j.Count("end c"), 1u);
  EXPECT_EQ(j.Count("end d"), 1u);
  EXPECT_TRUE(stage.IsEmpty());
}

TEST_F(StageTest, TransitionDrawsOldThenNewThroughTheFront) {
  CStage stage;
  stage.AddNow(new Probe(&j, "old"), 1, true);
  stage.Remove(1);
  stage.Add(2, 2, &factory);
  ASSERT_TRUE(stage.StartTransition(4, 4));
  j.Clear();
  stage.Draw();
  EXPECT_EQ(j.lines, (Lines{"fx begin out", "clear 4278190080", "draw old", "fx end out",
                            "fx begin in", "clear 4278190080", "draw 2", "fx end in", "fx run 0"}));
  j.Clear();
  stage.Update();
  stage.Draw();
  EXPECT_EQ(j.With("fx run"), Lines{"fx run 256"});
  for (int i = 0; i < 3; ++i) stage.Update();
  EXPECT_FALSE(stage.IsInTransition());
  EXPECT_EQ(j.Count("fx release"), 1u);
  EXPECT_EQ(j.Count("end old"), 1u);
  // A front that cannot make the effect ends the transition at once.
  stage.Remove(2);
  EXPECT_FALSE(stage.StartTransition(-1, 10));
  EXPECT_FALSE(stage.IsInTransition());
  stage.Update();
  EXPECT_EQ(j.Count("destroy"), 1u);  // made by the factory, destroyed by it
}

TEST_F(StageTest, HeldIdChangeShowsInNewPictureAndBecomesFinal) {
  CStage stage;
  stage.AddNow(new Probe(&j, "a"), 1, true);
  stage.AddNow(new Probe(&j, "b"), 2, true);
  stage.ChangeId(1, 3);  // a moves above b
  stage.StartTransition(0, 2);
  j.Clear();
  stage.Draw();
  EXPECT_EQ(j.With("draw"), (Lines{"draw a", "draw b", "draw b", "draw a"}));
  EXPECT_EQ(stage.IdAt(0), 2);  // not final yet
  stage.Update();
  stage.Update();
  EXPECT_EQ(stage.IdAt(0), 3);
}

TEST_F(StageTest, AddedAndRemovedBeforeAnyTransitionStillStartsAndEnds) {
  {
    CStage stage;
    stage.Add(8, 8, &factory);
    stage.RemoveNow(8);
    EXPECT_EQ(j.lines, (Lines{"create 8", "start 8", "end 8", "destroy", "delete 8"}));
    stage.Add(9, 9, &factory);
    EXPECT_FALSE(stage.Add(-1, 4, &factory));  // the factory makes nothing
  }
  EXPECT_EQ(j.Count("end 9"), 1u);  // the destructor clears the stage
}

// Entries 1, 2 and 3; after the request and one update (which ends a 0-frame
// transition) the next frame updates highest id first and draws, and the
// default draw draws, lowest first.
TEST_F(StageTest, FlagsPausesAndTheDefaultDraw) {
  struct Row {
    const char* name;
    std::function<void(CStage&, Probe* two)> act;
    Lines updated, drawn;
  };
  const Lines all{"3", "2", "1"}, none{};
  const Row rows[] = {
      {"nothing", [](CStage&, Probe*) {}, all, all},
      {"2 hidden", [](CStage& s, Probe*) { s.SetHidden(2, true); }, all, Lines{"3", "1"}},
      {"2 hidden by object", [](CStage& s, Probe* p) { s.SetHidden(p, true); }, all, Lines{"3", "1"}},
      {"2 hidden and shown", [](CStage& s, Probe*) {
         s.SetHidden(2, true);
         s.SetHidden(2, false);
       },
       all, all},
      {"2 not updated", [](CStage& s, Probe*) { s.SetUpdateDisabled(2, true); }, Lines{"3", "1"}, all},
      {"2 not updated by object", [](CStage& s, Probe* p) { s.SetUpdateDisabled(p, true); }, Lines{"3", "1"},
       all},
      {"all hidden", [](CStage& s, Probe*) { s.SetHiddenAll(true); }, all, none},
      {"none updated", [](CStage& s, Probe*) { s.SetUpdateDisabledAll(true); }, none, all},
      {"2 paused now", [](CStage& s, Probe*) { s.PauseNow(2); }, Lines{"3", "1"}, Lines{"3", "1"}},
      {"pause all waits for a transition", [](CStage& s, Probe*) { s.PauseAll(); }, all, all},
      {"pause all with a transition", [](CStage& s, Probe*) {
         s.PauseAll();
         s.StartTransition(0, 0);
       },
       none, none},
      {"resume all waits for a transition", [](CStage& s, Probe*) {
         s.PauseAllNow();
         s.ResumeAll();
       },
       none, none},
      {"resume all with a transition", [](CStage& s, Probe*) {
         s.PauseAllNow();
         s.ResumeAll();
         s.StartTransition(0, 0);
       },
       all, all},
      {"paused and resumed now", [](CStage& s, Probe*) {
         s.PauseAllNow();
         s.ResumeAllNow();
       },
       all, all},
      {"the stage paused", [](CStage& s, Probe*) { s.Pause(); }, none, none},
      {"the stage paused and resumed", [](CStage& s, Probe*) {
         s.Pause();
         s.Resume();
       },
       all, all},
  };
  auto prefixed = [](const char* prefix, Lines ids, bool lowestFirst) {
    if (lowestFirst) std::reverse(ids.begin(), ids.end());
    for (auto& id : ids) id = prefix + id;
    return ids;
  };
  for (const Row& r : rows) {
    CStage stage;
    auto* two = new Probe(&j, "2");
    stage.AddNow(new Probe(&j, "1"), 1, true);
    stage.AddNow(two, 2, true);
    stage.AddNow(new Probe(&j, "3"), 3, true);
    r.act(stage, two);
    stage.Update();
    j.Clear();
    stage.Update();
    stage.Draw();
    stage.DrawDefault();
    EXPECT_EQ(j.With("update"), prefixed("update ", r.updated, false)) << r.name;
    EXPECT_EQ(j.With("draw"), prefixed("draw ", r.drawn, true)) << r.name;
    EXPECT_EQ(j.With("default"), prefixed("default ", r.drawn, true)) << r.name;
  }
}

TEST_F(StageTest, RestoreReachesEveryEntry) {
  CStage stage;
  stage.AddNow(new Probe(&j, "current"), 1, true);
  stage.Add(new Probe(&j, "pending"), 2, true);
  stage.AddNow(new Probe(&j, "paused"), 3, true);
  stage.PauseNow(3);
  stage.AddNow(new Probe(&j, "hidden"), 4, true);
  stage.SetHidden(4, true);
  stage.AddNow(new Probe(&j, "leaving"), 5, true);
  stage.Remove(5);
  j.Clear();
  stage.Restore();
  EXPECT_EQ(j.lines, (Lines{"restore current", "restore pending", "restore paused", "restore hidden",
                            "restore leaving"}));
}

TEST_F(StageTest, MotionBlurFollowsTheStage) {
  effects.withBlur = true;
  CStage stage;
  effects.withBlur = false;
  EXPECT_FALSE(stage.IsMotionBlurActive());
  EXPECT_TRUE(stage.StartMotionBlur(128));
  EXPECT_TRUE(stage.IsMotionBlurActive());
  stage.AddNow(new Probe(&j, "a"), 1, true);
  j.Clear();
  stage.Update();
  stage.Draw();
  // The blur steps with every update and draws over everything.
  EXPECT_EQ(j.lines, (Lines{"blur update", "update a", "draw a", "blur draw"}));
  j.Clear();
  stage.StopMotionBlur(10);  // fades
  stage.StopMotionBlur(0);   // at once
  EXPECT_EQ(j.lines, (Lines{"blur fade 10", "blur release"}));
  EXPECT_FALSE(stage.IsMotionBlurActive());
  stage.StartMotionBlur(1);
  j.Clear();
  stage.Clear();
  EXPECT_EQ(j.With("blur"), Lines{"blur release"});
}

}  // namespace

namespace {

// A new object whose Start removes another object at once (as a scene that
// clears its controller's return stack does) stays on the stage and is not
// destroyed in its own Start; the removed one is ended and destroyed.
TEST(StageStartRemoval, AnAddWhoseStartRemovesAnotherObjectNowKeepsTheNewObject) {
  Journal j;
  StandInEffects effects{&j};
  for (bool now : {false, true}) {
    SCOPED_TRACE(now ? "AddNow" : "Add");
    j.Clear();
    CStage stage;
    ASSERT_TRUE(stage.AddNow(new Probe(&j, "old"), 1, true));
    auto* fresh = new Probe(&j, "new");
    fresh->onStart = [&stage] { stage.RemoveNow(1); };
    ASSERT_TRUE(now ? stage.AddNow(fresh, 2, true) : stage.Add(fresh, 2, true));
    EXPECT_EQ(j.Count("delete old"), 1u);
    EXPECT_EQ(j.Count("delete new"), 0u);
    EXPECT_EQ(stage.Find(2), fresh);
    EXPECT_EQ(stage.Find(1), nullptr);
    stage.StartTransition(0, 0);
    stage.Update();
    EXPECT_EQ(j.Count("update new"), 1u);
  }
}

}  // namespace
