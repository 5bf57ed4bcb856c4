// The story's weather and light effects as the scripts ask for them: the sea
// scene's parts, the shower's rain (falling over the whole scene), the sparkles after the rain (a slow
// stream across the sky), the aura of the promise (flames and a pulsing
// outline) and the festival's fireworks (bursts from one point in the sky),
// each taken once its line is typed out.
#include <gtest/gtest.h>

#include <cstdlib>

#include "adv/message_text.h"
#include "ending_play.h"
#include "story_play.h"

namespace {

using namespace e2e;

// The first button of a two-way card (272, 262), 50 high.
constexpr int kTwoWayFirstY = 287;

struct Scene {
  const char* shot;
  const char* script;  // the scenario script's name ends so
  const char* line;    // and its message line starts so
};


// Pixels above the message window that changed clearly over ten frames: the
// effect's own motion (the scenes' pictures stand still while a line is
// shown). A frame-exact stored picture would not do: where each particle is
// depends on how many frames the reading took.
int MovingPixels(const Frame& a, const Frame& b) {
  if (a.w != b.w || a.h != b.h) return -1;
  int moving = 0;
  for (int y = 0; y < 400 && y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      const uint32_t p = a.At(x, y), q = b.At(x, y);
      int d = 0;
      for (int shift : {0, 8, 16}) d += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
      moving += d > 60;
    }
  return moving;
}

CHILD_ROLE(effects) {
  return Play::Get().Run([](Play& p) {
    const Scene scenes[] = {
        {"effect_sea", "sc1_000_001a.txt", "「海なんて"},
        {"effect_rain", "sc1_000_004.txt", "急に空が"},
        {"effect_sparkles", "sc1_000_006.txt", "雨がやむと"},
        {"effect_aura", "sc1_000_009.txt", "「忘れないよ"},
        {"effect_fireworks", "sc1_000_012.txt", "「花火"},
    };
    if (!StartNewGame(p)) return p.Report("no story");
    for (const Scene& s : scenes) {
      // Reading on by clicks; the two-way card of step 17 takes its first
      // button (the route to the festival).
      bool found = false;
      for (int i = 0; i < 400 && !found && !p.Ended(); ++i) {
        found = AtLine(p, s.script, s.line);
        if (found) break;
        if (Step(p) == 17 && Kind(p) == kChoiceKind) {
          p.Frames(30);
          p.Click(kReadX, kTwoWayFirstY);
        } else {
          p.Click(kReadX, kReadY);
        }
        p.Frames(50);
      }
      p.Report(std::string(s.shot) + (found ? " found" : " missing: " + ScriptName(p)));
      if (!found) return;
      p.Frames(20);
      const Frame a = p.Shot();
      p.SendShot(s.shot, a);
      p.Frames(10);
      const Frame b = p.Shot();
      p.SendShot(std::string(s.shot) + "_10", b);
      p.Report(std::string(s.shot) + " moving " + std::to_string(MovingPixels(a, b)));
      p.Frames(10);
      p.SendShot(std::string(s.shot) + "_20", p.Shot());
    }
  });
}

TEST(Effects, TheStorysEffectsShowAsTheirScenesAsk) {
  DemoFolder folder;
  GameRun run = RunGame(folder, "effects");
  SCOPED_TRACE(run.Journal());
  EXPECT_EQ(run.status, 0);
  // The sea's parts, the rain, the sparkles and the fireworks move over a
  // good part of the picture; the aura's flames and outline flicker beside
  // the character.
  for (const char* name : {"effect_sea", "effect_rain", "effect_sparkles", "effect_aura", "effect_fireworks"}) {
    EXPECT_TRUE(run.Has(std::string(name) + " found")) << name;
    Frame f = ReadFrame(folder.Dir() / "frames" / (std::string(name) + ".png"));
    EXPECT_TRUE(IsShowing(f)) << name;
  }
  const struct {
    const char* name;
    int moving;
  } motions[] = {{"effect_sea", 1000},
                 {"effect_rain", 1000},
                 {"effect_sparkles", 3000},
                 {"effect_aura", 100},
                 {"effect_fireworks", 3000}};
  for (const auto& m : motions) {
    const std::string moving = run.Value(std::string(m.name) + " moving");
    EXPECT_GT(moving.empty() ? -1 : std::stoi(moving), m.moving) << m.name;
  }
  // The sea scene shows the sea picture above the message window, with its
  // parts drifting over a few percent of it: parts enlarged into blurred
  // blobs cover half of it, a field too sparse to see none. Where the parts
  // are differs from run to run on a loaded machine, their generator seeded
  // from the clock as the scene builds them, and in one frame they may cover
  // under 1 %: the frame is measured, not stored, and the parts' share is
  // taken over three frames ten apart (the points the sea shows in all three).
  const Frame sea = ReadFrame(folder.Dir() / "frames" / "effect_sea.png");
  const Frame sea10 = ReadFrame(folder.Dir() / "frames" / "effect_sea_10.png");
  const Frame sea20 = ReadFrame(folder.Dir() / "frames" / "effect_sea_20.png");
  const Frame seaPicture = ReadBmp(GeneratedPicture("obj/bg_sea.bmp"));
  ASSERT_FALSE(seaPicture.px.empty());
  ASSERT_FALSE(sea10.px.empty() || sea20.px.empty()) << "the sea's later frames";
  EXPECT_GT(MatchShare(sea, seaPicture, 0, 0, 0, 0, 760, 390), 0.85) << "the sea is hidden";
  const double seaShown = MatchShare({&sea, &sea10, &sea20}, seaPicture, 0, 0, 0, 0, 760, 390);
  EXPECT_LT(seaShown, 0.99) << "no parts over the sea";
}

}  // namespace
