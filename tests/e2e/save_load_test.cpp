// Configuration, save, quit, start again, load: the right-click setting
// chosen on the configuration screen is kept after a restart; a save into
// the first slot from the middle of the story writes its files, and the
// game started again loads that slot back to the frame the player saw
// before saving, pixel for pixel (the blinking wait mark aside). A game
// killed (SIGKILL) in the middle of saving over that slot leaves the previous
// save loadable.
#include <gtest/gtest.h>

#include "files/save_file.h"
#include "story_play.h"

namespace {

using namespace e2e;

// The title's "load" and "configuration" items; on the configuration screen
// the right-click choice that opens the save screen (value 3) and "back";
// the first slot of the save and load screens.
constexpr int kLoadX = 220, kLoadY = 454, kConfigX = 300, kConfigY = 521;
constexpr int kRightClickSaveX = 414, kRightClickSaveY = 165, kBackX = 700, kBackY = 546;
constexpr int kSlotX = 145, kSlotY = 150;
// The overwrite question's "yes" (its button at (266, 270), 268 x 50).
constexpr int kYesX = 400, kYesY = 295;
constexpr int kConfigRightClick = 11;

std::string Config(Play& p) { return std::to_string(p.Game()->m_SystemData.ConfigData[kConfigRightClick]); }

CHILD_ROLE(save_run) {
  return Play::Get().Run([](Play& p) {
    if (!ToTitleMenu(p)) return p.Report("no title");
    p.Click(kConfigX, kConfigY);
    if (!p.UntilScene(15, 200)) return p.Report("no configuration");
    p.Frames(30);
    p.Click(kRightClickSaveX, kRightClickSaveY);
    p.Report("config " + Config(p));
    p.Frames(30);
    p.MoveTo(kBackX, kBackY);
    p.Frames(10);
    p.Click(kBackX, kBackY);
    if (!p.UntilScene(9, 300)) return p.Report("no way back");
    p.Frames(30);
    p.Click(kStartX, kStartY);
    p.Frames(10);
    p.Click(kFromTheBeginningX, kFromTheBeginningY);
    if (!p.UntilScene(16, 400)) return p.Report("no story");
    if (!ReadUntil(p, [&] { return Step(p) == 3; })) return p.Report("not at step 3");
    // The new script's first line, typed out by itself: a click here would
    // finish it or read on, depending on how far the game's time has run.
    if (!p.Until([&] { return TextShown(p); }, 600)) return p.Report("no text at step 3");
    p.Frames(50);
    p.Report("saved at " + Position(p));
    p.SendShot("before_save", p.Shot());
    p.RightClick(400, 300);
    if (!p.UntilScene(11, 200)) return p.Report("no save screen");
    p.Frames(30);
    p.Click(kSlotX, kSlotY);
    p.Frames(60);
    p.SendShot("save_screen", p.Shot());
  });
}

CHILD_ROLE(load_run) {
  return Play::Get().Run([](Play& p) {
    if (!ToTitleMenu(p)) return p.Report("no title");
    p.Report("config " + Config(p));
    p.Click(kLoadX, kLoadY);
    if (!p.UntilScene(10, 200)) return p.Report("no load screen");
    p.Frames(30);
    p.SendShot("load_screen", p.Shot());
    p.Click(kSlotX, kSlotY);
    if (!p.UntilScene(18, 600)) return p.Report("no story");
    p.Frames(50);
    p.Report("loaded at " + Position(p));
    p.SendShot("after_load", p.Shot());
  });
}

// Stops the save of the first slot's record once its new contents are
// written beside it, before they replace it, and waits there to be killed.
bool StopInTheSave(const std::string& tmp) {
  if (tmp.find("save001.sav") == std::string::npos) return true;
  child_process::WriteToParent("in save");
  for (;;) pause();
}

CHILD_ROLE(kill_run) {
  SetDefaultSaveBeforeReplaceHook(&StopInTheSave);
  return Play::Get().Run([](Play& p) {
    if (!ToTitleMenu(p)) return p.Report("no title");
    p.Click(kStartX, kStartY);
    p.Frames(10);
    p.Click(kFromTheBeginningX, kFromTheBeginningY);
    if (!p.UntilScene(16, 400)) return p.Report("no story");
    if (!ReadUntil(p, [&] { return Step(p) == 5; })) return p.Report("not at step 5");
    p.RightClick(400, 300);
    if (!p.UntilScene(11, 200)) return p.Report("no save screen");
    p.Frames(30);
    p.Click(kSlotX, kSlotY);
    p.Frames(20);  // the overwrite question zooms in
    p.Click(kYesX, kYesY);
    p.Frames(100);
    p.Report("not killed");
  });
}

TEST(SaveLoad, TheSettingIsKeptAndTheLoadedSlotShowsTheFrameOfTheSave) {
  DemoFolder folder;
  GameRun saved = RunGame(folder, "save_run");
  EXPECT_EQ(saved.status, 0);
  EXPECT_EQ(saved.Value("config"), "3");
  ASSERT_EQ(saved.Value("saved at"), "step 3 kind 1");
  for (const char* file : {"save001.sav", "save001s.sav", "save001.bmp", "cfg.sav"})
    EXPECT_TRUE(fs::exists(folder.SaveDir() / file)) << file;
  Frame screen = ReadFrame(folder.Dir() / "frames" / "save_screen.png");
  EXPECT_TRUE(IsShowing(screen));

  GameRun loaded = RunGame(folder, "load_run");
  EXPECT_EQ(loaded.status, 0);
  EXPECT_EQ(loaded.Value("config"), "3");  // kept after the restart
  ASSERT_EQ(loaded.Value("loaded at"), "step 3 kind 1");
  Frame before = ReadFrame(folder.Dir() / "frames" / "before_save.png");
  Frame after = ReadFrame(folder.Dir() / "frames" / "after_load.png");
  ASSERT_TRUE(IsShowing(before));
  ASSERT_TRUE(IsShowing(after));
  EXPECT_EQ(DiffersOutsideWaitMark(before, after), "");
  EXPECT_EQ(CompareGolden("before_save", before), "");
}

TEST(SaveLoad, AGameKilledWhileSavingOverASlotLeavesThePreviousSaveLoadable) {
  DemoFolder folder;
  GameRun saved = RunGame(folder, "save_run");
  ASSERT_EQ(saved.Value("saved at"), "step 3 kind 1");
  pid_t pid = -1;
  bool killed = false;
  GameRun interrupted = RunGame(folder, "kill_run", {}, [&](const std::string& line) {
    if (line.rfind("pid ", 0) == 0) pid = std::stoi(line.substr(4));
    if (line == "in save" && pid > 0) killed = kill(pid, SIGKILL) == 0;
  });
  ASSERT_TRUE(killed) << (interrupted.lines.empty() ? "" : interrupted.lines.back());
  EXPECT_EQ(interrupted.status, -1);  // did not exit by itself
  EXPECT_TRUE(fs::exists(folder.SaveDir() / "save001.sav.tmp"));  // the new contents, never in place

  GameRun loaded = RunGame(folder, "load_run");
  EXPECT_EQ(loaded.status, 0);
  EXPECT_EQ(loaded.Value("loaded at"), "step 3 kind 1");  // the previous save
  Frame after = ReadFrame(folder.Dir() / "frames" / "after_load.png");
  EXPECT_TRUE(IsShowing(after));
  EXPECT_EQ(CompareGolden("before_save", after), "");
  // The start cleared what the killed save left.
  EXPECT_FALSE(fs::exists(folder.SaveDir() / "save001.sav.tmp"));
}

}  // namespace
