#include <gtest/gtest.h>

#include "app/scene_controller.h"
#include "stage_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

class SceneControllerTest : public ::testing::Test {
 protected:
  SceneControllerTest() { controller.SetSceneFactory(&factory); }
  void Frame() {
    controller.Update();
    controller.Draw();
  }
  Journal j;
  StandInEffects effects{&j};
  ProbeFactory factory{&j};
  CSceneController controller;
};

TEST_F(SceneControllerTest, JumpWithTransitionSwapsScenes) {
  controller.Jump(2);
  controller.StartTransition(0, 0);
  EXPECT_TRUE(controller.IsInTransition());
  Frame();
  EXPECT_EQ(controller.GetCurrentSceneId(), 2);
  j.Clear();
  // From scene 2: jump to 3 with a 3-frame transition.
  controller.Jump(3);
  controller.StartTransition(5, 3);
  EXPECT_TRUE(controller.IsInTransition());
  controller.Update();  // 3 is made and started at the first of them
  EXPECT_EQ(j.With("start"), Lines{"start 3"});
  EXPECT_EQ(j.Count("end 2"), 0u);
  controller.Update();
  EXPECT_TRUE(controller.IsInTransition());
  controller.Update();
  EXPECT_EQ(j.Count("end 2"), 1u);  // after n updates
  EXPECT_EQ(j.Count("delete 2"), 1u);
  EXPECT_FALSE(controller.IsInTransition());
}

TEST_F(SceneControllerTest, CallKeepPausesAndReturnResumesWithoutRecreating) {
  controller.Jump(1);
  controller.StartTransition(0, 0);
  Frame();
  controller.CallKeep(2);
  controller.StartTransition(0, 0);
  Frame();
  j.Clear();
  Frame();
  EXPECT_EQ(j.With("update"), Lines{"update 2"});
  EXPECT_EQ(j.With("draw"), Lines{"draw 2"});
  controller.Return();
  controller.StartTransition(0, 0);
  Frame();
  EXPECT_EQ(j.Count("create 1"), 0u);
  EXPECT_EQ(j.Count("resume 1"), 1u);
  EXPECT_EQ(j.Count("end 2"), 1u);
  j.Clear();
  Frame();
  EXPECT_EQ(j.With("update"), Lines{"update 1"});
}

// A scene that calls its own id keeping itself (a script scene over a script
// scene, three deep): each call makes a new scene, each return ends the top
// one and resumes the one below it.
TEST_F(SceneControllerTest, CallKeepOfTheCurrentIdStacksNewScenes) {
  controller.Jump(4);
  controller.StartTransition(0, 0);
  Frame();
  for (int depth = 0; depth < 2; ++depth) {
    controller.CallKeep(4);
    controller.StartTransition(0, 0);
    Frame();
  }
  EXPECT_EQ(j.Count("create 4"), 3u);
  EXPECT_EQ(j.Count("pause 4"), 2u);
  j.Clear();
  Frame();
  EXPECT_EQ(j.With("update"), Lines{"update 4"});  // only the top one runs
  for (int left = 2; left >= 1; --left) {
    controller.Return();
    controller.StartTransition(0, 0);
    Frame();
    Frame();
    EXPECT_EQ(controller.GetCurrentSceneId(), 4);
    EXPECT_EQ(controller.GetStage().Count(), left);
  }
  EXPECT_EQ(j.Count("end 4"), 2u);
  EXPECT_EQ(j.Count("resume 4"), 2u);
  EXPECT_EQ(j.Count("create 4"), 0u);
  j.Clear();
  Frame();
  EXPECT_EQ(j.With("update"), Lines{"update 4"});
}

TEST_F(SceneControllerTest, CallDestroysTheCallerAndReturnRecreatesIt) {
  controller.Jump(1);
  controller.StartTransition(0, 0);
  Frame();
  controller.Call(2);
  controller.StartTransition(0, 0);
  Frame();
  EXPECT_EQ(j.Count("end 1"), 1u);
  controller.Return();
  controller.StartTransition(0, 0);
  Frame();
  EXPECT_EQ(j.Count("create 1"), 2u);
  EXPECT_EQ(controller.GetCurrentSceneId(), 1);
  // Returning with an empty stack leaves no current scene.
  controller.Return();
  controller.StartTransition(0, 0);
  Frame();
  EXPECT_TRUE(controller.IsEmpty());
  EXPECT_EQ(j.Count("end 1"), 2u);
}

TEST_F(SceneControllerTest, CallSequenceRebuildsTheReturnStack) {
  controller.Jump(9);
  controller.StartTransition(0, 0);
  Frame();
  int ids[] = {4, 5, 6};
  controller.CallSequence(3, ids);
  controller.StartTransition(0, 0);
  Frame();
  EXPECT_EQ(controller.GetCurrentSceneId(), 6);
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    controller.Return();
    controller.StartTransition(0, 0);
    Frame();
    seen.push_back(controller.IsEmpty() ? -1 : controller.GetCurrentSceneId());
  }
  EXPECT_EQ(seen, (std::vector<int>{5, 4, 9, -1}));
  EXPECT_EQ(j.Count("create 9"), 2u);  // the caller was not kept
}

TEST_F(SceneControllerTest, TwoJumpsInOneFrameAndEmptyListsIgnored) {
  controller.Jump(1);
  controller.Jump(2);
  controller.CallSequence(0, nullptr);
  controller.StartTransition(0, 0);
  Frame();
  EXPECT_EQ(j.Count("start 1"), 1u);
  EXPECT_EQ(j.Count("end 1"), 1u);
  EXPECT_EQ(controller.GetCurrentSceneId(), 2);
  j.Clear();
  Frame();
  EXPECT_EQ(j.With("update"), Lines{"update 2"});
}

TEST_F(SceneControllerTest, ClearAndClearReturnStack) {
  controller.Jump(1);
  controller.StartTransition(0, 0);
  Frame();
  controller.CallKeep(2);
  controller.StartTransition(0, 0);
  Frame();
  controller.ClearReturnStack();  // the kept caller leaves the stage at once
  EXPECT_EQ(j.Count("end 1"), 1u);
  controller.Clear();
  controller.StartTransition(0, 0);
  Frame();
  EXPECT_TRUE(controller.IsEmpty());
  EXPECT_EQ(j.Count("end 2"), 1u);
  controller.Jump(3);
  controller.ClearCommands();
  Frame();
  EXPECT_EQ(j.Count("create 3"), 0u);
}

// A scene that asks for a change from its Start (a scene script that jumps
// before it first waits) runs while the controller applies its queue: the
// request is kept for the next update, and a transition asked for so shows.
TEST_F(SceneControllerTest, RequestsMadeFromStartWaitForTheNextUpdate) {
  factory.onCreate = [&](int id, Probe* p) {
    if (id == 2) p->onStart = [&] {
      controller.Jump(3);
      controller.StartTransition(0, 0);
    };
  };
  controller.Jump(2);
  controller.StartTransition(0, 0);
  Frame();
  EXPECT_EQ(controller.GetCurrentSceneId(), 2);
  EXPECT_TRUE(controller.IsInTransition());  // requested and not yet applied
  EXPECT_EQ(j.Count("create 3"), 0u);
  Frame();
  EXPECT_EQ(controller.GetCurrentSceneId(), 3);
  EXPECT_EQ(j.Count("start 3"), 1u);
  EXPECT_EQ(j.Count("end 2"), 1u);
  EXPECT_FALSE(controller.IsInTransition());
  j.Clear();
  Frame();
  EXPECT_EQ(j.With("update"), Lines{"update 3"});
}

TEST_F(SceneControllerTest, DestructionEndsEveryScene) {
  {
    CSceneController c;
    c.SetSceneFactory(&factory);
    c.Jump(7);
    c.StartTransition(0, 0);
    c.Update();
  }
  EXPECT_EQ(j.Count("end 7"), 1u);
  EXPECT_EQ(j.Count("destroy"), 1u);
}

}  // namespace
