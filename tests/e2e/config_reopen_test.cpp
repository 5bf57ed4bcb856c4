// The message window's one-shot buttons take click after click: "設定" opens
// the configuration from the story again after each return (by its "戻る"
// button or a right click), and the story reads on after each; "ログ" pages
// the backlog back a step at every click. The configuration's first opening,
// a side menu hint showing, against its stored frame.
#include <gtest/gtest.h>

#include <cstdio>

#include "adv/message_text.h"
#include "story_play.h"

namespace {

using namespace e2e;

constexpr int kConfigScene = 15, kStoryScene = 16;
// The message window's "設定" button and the configuration's "戻る".
constexpr int kConfigButtonX = 632, kConfigButtonY = 574, kLogButtonX = 558;
constexpr int kBackX = 700, kBackY = 546, kQuitHintX = 700, kQuitHintY = 246;

// The buttons under the message window show when the mouse comes near them.
void ClickUnderButton(Play& p, int x) {
  p.MoveTo(kReadX, kReadY);
  p.Frames(10);
  p.MoveTo(x, kConfigButtonY);
  p.Frames(40);
  p.Click(x, kConfigButtonY);
}

CHILD_ROLE(config_reopen) {
  return Play::Get().Run([](Play& p) {
    if (!StartNewGame(p)) return p.Report("no story");
    p.Frames(50);
    p.Click(kReadX, kReadY);
    p.Frames(50);
    const struct {
      const char* name;
      bool rightClick;
    } rounds[] = {{"first", false}, {"second", true}, {"third", false}};
    for (const auto& r : rounds) {
      ClickUnderButton(p, kConfigButtonX);
      if (!p.UntilScene(kConfigScene, 300)) return p.Report(std::string(r.name) + " not opened");
      p.Frames(40);
      if (&r == &rounds[0]) {
        // With the hint of the side menu's "終了" showing.
        p.MoveTo(kQuitHintX, kQuitHintY);
        p.Frames(30);
        p.SendShot("story_config", p.Shot());
      }
      if (r.rightClick) {
        p.RightClick(kReadX, kReadY);
      } else {
        p.Click(kBackX, kBackY);
      }
      if (!p.UntilScene(kStoryScene, 300)) return p.Report(std::string(r.name) + " not back");
      p.Frames(40);
      const std::string before = ShownText(p);
      ReadUntil(p, [&] { return ShownText(p) != before && TextShown(p); }, 3);
      p.Report(std::string(r.name) + (ShownText(p) != before ? " read on" : " stuck"));
    }
    CMessageWindow* w = p.Game()->m_pScriptPlayer[0]->GetMessageWindow();
    std::string log = "log";
    for (int i = 0; i < 3; ++i) {
      p.MoveTo(kLogButtonX, kConfigButtonY);
      p.Frames(20);
      p.Click(kLogButtonX, kConfigButtonY);
      p.Frames(20);
      log += " " + std::to_string(w->IsLogOpen() ? w->GetLogIndex() : -1);
    }
    p.Report(log);
  });
}

TEST(ConfigReopen, TheMessageWindowsOneShotButtonsTakeEveryClick) {
  DemoFolder folder;
  GameRun run = RunGame(folder, "config_reopen");
  SCOPED_TRACE(run.Journal());
  EXPECT_EQ(run.status, 0);
  for (const char* line : {"first read on", "second read on", "third read on"}) EXPECT_TRUE(run.Has(line)) << line;
  // Three clicks, three entries further back (the newest entry is shown first).
  const std::string log = run.Value("log");
  int a = -1, b = -1, c = -1;
  ASSERT_EQ(std::sscanf(log.c_str(), "%d %d %d", &a, &b, &c), 3) << log;
  EXPECT_GE(a, 0);
  EXPECT_NE(a, b) << log;
  EXPECT_NE(b, c) << log;
  // The configuration as the story opens it: the sliders' step arrows and the
  // side menu's hint under the menu.
  Frame f = ReadFrame(folder.Dir() / "frames" / "story_config.png");
  EXPECT_TRUE(IsShowing(f));
  EXPECT_EQ(CompareGolden("story_config", f), "");
}

}  // namespace
