// A new game read from the title to the two-way choice and down both of its
// routes: the first narration, a voiced line of the first character, the
// gauge panel slid in from its tab and the first choice card against their
// stored frames; the route picked at the
// two-way card decides the next step (route 0 leaves the card for script 009
// and goes on at step 21, route 1 plays 010 and comes to another card).
#include <gtest/gtest.h>

#include "scenes/game/flow_menu_layer.h"
#include "scenes/game/story_flow_scene.h"
#include "story_play.h"

namespace {

using namespace e2e;

// The two-way card's buttons (272, 262) and (272, 324), 50 high.
constexpr int kTwoWayY[2] = {287, 349};
// The gauge panel's tab, the strip of it left on screen while it is hidden.
constexpr int kPanelTabX = 786, kPanelTabY = 56;

CHILD_ROLE(story) {
  const int route = std::stoi(args.at(0));
  return Play::Get().Run([route](Play& p) {
    if (!StartNewGame(p)) return p.Report("no story");
    p.Frames(50);
    p.Report("first " + Position(p));
    if (route == 0) p.SendShot("story_narration", p.Shot());
    p.Click(kReadX, kReadY);
    p.Frames(50);
    if (route == 0) {
      p.SendShot("story_voice", p.Shot());
      // The gauge panel's tab at the right edge slides the panel in.
      p.MoveTo(kPanelTabX, kPanelTabY);
      p.Frames(40);
      auto* flow = static_cast<CStoryFlowScene*>(p.Game()->GetActiveFlowScene());
      p.Report("panel " + std::to_string(flow->GetMenuLayer()->GetHoverState()));
      p.SendShot("gauge_panel", p.Shot());
      p.MoveTo(kReadX, kReadY);
      p.Frames(30);
    }
    if (!ReadUntil(p, [&] { return Kind(p) == kChoiceKind; })) return p.Report("no card " + Position(p));
    p.Frames(30);  // zoomed in
    p.Report("card " + Position(p));
    if (route == 0) p.SendShot("choice_card", p.Shot());
    // On to the two-way card (step 17 runs it: the record shows 17 while it
    // is open).
    if (!ReadUntil(p, [&] { return Step(p) == 17 && Kind(p) == kChoiceKind; }, 200))
      return p.Report("no two-way card " + Position(p));
    p.Frames(30);
    p.Click(kReadX, kTwoWayY[route]);
    p.Report("route " + std::to_string(Route(p)));
    p.Until([&] { return Step(p) != 17; }, 300);
    p.Frames(60);
    p.Report("after " + Position(p));
    p.SendShot("after_route_" + std::to_string(route), p.Shot());
  });
}

TEST(Story, ANewGameReadsToTheChoiceAndEachRouteOfTheTwoWayCardGoesItsOwnWay) {
  for (int route : {0, 1}) {
    SCOPED_TRACE("route " + std::to_string(route));
    DemoFolder folder;
    GameRun run = RunGame(folder, "story", {std::to_string(route)});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.Value("first"), "step 1 kind 1");  // the first script runs
    EXPECT_EQ(run.Value("card"), "step 4 kind 7");
    ASSERT_EQ(run.Value("route"), std::to_string(route));
    // Route 0: script 009 runs, the story goes on at 21. Route 1: script 010,
    // then the card of step 18.
    EXPECT_EQ(run.Value("after"), route == 0 ? "step 21 kind 1" : "step 18 kind 1");
    Frame after = ReadFrame(folder.Dir() / "frames" / ("after_route_" + std::to_string(route) + ".png"));
    EXPECT_TRUE(IsShowing(after)) << "black or blank after the route";
    if (route != 0) continue;
    EXPECT_TRUE(run.Has("panel 2"));  // shown
    for (const char* name : {"story_narration", "story_voice", "gauge_panel", "choice_card"}) {
      Frame f = ReadFrame(folder.Dir() / "frames" / (std::string(name) + ".png"));
      EXPECT_TRUE(IsShowing(f)) << name << " is black or blank";
      EXPECT_EQ(CompareGolden(name, f), "") << name;
    }
  }
}

}  // namespace
