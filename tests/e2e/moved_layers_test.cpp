// Characters moved by motions, saved, loaded in a game started again: they
// come back where the player left them (the positions and the frame, pixel
// for pixel, the blinking wait mark aside), and a motion that had ended does
// not play again after the load.
#include <gtest/gtest.h>

#include "stage/adv_layer_manager.h"
#include "story_play.h"

namespace {

using namespace e2e;

// The title's "load"; the first slot of the save and load screens.
constexpr int kLoadX = 220, kLoadY = 454;
constexpr int kSlotX = 145, kSlotY = 150;
// Right-click opens the save screen (the configuration's value 3).
constexpr int kConfigRightClick = 11, kRightClickSave = 3;
// The two characters of the story's step 3 (the street): left and right.
constexpr int kLeft = 400, kRight = 300;

CAdvLayerManager* Layers(Play& p) {
  CScriptPlayer* player = p.Game()->m_pScriptPlayer[0];
  return player ? player->GetLayerManager() : nullptr;
}

std::string Places(Play& p) {
  CAdvLayerManager* m = Layers(p);
  if (!m) return "no layers";
  const POINT l = m->GetPos(kLeft), r = m->GetPos(kRight);
  return std::to_string(l.x) + "," + std::to_string(l.y) + " " + std::to_string(r.x) + "," + std::to_string(r.y) +
         " bright " + std::to_string(m->GetBright(kLeft)) + "," + std::to_string(m->GetBright(kRight));
}

CHILD_ROLE(moved_save_run) {
  return Play::Get().Run([](Play& p) {
    if (!StartNewGame(p)) return p.Report("no story");
    p.Game()->m_SystemData.ConfigData[kConfigRightClick] = kRightClickSave;
    if (!ReadUntil(p, [&] { return Step(p) == 3; })) return p.Report("not at step 3");
    if (!p.Until([&] { return TextShown(p); }, 600)) return p.Report("no text at step 3");
    p.Frames(20);
    p.Report("shown at " + Places(p));
    // Between two frames, as the script's motion command does it.
    CScriptPlayer* player = p.Game()->m_pScriptPlayer[0];
    player->SetMotionText(kLeft, "relative_pos_x -60 0 20\nbright 160 0 20\n");
    player->StartMotion(kLeft, false);
    player->SetMotionText(kRight, "relative_pos_y 40 0 30\nbright 200 0 30\n");
    player->StartMotion(kRight, false);
    p.Frames(60);
    player->SetMotionText(kLeft, "relative_pos_x 30 0 10\n");
    player->StartMotion(kLeft, false);
    p.Frames(40);
    p.Report("saved at " + Position(p) + " places " + Places(p));
    p.SendShot("moved_before_save", p.Shot());
    p.RightClick(400, 300);
    if (!p.UntilScene(11, 200)) return p.Report("no save screen");
    p.Frames(30);
    p.Click(kSlotX, kSlotY);
    p.Frames(60);
  });
}

CHILD_ROLE(moved_load_run) {
  return Play::Get().Run([](Play& p) {
    if (!ToTitleMenu(p)) return p.Report("no title");
    p.Click(kLoadX, kLoadY);
    if (!p.UntilScene(10, 200)) return p.Report("no load screen");
    p.Frames(30);
    p.Click(kSlotX, kSlotY);
    if (!p.UntilScene(18, 600)) return p.Report("no story");
    p.Frames(50);
    p.Report("loaded at " + Position(p) + " places " + Places(p));
    p.SendShot("moved_after_load", p.Shot());
  });
}

TEST(MovedLayers, CharactersMovedByMotionsComeBackWhereTheyWereSaved) {
  DemoFolder folder;
  GameRun saved = RunGame(folder, "moved_save_run");
  EXPECT_EQ(saved.status, 0);
  const std::string at = saved.Value("saved at");
  std::string lines;
  for (const std::string& l : saved.lines) lines += l + "; ";
  ASSERT_EQ(at.substr(0, 13), "step 3 kind 1") << lines;
  // The motions moved them: the left one 30 to the left in all and darker,
  // the right one 40 down.
  ASSERT_NE(saved.Value("shown at"), at.substr(at.find("places ") + 7));
  ASSERT_TRUE(fs::exists(folder.SaveDir() / "save001.sav"));

  GameRun loaded = RunGame(folder, "moved_load_run");
  EXPECT_EQ(loaded.status, 0);
  EXPECT_EQ(loaded.Value("loaded at"), at) << saved.Value("shown at");
  Frame before = ReadFrame(folder.Dir() / "frames" / "moved_before_save.png");
  Frame after = ReadFrame(folder.Dir() / "frames" / "moved_after_load.png");
  ASSERT_TRUE(IsShowing(before));
  ASSERT_TRUE(IsShowing(after));
  EXPECT_EQ(DiffersOutsideWaitMark(before, after), "") << saved.Value("shown at");
}

}  // namespace
