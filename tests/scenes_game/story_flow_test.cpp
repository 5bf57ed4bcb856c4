// The story flow: the route table walked step by step, a new game played
// frame by frame through a script, the opening movie and a choice card, the
// snapshot and its resume, the gauge points of a route, and values of a
// damaged record kept inside their arrays.
#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "scenes/game/flow_adv_scene.h"
#include "support/log_capture.h"

namespace flow_test {
namespace {

std::string PartOne(const char* x) { return CStoryFlowScene::ScriptPath(false, x); }
std::string PartTwo(const char* x) { return CStoryFlowScene::ScriptPath(true, x); }

class StoryFlow : public FlowTest {
 protected:
  // Three-way choice pictures (one column of five 200 x 40 cells), the card's
  // panel and its hint sheet.
  void WriteChoicePictures() {
    for (int i = 3; i <= 16; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "obj/s_002_%03d", i);
      WritePlain(name, 200, 200, 0x20A040u + uint32_t(i));
    }
    WritePlain("obj/h_000_000", 512, 400, 0x404040u);
    WritePlain("obj/h_000_001", 256, 64, 0x808080u);
  }
  // Resumes the current record (scene 18) after the test prepared it.
  void Resume() { Enter(18); }
};

TEST_F(StoryFlow, TheRouteTableStepByStep) {
  WriteAllStoryScripts();
  MakeGame();
  Enter(16);
  ASSERT_NE(Flow(), nullptr);
  EXPECT_EQ(m_pGame->m_FlowSceneCount, 1);
  struct Case {
    int step;
    int route;
    std::string script;  // empty: none started
    int kind;            // LocalSystemData[100] after the step (-1: unchanged)
    int next;
  };
  const Case cases[] = {
      {0, 0, PartOne("000"), 1, 1},
      {1, 0, "", 3, 2},
      {2, 0, PartOne("001"), 1, 3},
      {3, 0, "", 7, 4},
      {4, 0, PartOne("001a"), 1, 5},
      {4, 1, PartOne("001b"), 1, 5},
      {4, 2, PartOne("001c"), 1, 5},
      {4, 3, "", -1, 5},
      {5, 0, PartOne("002"), 1, 6},
      {6, 0, PartOne("003"), 1, 7},
      {7, 0, "", 7, 8},
      {8, 2, PartOne("003c"), 1, 9},
      {8, 5, "", -1, 9},
      {9, 0, PartOne("004"), 1, 10},
      {11, 0, PartOne("006"), 1, 12},
      {12, 0, "", 7, 13},
      {13, 1, PartOne("006b"), 1, 14},
      {13, 4, "", -1, 14},
      {15, 0, PartOne("008"), 1, 16},
      {16, 0, "", 7, 17},
      {17, 0, PartOne("009"), 1, 21},
      {17, 1, PartOne("010"), 1, 18},
      {18, 0, "", 7, 19},
      {19, 0, PartOne("010a"), 1, 20},
      {19, 2, PartOne("010c"), 1, 20},
      {19, 3, "", -1, 20},
      {20, 0, PartOne("011"), 1, 21},
      {25, 0, PartOne("016"), 1, 26},
      {27, 0, "", -1, 27},
      {99, 0, "", -1, 99},
      {114, 0, "", -1, 114},
      {-1, 0, "", -1, -1},
      {100, 0, PartTwo("000"), 1, 101},
      {101, 0, PartTwo("001"), 1, 102},
      {102, 0, "", 3, 103},
      {103, 0, PartTwo("002"), 1, 104},
      {112, 0, PartTwo("011"), 1, 113},
  };
  for (const Case& c : cases) {
    Player()->Reset();
    Data(CStoryFlowScene::kSlotStep) = c.step;
    Data(CStoryFlowScene::kSlotRoute) = c.route;
    Data(CStoryFlowScene::kSlotSubScene) = -1;
    Flow()->AdvanceStory();
    const std::string label = "step " + std::to_string(c.step) + " route " + std::to_string(c.route);
    EXPECT_EQ(Player()->GetScriptName(), c.script) << label;
    EXPECT_EQ(Data(CStoryFlowScene::kSlotSubScene), c.kind) << label;
    EXPECT_EQ(Data(CStoryFlowScene::kSlotStep), c.next) << label;
  }
  // Chapters and their persistent marks.
  EXPECT_EQ(Data(CStoryFlowScene::kSlotChapter), CStoryFlowScene::kPartTwoChapter);
  EXPECT_EQ(m_pGame->m_SystemData.GlobalData[100], 1);
  EXPECT_EQ(m_pGame->m_SystemData.GlobalData[111], 1);
  EXPECT_EQ(m_pGame->m_SystemData.GlobalData[101], 0);
  // The movies and cards the steps wrote.
  EXPECT_EQ(String(CStoryFlowScene::kStringMovie), "movie\\QOR_OP2.mpg");
  EXPECT_EQ(String(CStoryFlowScene::kStringChoiceImages), "obj\\s_002_014.bmp");
  EXPECT_EQ(String(CStoryFlowScene::kStringChoiceImages + 2), "obj\\s_002_016.bmp");
  EXPECT_EQ(String(CStoryFlowScene::kStringHintSheet), "obj\\h_000_001.bmp");
  EXPECT_EQ(Data(CStoryFlowScene::kSlotChoiceCount), 3);
  EXPECT_EQ(Data(CStoryFlowScene::kSlotChoiceHints + 1), 2);

  // The two-way card keeps the third image and hint of the card before.
  Data(CStoryFlowScene::kSlotStep) = 16;
  Flow()->AdvanceStory();
  EXPECT_EQ(String(CStoryFlowScene::kStringChoiceImages + 1), "obj\\s_002_013.bmp");
  EXPECT_EQ(String(CStoryFlowScene::kStringChoiceImages + 2), "obj\\s_002_016.bmp");
  EXPECT_EQ(String(CStoryFlowScene::kStringHintSheet), "");
  EXPECT_EQ(Data(CStoryFlowScene::kSlotChoiceCount), 2);
  EXPECT_EQ(Data(CStoryFlowScene::kSlotChoiceHints), 0);
  EXPECT_EQ(Data(CStoryFlowScene::kSlotChoiceHints + 1), 0);
  EXPECT_EQ(Data(CStoryFlowScene::kSlotChoiceHints + 2), 3);

  // Route 1 at step 19 leaves five pending points of gauge 0.
  Data(CStoryFlowScene::kSlotStep) = 19;
  Data(CStoryFlowScene::kSlotRoute) = 1;
  Flow()->AdvanceStory();
  EXPECT_EQ(Player()->GetScriptName(), PartOne("010b"));
  EXPECT_EQ(Data(125), 5);
  EXPECT_EQ(Data(120), 0);

  // The last steps go back to the title through the game's scene 21.
  Data(CStoryFlowScene::kSlotStep) = 26;
  Flow()->AdvanceStory();
  EXPECT_EQ(Data(CStoryFlowScene::kSlotStep), 27);
  EXPECT_TRUE(m_pController->IsInTransition());
  Frame();
  EXPECT_EQ(m_pController->GetCurrentSceneId(), 21);
}

TEST_F(StoryFlow, ANewGamePlaysAScriptTheMovieAndAChoiceThenResumesTheChoice) {
  WriteAllStoryScripts();
  WriteChoicePictures();
  MakeGame();
  m_pController->Jump(16);
  m_pController->StartTransition(1, 30);
  Frame();
  // Nothing runs while the entering fade runs.
  ASSERT_NE(Flow(), nullptr);
  EXPECT_EQ(Data(CStoryFlowScene::kSlotStep), 0);
  EXPECT_FALSE(HasSubScene());
  const int entering = FrameUntil([&] { return Data(CStoryFlowScene::kSlotStep) != 0; });
  EXPECT_GE(entering, 25);
  EXPECT_EQ(Player()->GetScriptName(), PartOne("000"));
  EXPECT_EQ(Data(CStoryFlowScene::kSlotChapter), 0);
  EXPECT_EQ(m_pGame->m_SystemData.GlobalData[100], 1);

  // Script 000 ends at once, the movie cannot be opened (there is none) and
  // ends at its first update, script 001 ends: the first choice card.
  FrameUntil([&] { return Data(CStoryFlowScene::kSlotSubScene) == 3; });
  EXPECT_EQ(Data(CStoryFlowScene::kSlotStep), 2);
  EXPECT_EQ(String(CStoryFlowScene::kStringMovie), "movie\\QOR_OP1.mpg");
  FrameUntil([&] { return Data(CStoryFlowScene::kSlotSubScene) != 3; });
  EXPECT_EQ(Data(CStoryFlowScene::kSlotSubScene), 0);  // the movie's fade to black
  FrameUntil([&] {
    auto* card = SubScene<CFlowChoiceScene>();
    return card && card->GetState() == CFlowChoiceScene::kChoosing;
  });
  CFlowChoiceScene* card = SubScene<CFlowChoiceScene>();
  ASSERT_NE(card, nullptr);
  ASSERT_EQ(card->GetChoiceCount(), 3);
  EXPECT_EQ(Data(CStoryFlowScene::kSlotStep), 4);
  EXPECT_EQ(m_pGame->m_SnapshotRecord.LocalSystemData[CStoryFlowScene::kSlotSnapshotValid], 0);
  for (int i = 0; i < 3; ++i) {
    const CMenuItem* item = card->GetMenu().GetItem(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->button->GetPos().x, 272);
    EXPECT_EQ(item->button->GetPos().y, 208 + 62 * i);
  }

  // The cursor over the second choice shows its hint cell (2); the pick
  // stores route 1, locks the input and takes the snapshot.
  MoveTo(300, 290);
  Frame();
  EXPECT_EQ(card->HintCell(), 2);
  ClickAt(300, 290);
  EXPECT_EQ(Data(CStoryFlowScene::kSlotRoute), 1);
  EXPECT_TRUE(m_pGame->m_Mouse.IsLocked());
  EXPECT_TRUE(m_pGame->m_Keyboard.IsLocked() || !m_pGame->m_Keyboard.IsAvailable());
  const CGameStateRecord& snapshot = m_pGame->m_SnapshotRecord;
  EXPECT_TRUE(snapshot.m_Used);
  EXPECT_EQ(snapshot.LocalSystemData[CStoryFlowScene::kSlotSnapshotValid], 1);
  EXPECT_EQ(snapshot.LocalSystemData[CStoryFlowScene::kSlotStep], 4);
  EXPECT_EQ(snapshot.LocalSystemData[CStoryFlowScene::kSlotSubScene], 7);
  EXPECT_EQ(snapshot.LocalSystemData[CStoryFlowScene::kSlotRoute], 1);
  // After the zoom out the route's script plays.
  FrameUntil([&] { return Player()->GetScriptName() == PartOne("001b"); });
  EXPECT_EQ(Player()->GetScriptName(), PartOne("001b"));

  // Back to the last choice (scene 19): the same card again, the snapshot
  // used up; a new pick plays its route.
  FrameUntil([&] { return Data(CStoryFlowScene::kSlotStep) >= 5; });
  Enter(19);
  ASSERT_NE(Flow(), nullptr);
  EXPECT_EQ(m_pGame->m_FlowSceneCount, 1);
  EXPECT_EQ(Data(CStoryFlowScene::kSlotStep), 4);
  EXPECT_EQ(Data(CStoryFlowScene::kSlotSubScene), 7);
  EXPECT_EQ(String(CStoryFlowScene::kStringChoiceImages + 2), "obj\\s_002_005.bmp");
  EXPECT_FALSE(snapshot.m_Used);
  EXPECT_EQ(snapshot.LocalSystemData[CStoryFlowScene::kSlotSnapshotValid], 0);
  FrameUntil([&] {
    auto* c = SubScene<CFlowChoiceScene>();
    return c && c->GetState() == CFlowChoiceScene::kChoosing;
  });
  ASSERT_NE(SubScene<CFlowChoiceScene>(), nullptr);
  FrameUntil([&] { return !m_pGame->m_Mouse.IsLocked(); });
  ClickAt(300, 350);
  EXPECT_EQ(Data(CStoryFlowScene::kSlotRoute), 2);
  FrameUntil([&] { return Player()->GetScriptName() == PartOne("001c"); });
  EXPECT_EQ(Player()->GetScriptName(), PartOne("001c"));
}

TEST_F(StoryFlow, PendingGaugePointsReachTheTotalOnlyWhenTheScriptHasEnded) {
  WriteStoryScript(false, "010b", "1 nop\n10 191 a0=20\n11 nop\n");
  MakeGame();
  Data(CStoryFlowScene::kSlotStep) = 19;
  Data(CStoryFlowScene::kSlotRoute) = 1;
  Resume();
  ASSERT_NE(Flow(), nullptr);
  FrameUntil([&] { return Player()->GetScriptName() == PartOne("010b"); }, 10);
  Frame(5);
  EXPECT_EQ(Data(125), 5);
  EXPECT_EQ(Data(120), 0);
  EXPECT_EQ(Flow()->GetMenuLayer()->GetCountState(), CFlowMenuLayer::kIdle);
  FrameUntil([&] { return Data(120) != 0; }, 60);
  EXPECT_EQ(Data(120), 5);
  EXPECT_EQ(Data(125), 0);
  EXPECT_EQ(Flow()->GetMenuLayer()->GetGaugeDelta(0), 5);
  EXPECT_NE(Flow()->GetMenuLayer()->GetCountState(), CFlowMenuLayer::kIdle);
  EXPECT_EQ(Data(CStoryFlowScene::kSlotStep), 21);  // step 20 ran (script 011 is missing)
}

TEST_F(StoryFlow, ValuesOfADamagedRecordStayInsideTheirArrays) {
  WritePlain("obj/h_000_000", 64, 64, 0x404040u);
  MakeGame();
  Enter(16);
  ASSERT_NE(Flow(), nullptr);
  // A chapter far outside the global flags writes none of them.
  std::vector<int32_t> before = m_pGame->m_SystemData.GlobalData;
  LogCapture log;
  for (int chapter : {-101, 9900, 20000, INT32_MIN, INT32_MAX}) {
    Flow()->SetChapter(chapter);
    EXPECT_EQ(Data(CStoryFlowScene::kSlotChapter), chapter);
  }
  EXPECT_EQ(m_pGame->m_SystemData.GlobalData, before);
  EXPECT_EQ(log.CountOf("CStoryFlowScene::SetChapter() 章番号が範囲外です[chapter:20000]"), 1u);
  Flow()->SetChapter(-100);  // GlobalData[0], the first inside
  EXPECT_EQ(m_pGame->m_SystemData.GlobalData[0], 1);

  // The choice count of a resumed card is clamped to 0..3.
  for (int count : {7, -2, 3, 0}) {
    Data(CStoryFlowScene::kSlotChoiceCount) = count;
    Data(CStoryFlowScene::kSlotSubScene) = 7;
    Data(CStoryFlowScene::kSlotChapter) = 0;
    Resume();
    FrameUntil([&] { return SubScene<CFlowChoiceScene>() != nullptr; }, 5);
    CFlowChoiceScene* card = SubScene<CFlowChoiceScene>();
    ASSERT_NE(card, nullptr) << count;
    EXPECT_EQ(card->GetChoiceCount(), count < 0 ? 0 : (count > 3 ? 3 : count)) << count;
    EXPECT_EQ(card->GetMenu().GetItemCount(), card->GetChoiceCount());
    Frame(20);
    // A card without choices stays.
    if (count <= 0) {
      EXPECT_EQ(card->GetState(), CFlowChoiceScene::kChoosing);
    }
  }
}

}  // namespace
}  // namespace flow_test
