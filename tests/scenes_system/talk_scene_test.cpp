// The Talk scenes: the story (kind 1, player 0) and the replay (kind 2,
// player 1) play their script, return once when it has ended, and open the
// menu the settings name on a right click the player leaves alone.
#include "adv/prepare_command.h"
#include "adv/script_player.h"
#include "adv/script_translator.h"
#include "adv/script_translator_test_hooks.h"
#include "play_scene_fixtures.h"
#include "scenes/system/talk_scene.h"
#include "support/script_fixtures.h"

namespace play_scene_test {
namespace {

// Code 192 of the test scripts shows its s0 as the message text and stops
// there (the message commands are not part of these tests).
constexpr int32_t kShowMessage = 192;
class ShowMessageTranslator : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* r) override {
    PrepareCommand(r, GetOwner());
    auto* player = dynamic_cast<CScriptPlayer*>(GetOwner());
    if (!player) return kCommandContinue;
    CMessageRecord m;
    m.m_Name = "A";
    m.m_Text = r->sargs[0];
    player->ShowMessage(m);
    player->ShowMessageText();
    player->ShowMessageTextAtOnce();
    return kCommandDone;
  }
};

// A script that stands on one message until clicked on.
const char* const kMessageScript = "1 nop\n10 192 s0=\"text\"\n11 nop\n";

class TalkSceneTest : public PlaySceneTest {
 protected:
  // The players' loader threads wait in real time.
  TalkSceneTest() { useManualClock = false; }
  void SetUp() override {
    PlaySceneTest::SetUp();
    SetTestTranslator(kShowMessage, &message);
  }
  void TearDown() override {
    PlaySceneTest::TearDown();
    SetTestTranslator(kShowMessage, nullptr);
  }
  ShowMessageTranslator message;
  // A game system in a script scene that waits for ever.
  void MakeInScriptScene() {
    ASSERT_TRUE(game.WriteFile("pg/main.txt", "function scene() { while (true) Suspend(); }\n"));
    MakeWithDevices();
    system->SetStartScript("pg\\main.txt", "scene");
    system->StartGame();
    FrameWith({});
    ASSERT_EQ(Controller().GetCurrentSceneId(), kSceneNormal);
  }
  int Count(const std::vector<std::string>& lines, const std::string& line) {
    return int(std::count(lines.begin(), lines.end(), line));
  }
};

TEST_F(TalkSceneTest, BothKindsReturnOnceWhenTheirPlayersScriptHasEnded) {
  ASSERT_EQ(WriteScriptFile(game, "scr/a.txt", "1 nop\n10 nop\n"), "");
  for (bool replay : {false, true}) {
    SCOPED_TRACE(replay ? "Talk_PlayView" : "Talk");
    MakeInScriptScene();
    system->CallTalkScene("scr\\a.txt", replay, 0, 0);
    std::vector<std::string> all = FrameWith({});
    const int kind = replay ? kSceneTalkPlayView : kSceneTalk;
    CTalkScene* talk = Scene<CTalkScene>(kind);
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->IsReplay(), replay);
    // The scene is deleted once its Return is applied.
    for (int i = 0; i < 10; ++i)
      for (const std::string& l : FrameWith({})) all.push_back(l);
    EXPECT_EQ(Count(all, "ctl Return"), 1);
    EXPECT_EQ(Controller().GetCurrentSceneId(), kSceneNormal);
    system.reset();
  }
}

TEST_F(TalkSceneTest, TheStoryWaitsForItsOwnPlayerNotTheReplayPlayer) {
  ASSERT_EQ(WriteScriptFile(game, "scr/long.txt", kMessageScript), "");
  ASSERT_EQ(WriteScriptFile(game, "scr/a.txt", "1 nop\n10 nop\n"), "");
  MakeInScriptScene();
  // Player 1 has a script that ends at once; the story's player waits on its
  // message.
  system->GetReplayScriptPlayer()->PlayScript("scr\\a.txt");
  system->CallTalkScene("scr\\long.txt", false, 0, 0);
  std::vector<std::string> all;
  for (int i = 0; i < 10; ++i)
    for (const std::string& l : FrameWith({})) all.push_back(l);
  EXPECT_EQ(Count(all, "ctl Return"), 0);
  EXPECT_EQ(Controller().GetCurrentSceneId(), kSceneTalk);
}

TEST_F(TalkSceneTest, ARightClickTheStoryLeavesOpensTheMenuTheSettingsName) {
  ASSERT_EQ(WriteScriptFile(game, "scr/long.txt", kMessageScript), "");
  const struct {
    int action;
    const char* expected;  // the Call queued, or "" for none
  } cases[] = {{0, ""}, {1, "ctl Call 3"}, {2, ""}, {3, "ctl Call 7"}, {4, "ctl Call 8"}, {5, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    MakeInScriptScene();
    system->CallTalkScene("scr\\long.txt", false, 0, 0);
    for (int i = 0; i < 40; ++i) FrameWith({});
    ASSERT_EQ(Controller().GetCurrentSceneId(), kSceneTalk);
    ASSERT_TRUE(system->GetScriptPlayer()->IsMessageWindowVisible());
    system->GetSystemData().ConfigData[11] = c.action;
    std::vector<std::string> lines = FrameWith({2});
    if (*c.expected) {
      EXPECT_EQ(Count(lines, c.expected), 1);
      EXPECT_EQ(Count(lines, "ctl StartTransition 1 20"), 1);
    } else {
      EXPECT_EQ(Count(lines, "ctl Call 3") + Count(lines, "ctl Call 7") + Count(lines, "ctl Call 8"), 0);
    }
    system.reset();
  }
}

}  // namespace
}  // namespace play_scene_test
