// The Normal scene: a scene script started by the game system runs as a
// coroutine woken once per update, with the sandbox's natives and the game
// system's functions, and the master volumes follow the settings only when
// the system data reports a change.
#include "play_scene_fixtures.h"

namespace play_scene_test {
namespace {

// Counts its frames into GlobalData[1]; GlobalData[0] counts its starts.
const char* const kCountingScript =
    "function scene() {\n"
    "  SetGlobalData(0, GetGlobalData(0) + 1);\n"
    "  LoadSound(5, \"se\\\\a.ogg\", 1);\n"
    "  LoadSound(6, \"bgm\\\\b.ogg\", 0);\n"
    "  while (true) { SetGlobalData(1, GetGlobalData(1) + 1); Suspend(); }\n"
    "}\n";

class NormalSceneTest : public PlaySceneTest {
 protected:
  int Global(int i) { return system->GetSystemData().GlobalData[i]; }
  CNormalScene* Normal() { return Scene<CNormalScene>(kSceneNormal); }
};

TEST_F(NormalSceneTest, TheScriptRunsUntilItSuspendsAndWakesOncePerUpdate) {
  ASSERT_TRUE(game.WriteFile("pg/main.txt", kCountingScript));
  Make();
  system->SetStartScript("pg\\main.txt", "scene");
  system->StartGame();
  Frame();
  ASSERT_NE(Normal(), nullptr);
  EXPECT_EQ(Normal()->GetScriptFile(), "pg\\main.txt");
  EXPECT_EQ(Normal()->GetFunctionName(), "scene");
  // Start ran the script to its first suspension; the same frame's update
  // woke it once.
  EXPECT_EQ(Global(0), 1);
  EXPECT_EQ(Global(1), 2);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Global(0), 1);
  EXPECT_EQ(Global(1), 7);
}

TEST_F(NormalSceneTest, MasterVolumesFollowTheSettingsOnlyWhenNotified) {
  ASSERT_TRUE(game.WriteFile("pg/main.txt", kCountingScript));
  Make();
  system->SetStartScript("pg\\main.txt", "scene");
  system->StartGame();
  Frame();
  CScriptSandbox& sandbox = Normal()->Sandbox();
  ASSERT_NE(sandbox.FindSound(5), nullptr);
  ASSERT_NE(sandbox.FindSound(6), nullptr);
  CSystemData& data = system->GetSystemData();
  data.ConfigData[8] = 30;
  data.ConfigData[9] = 80;
  data.ConfigData[10] = 55;
  // Until a change is reported the sandbox keeps its initial master volume.
  EXPECT_EQ(sandbox.FindSound(5)->GetMasterVolume(), 1000);
  data.NotifyChanged();
  EXPECT_EQ(sandbox.FindSound(5)->GetMasterVolume(), 800);
  EXPECT_EQ(sandbox.FindSound(6)->GetMasterVolume(), 300);
  // The scene stops listening when it ends.
  system->JumpSystemScene(kSceneConfig, 0, 0);
  Frame();
  EXPECT_EQ(Controller().GetCurrentSceneId(), kSceneConfig);
  data.NotifyChanged();  // would reach a deleted scene otherwise (asan)
}

TEST_F(NormalSceneTest, ABrokenOrMissingScriptLeavesAnEmptySceneThatKeepsRunning) {
  const struct {
    const char* name;
    const char* text;  // null: no file
  } cases[] = {
      {"missing file", nullptr},
      {"syntax error", "function scene( { SetGlobalData(1, 9); }\n"},
      {"no such function", "function other() { SetGlobalData(1, 9); }\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.text) {
      ASSERT_TRUE(game.WriteFile("pg/main.txt", c.text));
    }
    Make();
    system->SetStartScript("pg\\main.txt", "scene");
    system->StartGame();
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_NE(Normal(), nullptr);
    EXPECT_EQ(Controller().GetCurrentSceneId(), kSceneNormal);
    EXPECT_EQ(Global(1), 0);
    system.reset();
    std::filesystem::remove(game.Host("pg/main.txt"));
  }
}

TEST_F(NormalSceneTest, AScriptThatNeverSuspendsEndsInsideStart) {
  ASSERT_TRUE(game.WriteFile("pg/main.txt", "function scene() { SetGlobalData(1, GetGlobalData(1) + 1); }\n"));
  Make();
  system->SetStartScript("pg\\main.txt", "scene");
  system->StartGame();
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(Global(1), 1);
}

// (Two Normal scenes on one stack are not possible yet: the controller's
// stage keys its scenes by id, so a second scene of kind 0 is refused.)
TEST_F(NormalSceneTest, ASceneKeptByCallFastGoesOnWithItsMachineWhileACalledSceneStartsAfresh) {
  ASSERT_TRUE(game.WriteFile("pg/main.txt", kCountingScript));
  Make();
  system->SetStartScript("pg\\main.txt", "scene");
  system->StartGame();
  Frame();
  Frame();
  CNormalScene* first = Normal();
  EXPECT_EQ(Global(1), 3);
  system->CallFastSystemScene(kSceneConfig, 0, 0);
  Frame();
  Frame();
  EXPECT_EQ(Global(1), 3) << "the kept scene is paused";
  system->ReturnScene(0, 0);
  Frame();
  // The script goes on where it was, with its objects: it did not start again.
  EXPECT_EQ(Normal(), first);
  EXPECT_EQ(Global(0), 1);
  EXPECT_EQ(Global(1), 4);
  EXPECT_NE(first->Sandbox().FindSound(5), nullptr);
  // A plain Call removes the scene; the Return makes a new one, whose script
  // starts afresh.
  system->CallSystemScene(kSceneConfig, 0, 0);
  Frame();
  system->ReturnScene(0, 0);
  Frame();
  EXPECT_NE(Normal(), first);
  EXPECT_EQ(Global(0), 2);
}

}  // namespace
}  // namespace play_scene_test
