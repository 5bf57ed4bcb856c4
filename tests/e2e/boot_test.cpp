// The game from its start: the logo's black wait and first logo, the title's
// prompt and menu, each frame against its stored reference; quitting saves
// the system data; the demo's data is whole (the replay player reads a button
// layout of its own), so log.txt holds nothing but its session header.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "adv/message_window.h"
#include "adv/script_player.h"
#include "play_fixture.h"

namespace {

using namespace e2e;

CHILD_ROLE(boot) {
  return Play::Get().Run([](Play& p) {
    p.Frames(5);
    Frame start = p.Shot();
    p.Report(std::string("black start ") + (LitShare(start) == 0.0 ? "yes" : "no"));
    p.Frames(280);  // the black wait (180), the first logo's fade in (40), held
    p.Report("scene " + std::to_string(p.Scene()));
    p.SendShot("logo", p.Shot());
    p.Press(kReturn);  // ends the hold; the fades still run
    if (!p.UntilScene(9, 1200)) {
      p.Report("no title");
      return;
    }
    p.Frames(120);  // zoom, the fade in, the prompt pulsing
    p.SendShot("title_prompt", p.Shot());
    p.Press(kReturn);
    p.Frames(40);  // the menu flies in
    p.SendShot("title_menu", p.Shot());
    // The replay player's own button layout: no save, a configuration button.
    CMessageWindow* replay = p.Game()->m_pScriptPlayer[1]->GetMessageWindow();
    p.Report("replay buttons save " + std::to_string(replay->GetRoleButton(kMessageButtonSave)) + " config " +
             std::to_string(replay->GetRoleButton(kMessageButtonConfig)));
  });
}

TEST(Boot, TheLogoThenTheTitleShowAsStoredAndQuittingSavesTheSystemData) {
  DemoFolder folder;
  GameRun run = RunGame(folder, "boot");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.Has("exit 0"));
  EXPECT_TRUE(run.Has("black start yes"));
  EXPECT_TRUE(run.Has("scene 8"));
  EXPECT_TRUE(run.Has("replay buttons save -1 config 3"));
  for (const char* name : {"logo", "title_prompt", "title_menu"}) {
    ASSERT_TRUE(run.Has(std::string("frame ") + name)) << name;
    Frame f = ReadFrame(folder.Dir() / "frames" / (std::string(name) + ".png"));
    EXPECT_TRUE(IsShowing(f)) << name << " is black or blank";
    // The title's sparkles are random (their generator is not the clock's):
    // up to 15% of its pixels may differ; a wrong or empty screen differs in
    // far more.
    const bool title = std::string(name) != "logo";
    EXPECT_EQ(CompareGolden(name, f, title ? 0.15 : 0.005), "") << name;
  }
  EXPECT_TRUE(fs::exists(folder.SaveDir() / "cfg.sav"));
  std::ifstream log(folder.SaveDir().parent_path() / "log.txt");
  ASSERT_TRUE(log.good());
  std::string failures;
  for (std::string line; std::getline(log, line);)
    if (!line.empty() && line.rfind("###", 0) != 0) failures += line + "\n";
  EXPECT_EQ(failures, "");
}

}  // namespace
