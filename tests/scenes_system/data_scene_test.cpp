// The save and load scene through the real slot files under a temporary user
// folder: saving into an empty slot and the slot numbering over sub pages,
// the overwrite question, the load fade and the stack rebuilt from the
// loaded history, the slot information glyphs, and the save screen drawn.
#include <gtest/gtest.h>

#include "files/archive.h"
#include "files/game_state_record.h"
#include "menu_fixture.h"
#include "platform/win32/file_api.h"
#include "platform/win32/file_api_test_hooks.h"
#include "scenes/system/data_scene.h"
#include "support/log_capture.h"
#include "ui/button_sprite.h"
#include "ui/message_box_dialog.h"

namespace menu_test {
namespace {

// Glyph k of a display: its own colour.
uint32_t GlyphColour(int display, int k) { return uint32_t(0x100000 * (display + 1) + 0x000800 * k + 0x40); }

std::string Glyphs(const std::string& file, int count, int display) {
  WriteCells(file, 8, 8, count, 1, [&] {
    std::vector<uint32_t> c;
    for (int k = 0; k < count; ++k) c.push_back(GlyphColour(display, k));
    return c;
  }());
  std::string s;
  for (int k = 0; k < count; ++k) s += file + "," + std::to_string(count) + ",1," + std::to_string(k) + ",0\n";
  return s;
}

std::string Places(int count, int x, int y) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::to_string(x + 10 * i) + "," + std::to_string(y) + ",0,0,0\n";
  return s;
}

// Frames of cols x rows at (100 + 200 c, 100 + 150 r), thumbnails 25 below.
std::string DataLayout(int cols = 2, int rows = 2) {
  std::string s = "#frame\n" + std::to_string(cols) + "," + std::to_string(rows) + "\nbtn.bmp\nbtn.bmp\n";
  s += "5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n";
  s += "100,100\n200,150\n100,100\n200,150\n100,125\n200,150\n##\n";
  s += "#number_data_no\n" + Glyphs("no.bmp", 10, 0) + Places(3, 500, 500) + "##\n";
  s += "#number_date\n" + Glyphs("date.bmp", 13, 1) + Places(11, 300, 520) + "##\n";
  s += "#number_time\n" + Glyphs("time.bmp", 13, 2) + Places(9, 300, 540) + "##\n";
  s += "#number_phase\n600,560,0,0,0\n" + Glyphs("phase.bmp", 3, 3) + "##\n";
  s += ButtonSection("#button_gotosave", "btn.bmp", 10, 10) + ButtonSection("#button_gotoload", "btn.bmp", 60, 10);
  for (int k = 0; k < 10; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "#button_sub_page%02d", k + 1);
    s += ButtonSection(name, "btn.bmp", 100 + k * 50, 570);
  }
  return s;
}

POINT Front(int k, int cols = 2) { return POINT{100 + (k % cols) * 200 + 5, 100 + (k / cols) * 150 + 5}; }
POINT SubPage(int k) { return POINT{100 + k * 50 + 5, 575}; }

class DataSceneTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    WriteText("cfg/DataScene.ini", DataLayout());
    std::string box = "#msgbox_moresave\nbtn.bmp\n200,200\n1,1\n0,0\n";
    for (int b = 0; b < 2; ++b) box += "btn.bmp\n" + std::to_string(250 + 200 * b) + ",300\n5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n";
    WriteText("cfg/MessageBox.ini", box + "##\n");
  }
  // A script scene, then the save screen called over it (the thumbnail is taken).
  CDataScene* OpenSaveOverPlay() {
    system->JumpScriptScene("pg\\main.txt", "scene", 0, 0);
    Frame();
    system->CallFastSystemScene(kSceneSave, 0, 0);
    Frames(3);
    return dynamic_cast<CDataScene*>(LastScene());
  }
  static std::vector<std::string> History(const CGameStateRecord& r) {
    std::vector<std::string> out;
    for (const CHistoryEntry& e : r.GetHistory()) out.push_back(std::to_string(e.kind) + ":" + e.first + ":" + e.second);
    return out;
  }
  // A slot file written as stored, with its date and phase as given.
  static void WriteSlot(int slot, const std::vector<CHistoryEntry>& history, std::vector<int> local = {}) {
    CGameStateRecord r;
    r.m_Used = true;
    for (const CHistoryEntry& e : history) r.PushHistory(e);
    for (size_t i = 0; i < local.size(); ++i) r.LocalSystemData[i] = local[i];
    CMemoryArchive archive(true);
    r.Serialize(archive);
    ASSERT_TRUE(archive.SaveToFile(CDataScene::SlotSavePath(slot)));
  }
};

TEST_F(DataSceneTest, SavingIntoAnEmptySlotWritesItsFilesAndShowsThem) {
  Make();
  CDataScene* scene = OpenSaveOverPlay();
  ASSERT_NE(scene, nullptr);
  ASSERT_FALSE(scene->IsLoadMode());
  EXPECT_TRUE(scene->GetButton(CMenuSceneBase::kButtonGotoSave)->IsPush());
  EXPECT_FALSE(scene->GetThumbnail(0)->IsCreated());
  MoveTo(Front(0).x, Front(0).y);
  EXPECT_EQ(scene->GetHovered(), 0);
  EXPECT_TRUE(scene->GetSlotInformation().empty()) << "an empty slot shows no information";
  Click(Front(0).x, Front(0).y);
  Frame();
  CGameStateRecord saved;
  ASSERT_TRUE(saved.LoadFromFile(CDataScene::SlotSavePath(0)));
  EXPECT_TRUE(saved.m_Used);
  EXPECT_EQ(History(saved), (std::vector<std::string>{"0:pg\\main.txt:scene", "7::"}));
  EXPECT_TRUE(scene->GetThumbnail(0)->IsCreated()) << "the page is read again with the new thumbnail";
  EXPECT_FALSE(scene->GetFront(0)->IsPush());
  // The information of the hovered slot: 001 and the date stamped into the file.
  const std::vector<CDataScene::GlyphDraw> info = scene->GetSlotInformation();
  ASSERT_GE(info.size(), 3u);
  EXPECT_EQ(info[0].glyph, 0);
  EXPECT_EQ(info[1].glyph, 0);
  EXPECT_EQ(info[2].glyph, 1);
  EXPECT_EQ(info[2].x, 500);
  bool year = false;
  for (const CDataScene::GlyphDraw& g : info)
    year |= g.display == 1 && g.x == 330 && g.glyph == (saved.LocalSystemData[0] / 1000) % 10;
  EXPECT_TRUE(year) << "the year's thousands digit";

  // Sub page 2 of 2 x 2 frames: frame 1 is the tenth slot.
  Click(SubPage(2).x, SubPage(2).y);
  EXPECT_EQ(scene->GetSubPage(), 2);
  Click(Front(1).x, Front(1).y);
  Frame();
  EXPECT_TRUE(CGameStateRecord().LoadFromFile(CDataScene::SlotSavePath(9)));
  EXPECT_EQ(CDataScene::SlotSavePath(9).substr(CDataScene::SlotSavePath(9).size() - 11), "save010.sav");
  EXPECT_FALSE(CGameStateRecord().LoadFromFile(CDataScene::SlotSavePath(8)));
}

TEST_F(DataSceneTest, AUsedSlotIsOverwrittenOnlyAfterYes) {
  Make();
  Data().ConfigData[14] = 1;
  WriteSlot(0, {{0, "pg\\old.txt", "scene"}});
  CDataScene* scene = OpenSaveOverPlay();
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(scene->GetRecord(0)->m_Used);
  const std::vector<uint8_t> before = ReadFileBytes(CDataScene::SlotSavePath(0));
  Click(Front(0).x, Front(0).y);
  Frame();
  ASSERT_TRUE(scene->GetBox()->IsOpen()) << "the overwrite question";
  Frames(20);
  Click(500, 500, 2);
  Frames(2);
  EXPECT_FALSE(scene->GetBox()->IsOpen());
  EXPECT_EQ(ReadFileBytes(CDataScene::SlotSavePath(0)), before);
  EXPECT_FALSE(scene->GetFront(0)->IsPush()) << "closing releases the frames";
  Frames(20);
  Click(Front(0).x, Front(0).y);
  Frames(20);
  Click(255, 305);  // yes
  Frames(2);
  CGameStateRecord saved;
  ASSERT_TRUE(saved.LoadFromFile(CDataScene::SlotSavePath(0)));
  EXPECT_EQ(History(saved), (std::vector<std::string>{"0:pg\\main.txt:scene", "7::"}));

  // Confirmation off: a used slot is saved at once.
  Data().ConfigData[14] = 0;
  WriteSlot(1, {{0, "pg\\old.txt", "scene"}});
  Click(SubPage(0).x, SubPage(0).y);
  Frames(20);
  Click(Front(1).x, Front(1).y);
  Frame();
  EXPECT_FALSE(scene->GetBox()->IsOpen());
  ASSERT_TRUE(saved.LoadFromFile(CDataScene::SlotSavePath(1)));
  EXPECT_EQ(saved.GetHistory().front().first, "pg\\main.txt");
}

TEST_F(DataSceneTest, LoadingFadesOutThenRebuildsTheStackFromTheSlot) {
  Make();
  WriteSlot(1, {{0, "pg\\a.txt", "scene"}, {1, "", ""}, {7, "", ""}});
  system->JumpSystemScene(kSceneLoad, 0, 0);
  Frames(3);
  CDataScene* scene = dynamic_cast<CDataScene*>(LastScene());
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(scene->IsLoadMode());
  EXPECT_TRUE(scene->GetFront(0)->IsDisable()) << "an empty slot cannot be loaded";
  EXPECT_FALSE(scene->GetFront(1)->IsDisable());
  Taken();
  Click(Front(0).x, Front(0).y);
  EXPECT_FALSE(scene->IsLoadFading());
  Click(Front(1).x, Front(1).y);
  ASSERT_TRUE(scene->IsLoadFading());
  EXPECT_EQ(scene->GetChosenSlot(), 1);
  // During the fade nothing answers.
  Click(500, 500, 2);
  Click(SubPage(1).x, SubPage(1).y);
  EXPECT_EQ(scene->GetSubPage(), 0);
  EXPECT_TRUE(Taken().empty());
  Frames(55);
  EXPECT_EQ(scene->GetLoadFade(), 255);
  const std::vector<std::string> j = Taken();
  EXPECT_EQ(j, (std::vector<std::string>{"Return", "StartTransition 0 0", "ClearCommands", "CallSequence 0 1",
                                         "StartTransition 1 40"}));
  EXPECT_EQ(system->GetCurrentScriptFile(), "pg\\a.txt");
}

// A save the disk refuses keeps the slot's files and its look, and says why.
TEST_F(DataSceneTest, ASaveTheDiskRefusesKeepsTheSlot) {
  Make();
  Data().ConfigData[14] = 0;  // no overwrite question
  WriteSlot(0, {{0, "pg\\old.txt", "scene"}});
  CDataScene* scene = OpenSaveOverPlay();
  ASSERT_NE(scene, nullptr);
  const std::vector<uint8_t> before = ReadFileBytes(CDataScene::SlotSavePath(0));
  LogCapture log;
  win32::test::SetWriteLimit((GetUserDataDirectory() + "\\save").c_str(), -1);
  Click(Front(0).x, Front(0).y);
  Frame();
  win32::test::SetWriteLimit(nullptr, 0);
  EXPECT_EQ(ReadFileBytes(CDataScene::SlotSavePath(0)), before);
  EXPECT_TRUE(ReadFileBytes(CDataScene::SlotThumbnailPath(0)).empty()) << "no picture of this game beside the old data";
  ASSERT_NE(scene->GetRecord(0), nullptr);
  EXPECT_EQ(History(*scene->GetRecord(0)), std::vector<std::string>{"0:pg\\old.txt:scene"});
  bool logged = false;
  for (const std::string& l : log.Lines()) logged |= l.find("CDataScene::SaveSlot()") != std::string::npos;
  EXPECT_TRUE(logged);
}

// The load screen offers only slots a load takes, and a slot gone since the
// page was filled is refused at the click: the running game is not left.
TEST_F(DataSceneTest, TheLoadScreenOffersOnlySlotsALoadTakes) {
  Make();
  WriteSlot(0, {{0, "pg\\a.txt", "scene"}, {8, "", ""}});
  WriteSlot(1, {{0, "pg\\a.txt", "scene"}, {13, "", ""}});  // a kind no scene has
  WriteSlot(2, {});                                         // no history
  WriteSlot(3, {{0, "pg\\b.txt", "scene"}, {8, "", ""}});
  system->JumpScriptScene("pg\\main.txt", "scene", 0, 0);
  Frame();
  system->CallFastSystemScene(kSceneLoad, 0, 0);
  Frames(3);
  CDataScene* scene = dynamic_cast<CDataScene*>(LastScene());
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(scene->IsLoadMode());
  const struct {
    int frame;
    bool offered;
  } frames[] = {{0, true}, {1, false}, {2, false}, {3, true}};
  for (const auto& f : frames) EXPECT_EQ(!scene->GetFront(f.frame)->IsDisable(), f.offered) << "frame " << f.frame;
  ASSERT_TRUE(DeleteFileA(CDataScene::SlotSavePath(3).c_str()));
  LogCapture log;
  Taken();
  Click(Front(3).x, Front(3).y);
  Frames(2);
  EXPECT_FALSE(scene->IsLoadFading());
  EXPECT_TRUE(Taken().empty()) << "the stack is kept";
  bool logged = false;
  for (const std::string& l : log.Lines()) logged |= l.find("CDataScene::UpdateOwnButtons()") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_TRUE(scene->GetFront(3)->IsDisable()) << "the page is filled again";
  EXPECT_EQ(system->GetCurrentScriptFile(), "pg\\main.txt");
  EXPECT_EQ(LastScene(), scene);
}

TEST_F(DataSceneTest, TheSlotInformationShowsNumberDateTimeAndPhaseWithoutLeadingZeros) {
  WriteText("cfg/DataScene.ini", DataLayout(10, 10));
  Make();
  // Slot 123 (index 122: sub page 1, frame 22), saved 2008-01-05 07:03:09 in phase 2.
  WriteSlot(122, {{0, "pg\\a.txt", "scene"}}, {2008, 1, 5, 7, 3, 9, 2});
  WriteSlot(6, {{0, "pg\\a.txt", "scene"}}, {2010, 11, 30, 23, 59, 10, 250});
  CDataScene* scene = OpenSaveOverPlay();
  ASSERT_NE(scene, nullptr);
  MoveTo(Front(6, 10).x, Front(6, 10).y);
  std::vector<CDataScene::GlyphDraw> info = scene->GetSlotInformation();
  std::vector<int> glyphs;
  for (const CDataScene::GlyphDraw& g : info) glyphs.push_back(g.glyph);
  // 007; 2010, 11, 30 with every tens digit; 23:59:10; phase 250 (no glyph: draws nothing).
  EXPECT_EQ(glyphs, (std::vector<int>{0, 0, 7, 0, 1, 0, 2, 10, 1, 1, 11, 0, 3, 12, 3, 2, 10, 9, 5, 11, 0, 1, 12, 250}));
  UINT w = 0, h = 0;
  Render(&w, &h);

  Click(SubPage(1).x, SubPage(1).y);
  MoveTo(Front(22, 10).x, Front(22, 10).y);
  ASSERT_EQ(scene->GetHovered(), 22);
  info = scene->GetSlotInformation();
  glyphs.clear();
  std::vector<int> xs;
  for (const CDataScene::GlyphDraw& g : info) glyphs.push_back(g.glyph), xs.push_back(g.x);
  EXPECT_EQ(glyphs, (std::vector<int>{1, 2, 3, 8, 0, 0, 2, 10, 1, 11, 5, 12, 7, 10, 3, 11, 9, 12, 2}));
  // Places: number hundreds, tens, ones; year ones..thousands, glyph 10, month ones, glyph 11, day ones, glyph 12.
  EXPECT_EQ(xs, (std::vector<int>{520, 510, 500, 300, 310, 320, 330, 340, 350, 370, 380, 400, 300, 320, 330, 350,
                                  360, 380, 600}));
}

TEST_F(DataSceneTest, TheSaveScreenIsDrawn) {
  Make();
  WriteSlot(0, {{0, "pg\\a.txt", "scene"}}, {2024, 3, 7, 12, 34, 56, 1});
  WriteCells("thumb.bmp", 80, 60, 1, 1, {0x40A040u});
  std::filesystem::copy_file("thumb.bmp", "thumb_copy.bmp");
  CDataScene* scene = OpenSaveOverPlay();
  ASSERT_NE(scene, nullptr);
  // Slot 2 saved by the scene: its thumbnail is the (black) picture of the play.
  Click(Front(1).x, Front(1).y);
  Frame();
  MoveTo(Front(1).x, Front(1).y);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Render(&w, &h);
  WritePng("save_screen.png", px, w, h);
  auto at = [&](int x, int y) { return px[size_t(y) * w + x] & 0xFFFFFFu; };
  EXPECT_EQ(at(Front(0).x, Front(0).y), kLooks[0]);
  EXPECT_EQ(at(Front(1).x, Front(1).y), kLooks[1]) << "the hovered frame";
  EXPECT_EQ(at(15, 15), kLooks[2]) << "the save button held";
  // Slot 002: ones digit 2 at (500, 500), tens and hundreds 0.
  EXPECT_EQ(at(502, 502), GlyphColour(0, 2) & 0xFFFFFFu);
  EXPECT_EQ(at(512, 502), GlyphColour(0, 0) & 0xFFFFFFu);
  EXPECT_EQ(at(522, 502), GlyphColour(0, 0) & 0xFFFFFFu);
  // A disabled empty slot in load mode shows its disabled look.
  Data().ConfigData[14] = 0;
  system->JumpSystemScene(kSceneLoad, 0, 0);
  Frames(3);
  px = Render(&w, &h);
  WritePng("load_screen.png", px, w, h);
  EXPECT_EQ(at(Front(2).x, Front(2).y), kLooks[4]);
  EXPECT_EQ(at(Front(0).x, Front(0).y), kLooks[0]);
}

}  // namespace
}  // namespace menu_test
