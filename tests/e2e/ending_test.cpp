// A new game played to the ending of part one, from a configuration file in
// which nothing is unlocked yet: with the skip key held the story runs through
// its texts and waits, the choice cards are picked (every first choice, or
// every second one: the two routes of the two-way card), and the ending returns
// to the title. The configuration file saved at the quit then holds what the
// play unlocked: the gallery flags of the pictures the story shows (the ending's
// event pictures and the places), the music-room flags of the music it plays
// (the ending's theme among them); part two's ending picture, the title's music
// and every flag no list names stay locked.
#include <gtest/gtest.h>

#include "ending_play.h"

namespace {

using namespace e2e;

CHILD_ROLE(ending) {
  const int choice = std::stoi(args.at(0));
  return Play::Get().Run([choice](Play& p) {
    if (!StartNewGame(p)) return p.Report("no story");
    p.Report("ending " + PlayToTheEnding(p, choice));
    p.Report("route " + std::to_string(Route(p)));
    if (!p.UntilScene(9, 900)) return p.Report("no title");
    p.Report("title");
  });
}

TEST(Ending, PlayingToTheEndingUnlocksItsPicturesAndMusicInTheSavedConfiguration) {
  for (int choice : {0, 1}) {
    SCOPED_TRACE("choice " + std::to_string(choice));
    DemoFolder folder;
    ASSERT_TRUE(WriteLockedConfiguration(folder.SaveDir(), -1));
    GameRun run = RunGame(folder, "ending", {std::to_string(choice)});
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.Value("ending"), "shown") << (run.lines.empty() ? "" : run.lines.back());
    EXPECT_EQ(run.Value("route"), std::to_string(choice));  // the last card's pick
    EXPECT_TRUE(run.Has("title"));
    // The ending as the player saw it: the first memory, then the last
    // picture with its line, then under "おわり" (above the message window,
    // the whole picture stands on the screen).
    const Frame memory = ReadBmp(GeneratedPicture("obj/ev_000.bmp"));
    const Frame last = ReadBmp(GeneratedPicture("obj/ev_002.bmp"));
    ASSERT_FALSE(memory.px.empty());
    ASSERT_FALSE(last.px.empty());
    for (const char* name : {"ending_memory", "ending", "ending_end"}) {
      const Frame f = ReadFrame(folder.Dir() / "frames" / (std::string(name) + ".png"));
      ASSERT_TRUE(IsShowing(f)) << name << " is black or blank";
      const bool first = std::string(name) == "ending_memory";
      EXPECT_GT(MatchShare(f, first ? memory : last, 0, 0, 0, 40, 760, 360), 0.9) << name;
      EXPECT_LT(MatchShare(f, first ? last : memory, 0, 0, 0, 40, 760, 360), 0.5) << name;
    }

    ConfigFlags saved;
    ASSERT_TRUE(ReadConfiguration(folder.SaveDir(), &saved));
    // The gallery: the ending's pictures (ev_000 and ev_001 lead into it,
    // ev_002 is its last), and the three places, which every route shows.
    for (int flag = 0; flag < int(saved.cg.size()); ++flag) {
      const bool shown = flag == kCgEvent0 || flag == kCgEvent1 || flag == kCgEnding1 || flag == kCgSky ||
                         flag == kCgRoom || flag == kCgStreet;
      ASSERT_EQ(saved.cg[size_t(flag)], shown ? 1 : 0) << "gallery flag " << flag;
    }
    // The music room: both story tunes and the ending's theme; the title's
    // music is not played by a script.
    for (int flag = 0; flag < int(saved.sound.size()); ++flag) {
      const bool heard = flag == kTrackMorning || flag == kTrackEvening || flag == kTrackEnding;
      ASSERT_EQ(saved.sound[size_t(flag)], heard ? 1 : 0) << "music flag " << flag;
    }
    // Nothing the story plays writes a replay flag.
    for (int flag = 0; flag < int(saved.replay.size()); ++flag) ASSERT_EQ(saved.replay[size_t(flag)], 0) << flag;
    EXPECT_EQ(saved.chapterOne, 1);
  }
}

}  // namespace
