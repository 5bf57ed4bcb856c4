// The device lost in the middle of the logo's scene transition into the
// title: while lost nothing is drawn; once it may be reset the game resets it,
// restores its scenes, and the title comes up as it does without the loss.
#include <gtest/gtest.h>

#include "play_fixture.h"

namespace {

using namespace e2e;

CHILD_ROLE(device_loss) {
  return Play::Get().Run([](Play& p) {
    p.Frames(200);
    p.Press(kReturn);
    if (!p.Until([&] { return p.InTransition(); }, 1500)) return p.Report("no transition");
    p.Frames(5);  // into the transition
    IDirect3DDevice8* device = p.Game()->m_Renderer.GetDevice()->GetD3DDevice8();
    d3d8::ProvokeDeviceLoss(device);
    p.Frames(10);
    p.Report(std::string("lost ") + (p.Game()->m_Renderer.IsDeviceLost() ? "yes" : "no"));
    d3d8::RegainDeviceFocus(device);
    p.Frames(3);
    p.Report(std::string("reset ") + (p.Game()->m_Renderer.IsDeviceLost() ? "no" : "yes"));
    if (!p.UntilScene(9, 600)) return p.Report("no title");
    p.Frames(120);
    p.SendShot("title_after_loss", p.Shot());
  });
}

TEST(DeviceLoss, ALossDuringATransitionIsResetAndTheTitleFollows) {
  DemoFolder folder;
  GameRun run = RunGame(folder, "device_loss");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.Has("lost yes"));
  EXPECT_TRUE(run.Has("reset yes"));
  ASSERT_TRUE(run.Has("frame title_after_loss"));
  Frame f = ReadFrame(folder.Dir() / "frames" / "title_after_loss.png");
  EXPECT_TRUE(IsShowing(f));
  // The same title as the boot's (its sparkles aside).
  EXPECT_EQ(CompareGolden("title_prompt", f, 0.15), "");
}

}  // namespace
