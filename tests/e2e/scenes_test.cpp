// The story's places as its text names them: part one read by clicks down the
// routes that pass the library, the errands by day, the puddles, the sunset,
// the night letter and the farewell at the station; each scene, once its line is typed out, shows the
// background its text speaks of (compared with the generated picture above
// the message window, where the characters leave it visible).
#include <gtest/gtest.h>

#include <map>

#include "adv/message_text.h"
#include "ending_play.h"
#include "story_play.h"

namespace {

using namespace e2e;

struct Scene {
  const char* shot;
  const char* script;   // the scenario script's name ends so
  const char* line;     // and its message line starts so
  const char* picture;  // the generated background it shows
  double share;         // at least this share of the picture's points above the window
};

// In the order the routes below meet them. The shares leave room for the
// characters standing in front (about a third of the picture with two).
const Scene kScenes[] = {
    {"scene_morning_street", "sc1_000_001.txt", "「おはよう", "obj/bg_street_day.bmp", 0.5},
    {"scene_library", "sc1_000_001b.txt", "静かな図書館", "obj/bg_library.bmp", 0.9},
    {"scene_sweet_shop", "sc1_000_003c.txt", "「ラムネ", "obj/bg_street_day.bmp", 0.9},
    {"scene_puddles", "sc1_000_006b.txt", "「水たまり", "obj/bg_street_rain.bmp", 0.9},
    {"scene_sunset", "sc1_000_007.txt", "日がかたむき", "obj/bg_street_dusk.bmp", 0.6},
    {"scene_letter", "sc1_000_010b.txt", "その夜", "obj/bg_room_night.bmp", 0.9},
    {"scene_station", "sc1_000_014.txt", "「じゃあね", "obj/bg_station.bmp", 0.6},
};

// The choice each card takes, by the record's step while it is open: the
// library, the sweet shop, the puddles, the second way of the two-way card
// (on to another card), the letter.
const std::map<int, int> kChoices = {{4, 1}, {8, 2}, {13, 1}, {17, 1}, {19, 1}};

// The part of the picture above the message window (the panel tab at the
// right edge left out).
constexpr int kAreaW = 760, kAreaH = 390;


CHILD_ROLE(scenes) {
  return Play::Get().Run([](Play& p) {
    if (!StartNewGame(p)) return p.Report("no story");
    for (const Scene& s : kScenes) {
      bool found = false;
      // Each place comes within ten clicks of the one before: a route gone
      // astray ends the search early and reports where it went.
      for (int i = 0; i < 40 && !p.Ended(); ++i) {
        found = AtLine(p, s.script, s.line);
        if (found) break;
        const auto choice = kChoices.find(Step(p));
        if (Kind(p) == kChoiceKind && choice != kChoices.end()) {
          PickChoice(p, choice->second);
        } else {
          p.Click(kReadX, kReadY);
        }
        p.Frames(50);
      }
      p.Report(std::string(s.shot) + (found ? " found" : " missing: " + ScriptName(p) + " " + Position(p)));
      if (!found) return;
      p.Frames(20);
      p.SendShot(s.shot, p.Shot());
    }
  });
}

TEST(Scenes, EachPlaceShowsThePictureItsTextNames) {
  DemoFolder folder;
  GameRun run = RunGame(folder, "scenes");
  SCOPED_TRACE(run.Journal());
  EXPECT_EQ(run.status, 0);
  for (const Scene& s : kScenes) {
    SCOPED_TRACE(s.shot);
    ASSERT_TRUE(run.Has(std::string(s.shot) + " found"));
    const Frame f = ReadFrame(folder.Dir() / "frames" / (std::string(s.shot) + ".png"));
    const Frame picture = ReadBmp(GeneratedPicture(s.picture));
    ASSERT_FALSE(picture.px.empty()) << s.picture;
    EXPECT_GE(MatchShare(f, picture, 0, 0, 0, 0, kAreaW, kAreaH), s.share) << s.picture;
  }
}

}  // namespace
