// The save and load screens: a save into the last slot of the last page
// (files numbered 140, the latest-save number 139) from inside a story,
// the overwrite question, and a load that hands the slot's records to the
// game object; empty slots in load mode; the chapter picture of a record.
#include <gtest/gtest.h>

#include <filesystem>

#include "adv/script_player.h"
#include "adv/script_translator.h"
#include "adv/script_translator_test_hooks.h"
#include "files/script_player_save_state.h"
#include "files/system_data.h"
#include "platform/win32/file_api_test_hooks.h"
#include "support/log_capture.h"
#include "menu_scene_fixture.h"
#include "scenes/game/confirm_dialog.h"
#include "scenes/game/save_load_scene.h"
#include "scenes/game/story_flow_scene.h"
#include "support/script_fixtures.h"

namespace {

const uint32_t kSlotButton = 0x406080;
const int kWaitCode = 2;

// Stands in for the wait command: the record runs again every frame, so the
// player stays on it.
class HoldCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand*) override { return 0; }
};

class SaveLoadTest : public MenuSceneTest {
 protected:
  void SetUp() override {
    MenuSceneTest::SetUp();
    m_pGameFolder.reset(new GameFolder);  // the current folder from here on
    WritePlain("obj/c_000_000.bmp", 800, 600, 0x202830);
    WritePlain("obj/c_000_001.bmp", 800, 600, 0x302820);
    WriteSheet("obj/c_000_002.bmp", 1, 5, 104, 79, [](int, int row) { return kSlotButton + uint32_t(row); });
    WriteSheet("obj/c_000_003.bmp", 1, 5, 104, 79, [](int, int row) { return 0x808080u + uint32_t(row); });
    WriteSheet("obj/c_000_038.bmp", 7, 3, 70, 24, [](int col, int row) { return 0x600000u + uint32_t(col << 8 | row); });
    WriteSheet("obj/c_000_039.bmp", 9, 5, 120, 24, [](int col, int row) { return 0x006000u + uint32_t(col << 8 | row); });
    WriteSheet("obj/c_000_012.bmp", 14, 1, 14, 18, [](int col, int) { return 0xF0F000u + uint32_t(col); });
    WritePlain("obj/c_000_004.bmp", 20, 20, 0xFF0000);
    WritePlain("obj/c_000_016.bmp", 300, 60, 0x00FFFF);  // chapter picture 3
    WritePlain("obj/c_010_002.bmp", 512, 330, 0x304080);
    WriteSheet("obj/s_000_002.bmp", 1, 5, 268, 50, [](int, int row) { return 0xC00000u + uint32_t(row); });
    WriteSheet("obj/s_000_003.bmp", 1, 5, 268, 50, [](int, int row) { return 0x00C000u + uint32_t(row); });
    ASSERT_EQ(WriteScriptFile(*m_pGameFolder, "s.txt", "1 nop\n10 wait a0=100000\n"), "");
    SetTestTranslator(kWaitCode, &m_Hold);
  }
  void TearDown() override {
    delete m_pFlow;
    m_pFlow = nullptr;
    SetTestTranslator(kWaitCode, nullptr);
    MenuSceneTest::TearDown();
    m_pGameFolder.reset();
  }
  // A story as the save screen sees one: the active flow scene (not
  // started), script player 0 waiting at command 10.
  void RunStory() {
    CScriptPlayer* player = m_pGame->m_pScriptPlayer[0];
    ASSERT_TRUE(player->PlayScript("s.txt"));
    for (int i = 0; i < 3; ++i) player->Update();
    m_pFlow = new CStoryFlowScene(false, false, false);
    m_pFlow->SetOwner(m_pGame);
    m_pGame->SetActiveFlowScene(m_pFlow);
    m_pGame->m_FlowSceneCount = 1;
  }
  void ClickSlot(int slot) {
    const POINT at = CSaveLoadScene::SlotPos(slot);
    Click(at.x + 20, at.y + 20);
  }
  void ClickTab(int page) { Click(31 + 78 * page + 10, 550 + 10); }

  HoldCommand m_Hold;
  std::unique_ptr<GameFolder> m_pGameFolder;
  CStoryFlowScene* m_pFlow = nullptr;
};

TEST_F(SaveLoadTest, TheLastSlotSavesAsNumber140AsksBeforeOverwritingAndLoadsBack) {
  RunStory();
  m_pGame->m_PlayRecord.LocalSystemData[101] = 7;
  m_pGame->m_SnapshotRecord.LocalSystemData[101] = 5;
  Enter(11);
  CSaveLoadScene* save = CurrentAs<CSaveLoadScene>();
  ASSERT_NE(save, nullptr);
  EXPECT_FALSE(save->GetSideMenu().IsDisableItem(0));
  ClickTab(6);
  ASSERT_EQ(save->GetPage(), 6);
  ClickSlot(19);

  const std::string play = CSaveLoadScene::PlayFilePath(139), snapshot = CSaveLoadScene::SnapshotFilePath(139);
  EXPECT_NE(play.find("\\save\\save140.sav"), std::string::npos) << play;
  EXPECT_NE(snapshot.find("\\save\\save140s.sav"), std::string::npos) << snapshot;
  EXPECT_EQ(m_pGame->m_SystemData.GlobalData[0], 139);
  const std::string folder = m_Data.Path() + "/game/save/";
  const std::vector<uint8_t> written = ReadFileBytes(folder + "save140.sav");
  ASSERT_FALSE(written.empty());
  EXPECT_FALSE(ReadFileBytes(folder + "save140s.sav").empty());
  // The flow scene's thumbnail: a 100 x 75 picture of the story.
  const std::vector<uint8_t> thumbnail = ReadFileBytes(folder + "save140.bmp");
  ASSERT_GT(thumbnail.size(), 54u);
  EXPECT_EQ(thumbnail[0], 'B');
  EXPECT_EQ(thumbnail[18] | thumbnail[19] << 8, 100);
  EXPECT_EQ(thumbnail[22] | thumbnail[23] << 8, 75);
  ASSERT_TRUE(save->GetPlayRecord(19).m_Used);  // read back from disk
  EXPECT_EQ(save->GetPlayRecord(19).LocalSystemData[101], 7);
  EXPECT_EQ(save->GetPlayRecord(19).GetScriptPlayerState().m_ScriptName, "s.txt");
  EXPECT_EQ(save->GetPlayRecord(19).GetScriptPlayerState().m_CommandId, 10u);
  SavePng("save_screen");

  // A used slot asks; "no" leaves its files as they were.
  m_pGame->m_PlayRecord.LocalSystemData[101] = 8;
  ClickSlot(19);
  ASSERT_TRUE(save->GetDialog()->IsOpen());
  EXPECT_EQ(save->GetDialog()->GetKind(), CConfirmDialog::kOverwriteSlot);
  Frames(15);
  Click(266 + 5, 332 + 5);
  Frames(16);
  EXPECT_FALSE(save->GetDialog()->IsOpen());
  EXPECT_EQ(ReadFileBytes(folder + "save140.sav"), written);
  EXPECT_FALSE(save->GetSlotButtons().IsDisableItem(19));
  // "yes" writes it.
  ClickSlot(19);
  Frames(15);
  Click(266 + 5, 270 + 5);
  EXPECT_EQ(save->GetPlayRecord(19).LocalSystemData[101], 8);
  Frames(16);  // the dialog closes

  delete m_pFlow;  // the story ends: the flow scene gives itself up
  m_pFlow = nullptr;
  EXPECT_EQ(m_pGame->m_FlowSceneCount, 0);
  m_pGame->m_PlayRecord.Reset();
  m_pGame->m_SnapshotRecord.Reset();
  Click(648 + 10, 24 + 30 + 10);  // load
  ASSERT_TRUE(FramesUntilScene(10));
  CSaveLoadScene* load = CurrentAs<CSaveLoadScene>();
  ASSERT_NE(load, nullptr);
  EXPECT_TRUE(load->IsLoadMode());
  EXPECT_TRUE(load->GetSideMenu().IsDisableItem(0));  // no story runs: no saving
  ClickTab(6);
  EXPECT_TRUE(load->GetSlotButtons().IsDisableItem(0));
  EXPECT_EQ(load->GetSlotButtons().GetItem(0)->itemAlpha, CSaveLoadScene::kEmptySlotAlpha);
  ClickSlot(0);  // empty: nothing
  EXPECT_FALSE(m_pGame->IsInTransition());
  ClickSlot(19);
  EXPECT_TRUE(m_pGame->m_PlayRecord.m_Used);
  EXPECT_EQ(m_pGame->m_PlayRecord.LocalSystemData[101], 8);
  EXPECT_EQ(m_pGame->m_PlayRecord.GetScriptPlayerState().m_ScriptName, "s.txt");
  EXPECT_EQ(m_pGame->m_PlayRecord.GetScriptPlayerState().m_CommandId, 10u);
  EXPECT_EQ(m_pGame->m_SnapshotRecord.LocalSystemData[101], 5);
  ASSERT_TRUE(FramesUntilScene(24, 100) || m_pController->GetCurrentSceneId() == 18);
}

// A save the disk refuses (a read-only folder, a full disk) keeps the slot
// as it was: its files, its look on the page, and the newest-save mark.
TEST_F(SaveLoadTest, ASaveTheDiskRefusesKeepsTheSlotAndTheNewestMark) {
  RunStory();
  m_pGame->m_PlayRecord.LocalSystemData[101] = 7;
  Enter(11);
  CSaveLoadScene* save = CurrentAs<CSaveLoadScene>();
  ASSERT_NE(save, nullptr);
  ClickSlot(0);
  ClickSlot(1);
  ASSERT_EQ(m_pGame->m_SystemData.GlobalData[0], 1);
  const std::string folder = m_Data.Path() + "/game/save/";
  const std::vector<uint8_t> data = ReadFileBytes(folder + "save001.sav");
  const std::vector<uint8_t> snapshot = ReadFileBytes(folder + "save001s.sav");
  const std::vector<uint8_t> thumbnail = ReadFileBytes(folder + "save001.bmp");
  ASSERT_GT(thumbnail.size(), 54u);
  const struct {
    const char* name;
    int64_t room;
  } disks[] = {
      {"a read-only folder", -1},
      {"no room", 0},
      {"room for the thumbnail only", int64_t(thumbnail.size()) + 10},
  };
  m_pGame->m_PlayRecord.LocalSystemData[101] = 8;
  for (const auto& d : disks) {
    SCOPED_TRACE(d.name);
    LogCapture log;
    win32::test::SetWriteLimit(CSystemData::GetSaveFolder().c_str(), d.room);
    ClickSlot(0);
    ASSERT_TRUE(save->GetDialog()->IsOpen());
    Frames(15);
    Click(266 + 5, 270 + 5);  // yes
    win32::test::SetWriteLimit(nullptr, 0);
    Frames(16);
    EXPECT_EQ(m_pGame->m_SystemData.GlobalData[0], 1) << "not the newest";
    EXPECT_EQ(ReadFileBytes(folder + "save001.sav"), data);
    EXPECT_EQ(ReadFileBytes(folder + "save001s.sav"), snapshot);
    EXPECT_EQ(ReadFileBytes(folder + "save001.bmp"), thumbnail);
    EXPECT_FALSE(std::filesystem::exists(folder + "save001.bmp.tmp"));
    EXPECT_EQ(save->GetPlayRecord(0).LocalSystemData[101], 7) << "the page shows the slot as it is";
    bool logged = false;
    for (const std::string& l : log.Lines()) logged |= l.find("CSaveLoadScene::SaveSlot()") != std::string::npos;
    EXPECT_TRUE(logged);
  }
}

TEST_F(SaveLoadTest, AHoveredSlotShowsItsChapterPictureAndAnIndexOutsideTheTwentyFiveShowsNone) {
  struct Case {
    int chapter;
    bool shown;
  };
  const Case cases[] = {{3, true}, {25, false}, {-1, false}, {1000000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    CGameStateRecord record;
    record.LocalSystemData[6] = c.chapter;
    ASSERT_TRUE(record.SaveToFile(CSaveLoadScene::PlayFilePath(0)));
    Enter(10);
    CSaveLoadScene* load = CurrentAs<CSaveLoadScene>();
    ASSERT_NE(load, nullptr);
    ASSERT_TRUE(load->GetPlayRecord(0).m_Used);
    const POINT at = CSaveLoadScene::SlotPos(0);
    MoveMouse(at.x + 20, at.y + 20);
    Frames(2);
    std::vector<uint32_t> px = BackBuffer();
    EXPECT_EQ(At(px, 184 + 200, 512 + 30) == 0x00FFFFu, c.shown);
    // The number 001 in digit cells.
    EXPECT_EQ(At(px, 268 + 3, 489 + 3), 0xF0F001u);
  }
}

}  // namespace
