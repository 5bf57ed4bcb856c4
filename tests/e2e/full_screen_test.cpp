// The configuration opened from the story switches to full screen, back to a
// window and to full screen again while the story runs; after each switch the
// mouse still works the configuration's buttons and the frame is the whole
// picture; back in the story a click reads on.
#include <gtest/gtest.h>

#include "adv/message_text.h"
#include "story_play.h"

namespace {

using namespace e2e;

constexpr int kConfigScene = 15, kStoryScene = 16, kConfigDepth = 0;
// The message window's "設定" button; the configuration's "ウィンドウ", "全画面"
// and "戻る".
constexpr int kConfigButtonX = 632, kConfigButtonY = 574;
constexpr int kWindowX = 213, kFullScreenX = 291, kModeY = 113, kBackX = 700, kBackY = 546;

// The buttons under the message window show when the mouse comes near them.
void OpenConfiguration(Play& p) {
  p.MoveTo(kReadX, kReadY);
  p.Frames(10);
  p.MoveTo(kConfigButtonX, kConfigButtonY);
  p.Frames(40);
  p.Click(kConfigButtonX, kConfigButtonY);
}

int Depth(Play& p) { return p.Game()->m_SystemData.ConfigData[kConfigDepth]; }

CHILD_ROLE(full_screen) {
  return Play::Get().Run([](Play& p) {
    if (!StartNewGame(p)) return p.Report("no story");
    p.Frames(50);
    p.Click(kReadX, kReadY);
    p.Frames(50);
    OpenConfiguration(p);
    if (!p.UntilScene(kConfigScene, 300)) return p.Report("no configuration " + std::to_string(p.Scene()));
    p.Frames(20);
    const struct {
      const char* name;
      int x;
    } steps[] = {{"full", kFullScreenX}, {"window", kWindowX}, {"full again", kFullScreenX}};
    for (const auto& s : steps) {
      p.Click(s.x, kModeY);
      p.Until([&] { return !p.Game()->m_Renderer.IsDeviceLost(); }, 200);
      p.Frames(30);
      const Frame f = p.Shot();
      p.Report(std::string(s.name) + " " + std::to_string(Depth(p)) + " " + std::to_string(f.w) + "x" +
               std::to_string(f.h) + " " + (IsShowing(f) ? "shown" : "blank"));
    }
    // Back to the story by the mouse, where a click reads on.
    p.Click(kBackX, kBackY);
    p.Report("back " + std::to_string(p.UntilScene(kStoryScene, 300)));
    p.Frames(30);
    const std::string before = ShownText(p);
    ReadUntil(p, [&] { return ShownText(p) != before && TextShown(p); }, 3);
    p.Report(std::string("read on ") + (ShownText(p) != before ? "yes" : "no"));
    p.SendShot("full_screen_story", p.Shot());
  });
}

TEST(FullScreen, SwitchingDuringPlayKeepsTheMouseOnTheButtonsAndTheWholePicture) {
  DemoFolder folder;
  GameRun run = RunGame(folder, "full_screen");
  SCOPED_TRACE(run.Journal());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.Has("full 32 800x600 shown"));
  EXPECT_TRUE(run.Has("window 0 800x600 shown"));
  EXPECT_TRUE(run.Has("full again 32 800x600 shown"));
  EXPECT_TRUE(run.Has("back 1"));
  EXPECT_TRUE(run.Has("read on yes"));
  Frame f = ReadFrame(folder.Dir() / "frames" / "full_screen_story.png");
  EXPECT_TRUE(IsShowing(f));
}

}  // namespace
