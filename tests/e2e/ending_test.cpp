// A new game played to the ending of part one, from a configuration file in
// which nothing is unlocked yet: with the skip key held the story runs through
// its texts and waits, the choice cards are picked (every first choice, or
// every second one: the two routes of the two-way card), and the ending returns
// to the title. The configuration file saved at the quit then holds what the
// play unlocked: the gallery flags of the pictures the story shows (the ending's
// event pictures and the places), the music-room flags of the music it plays
// (the ending's theme among them); part two's ending picture, the title's music
// and every flag no list names stay locked. Part two, started from the
// title, ends with its own picture, ev_003, and the same theme: the places,
// its pictures and its music are unlocked, part one's are not.
//
// Started again on that file, the game system's menus show it as the player
// sees them: the gallery has the ending's thumbnail and keeps part two's
// picture behind its locked plate, the music room has a button for the
// endings' theme (which plays when clicked) and none for the title's music,
// and the replay list shows the one entry whose flag the test set (nothing the
// game does sets a replay flag).
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "ending_play.h"
#include "game_system_play.h"
#include "scenes/system/cg_view_scene.h"
#include "scenes/system/play_view_scene.h"
#include "scenes/system/sound_view_scene.h"

namespace {

using namespace e2e;

// Args: "1" or "2", the part; for part one the choice picked on every card.
CHILD_ROLE(ending) {
  const bool partTwo = args.at(0) == "2";
  const int choice = partTwo ? 0 : std::stoi(args.at(1));
  return Play::Get().Run([partTwo, choice](Play& p) {
    if (!(partTwo ? StartPartTwo(p) : StartNewGame(p))) return p.Report("no story");
    p.Report("ending " + PlayToTheEnding(p, choice, partTwo ? kPartTwoEnding : kPartOneEnding));
    p.Report("route " + std::to_string(Route(p)));
    if (!p.UntilScene(9, 900)) return p.Report("no title");
    p.Report("title");
  });
}

// The flags of the configuration file that are 1, by list: the gallery's
// and the music room's as the item and entry numbers of demo/cfg, and the
// replay flags, each "," after a number; and whether any flag holds a value
// other than 0 or 1.
std::string SetFlags(const std::vector<int32_t>& flags) {
  std::string s;
  for (size_t i = 0; i < flags.size(); ++i) {
    if (flags[i] == 1) s += std::to_string(i) + ",";
    if (flags[i] != 0 && flags[i] != 1) s += "[" + std::to_string(i) + "=" + std::to_string(flags[i]) + "],";
  }
  return s;
}
std::string Flags(std::initializer_list<int> set) {
  std::vector<int> sorted(set);
  std::sort(sorted.begin(), sorted.end());
  std::string s;
  for (int i : sorted) s += std::to_string(i) + ",";
  return s;
}

// Which of the first n slots of a page hold a thumbnail or a button: "1" or
// "0" a slot.
template <class Made>
std::string Slots(int n, Made made) {
  std::string s;
  for (int i = 0; i < n; ++i) s += made(i) ? '1' : '0';
  return s;
}

CHILD_ROLE(ending_menus) {
  return Play::Get().Run([](Play& p) {
    p.Frames(30);
    if (!EnterGameSystem(p)) return p.Report("no game system");
    if (!OpenSystemMenu(p, SystemMenu::kCgView)) return p.Report("no gallery");
    p.Frames(30);
    p.SendShot("gallery", p.Shot());
    if (auto* gallery = dynamic_cast<CCgViewScene*>(CurrentSystemScene(p)))
      p.Report("gallery " + Slots(6, [&](int i) { return gallery->GetThumbnail(i)->IsCreated(); }));
    if (!ReturnToMenu(p)) return p.Report("no way back from the gallery");

    if (!OpenSystemMenu(p, SystemMenu::kSoundView)) return p.Report("no music room");
    p.Frames(30);
    p.SendShot("music_room", p.Shot());
    auto* room = dynamic_cast<CSoundViewScene*>(CurrentSystemScene(p));
    if (!room) return p.Report("no music room scene");
    p.Report("tracks " + Slots(4, [&](int j) { return room->GetTrackButton(j)->GetButton() != nullptr; }));
    p.Click(kTrackX + kTrackWidth / 2, kTrackY + kTrackEnding * kTrackStep + kTrackHeight / 2);
    p.Frames(30);
    p.Report("playing " + std::to_string(room->GetCurrent()) + (room->IsPlaying() ? " on" : " off"));
    p.SendShot("music_playing", p.Shot());
    if (!ReturnToMenu(p)) return p.Report("no way back from the music room");

    if (!OpenSystemMenu(p, SystemMenu::kPlayView)) return p.Report("no replay list");
    p.Frames(30);
    p.SendShot("replay", p.Shot());
    if (auto* replay = dynamic_cast<CPlayViewScene*>(CurrentSystemScene(p)))
      p.Report("replay " + Slots(2, [&](int i) { return replay->GetThumbnail(i)->IsCreated(); }));
  });
}

TEST(Ending, PlayingToTheEndingUnlocksItsPicturesAndMusicInTheSavedConfiguration) {
  for (int choice : {0, 1}) {
    SCOPED_TRACE("choice " + std::to_string(choice));
    DemoFolder folder;
    ASSERT_TRUE(WriteLockedConfiguration(folder.SaveDir(), -1));
    GameRun run = RunGame(folder, "ending", {"1", std::to_string(choice)});
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.Value("ending"), "shown") << (run.lines.empty() ? "" : run.lines.back());
    EXPECT_EQ(run.Value("route"), std::to_string(choice));  // the last card's pick
    EXPECT_TRUE(run.Has("title"));
    // The ending as the player saw it: the first memory, then the last
    // picture with its line, then under "おわり" (above the message window,
    // the whole picture stands on the screen).
    const Frame memory = ReadBmp(GeneratedPicture("obj/ev_000.bmp"));
    const Frame last = ReadBmp(GeneratedPicture("obj/ev_002.bmp"));
    ASSERT_FALSE(memory.px.empty() || last.px.empty());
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
    // ev_002 is its last) and the three places, which every route shows;
    // part two's picture and every number no item names stay 0.
    EXPECT_EQ(SetFlags(saved.cg), Flags({kCgEvent0, kCgEvent1, kCgEnding1, kCgSky, kCgRoom, kCgStreet}));
    // The music room: both story tunes and the endings' theme; the title's
    // music is not played by a script.
    EXPECT_EQ(SetFlags(saved.sound), Flags({kTrackMorning, kTrackEvening, kTrackEnding}));
    // Nothing the story plays writes a replay flag.
    EXPECT_EQ(SetFlags(saved.replay), "");
    EXPECT_EQ(saved.chapters, "part one");
  }
}

TEST(Ending, PartTwoEndsWithItsOwnPictureAndUnlocksWhatItShowed) {
  DemoFolder folder;
  ASSERT_TRUE(WriteLockedConfiguration(folder.SaveDir(), -1));
  GameRun run = RunGame(folder, "ending", {"2"});
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.Value("ending"), "shown") << (run.lines.empty() ? "" : run.lines.back());
  EXPECT_TRUE(run.Has("title"));
  const Frame memory = ReadBmp(GeneratedPicture("obj/ev_000.bmp"));
  const Frame last = ReadBmp(GeneratedPicture("obj/ev_003.bmp"));
  ASSERT_FALSE(memory.px.empty() || last.px.empty());
  const Frame first = ReadFrame(folder.Dir() / "frames" / "ending2_memory.png");
  const Frame ending = ReadFrame(folder.Dir() / "frames" / "ending2.png");
  ASSERT_TRUE(IsShowing(first));
  ASSERT_TRUE(IsShowing(ending));
  EXPECT_GT(MatchShare(first, memory, 0, 0, 0, 40, 760, 360), 0.9);
  EXPECT_GT(MatchShare(ending, last, 0, 0, 0, 40, 760, 360), 0.9);
  EXPECT_LT(MatchShare(ending, memory, 0, 0, 0, 40, 760, 360), 0.5);

  ConfigFlags saved;
  ASSERT_TRUE(ReadConfiguration(folder.SaveDir(), &saved));
  // Part two's pictures and places; part one's memory of the night street and
  // its ending stay locked, and so does its morning tune.
  EXPECT_EQ(SetFlags(saved.cg), Flags({kCgEvent0, kCgEnding2, kCgSky, kCgRoom, kCgStreet}));
  EXPECT_EQ(SetFlags(saved.sound), Flags({kTrackEvening, kTrackEnding}));
  EXPECT_EQ(SetFlags(saved.replay), "");
  EXPECT_EQ(saved.chapters, "part two");
}


TEST(Ending, TheGalleryMusicRoomAndReplayListShowWhatTheEndingUnlocked) {
  DemoFolder folder;
  ASSERT_TRUE(WriteLockedConfiguration(folder.SaveDir(), kReplayEnding1));
  GameRun played = RunGame(folder, "ending", {"1", "0"});
  ASSERT_EQ(played.Value("ending"), "shown") << (played.lines.empty() ? "" : played.lines.back());
  ConfigFlags saved;
  ASSERT_TRUE(ReadConfiguration(folder.SaveDir(), &saved));
  EXPECT_EQ(saved.replay[kReplayEnding1], 1);  // kept through the play and the quit
  EXPECT_EQ(saved.replay[kReplayEnding2], 0);

  GameRun run = RunGame(folder, "ending_menus");
  EXPECT_EQ(run.status, 0);
  SCOPED_TRACE("last line: " + (run.lines.empty() ? std::string() : run.lines.back()));
  const fs::path frames = folder.Dir() / "frames";
  // The gallery's first page: ev_000, ev_001, ev_002 (the ending), ev_003
  // (part two, locked), the sky and the room.
  EXPECT_EQ(run.Value("gallery"), "111011");
  const Frame gallery = ReadFrame(frames / "gallery.png");
  ASSERT_TRUE(IsShowing(gallery));
  const Frame ending = ReadBmp(GeneratedPicture("sys/cg_002.bmp"));
  const Frame partTwo = ReadBmp(GeneratedPicture("sys/cg_003.bmp"));
  const Frame locked = ReadBmp(GeneratedPicture("sys/cg_locked.bmp"));
  ASSERT_FALSE(ending.px.empty() || partTwo.px.empty() || locked.px.empty());
  // Frame 2 shows the ending's thumbnail; frame 3 the locked plate in place
  // of part two's.
  EXPECT_GT(MatchShare(gallery, ending, kGalleryX + 2 * kGalleryStepX, kGalleryY, 12, 12, 136, 96), 0.95);
  EXPECT_GT(MatchShare(gallery, locked, kGalleryX, kGalleryY + kGalleryStepY, 12, 12, 136, 96), 0.95);
  EXPECT_LT(MatchShare(gallery, partTwo, kGalleryX, kGalleryY + kGalleryStepY, 12, 12, 136, 96), 0.5);

  // The music room: buttons for the story's tunes and the endings' theme,
  // none for the title's music; a click plays the theme and shows its title.
  EXPECT_EQ(run.Value("tracks"), "1110");
  EXPECT_EQ(run.Value("playing"), std::to_string(kTrackEnding) + " on");
  const Frame room = ReadFrame(frames / "music_room.png");
  ASSERT_TRUE(IsShowing(room));
  const Frame buttons = ReadBmp(GeneratedPicture("sys/track_btn_b.bmp"));
  ASSERT_FALSE(buttons.px.empty());
  // The theme's cell is column 0 of the sheet, the title's music column 1.
  const int themeY = kTrackY + kTrackEnding * kTrackStep, titleY = kTrackY + kTrackTitle * kTrackStep;
  EXPECT_GT(MatchShare(room, buttons, kTrackX, themeY, 16, 8, kTrackWidth - 32, kTrackHeight - 16), 0.9);
  EXPECT_LT(MatchShare(room, buttons, kTrackX - kTrackWidth, titleY, kTrackWidth + 16, 8, kTrackWidth - 32,
                       kTrackHeight - 16),
            0.5);
  const Frame playing = ReadFrame(frames / "music_playing.png");
  const Frame title = ReadBmp(GeneratedPicture("sys/track_title2.bmp"));
  ASSERT_FALSE(title.px.empty());
  EXPECT_GT(MatchShare(playing, title, kTrackTitleX, kTrackTitleY, 16, 8, title.w - 32, title.h - 16), 0.9);

  // The replay list: the entry whose flag was set shows its thumbnail, the
  // other its empty frame.
  EXPECT_EQ(run.Value("replay"), "10");
  const Frame replay = ReadFrame(frames / "replay.png");
  ASSERT_TRUE(IsShowing(replay));
  const Frame thumb1 = ReadBmp(GeneratedPicture("sys/replay_end1.bmp"));
  const Frame thumb2 = ReadBmp(GeneratedPicture("sys/replay_end2.bmp"));
  ASSERT_FALSE(thumb1.px.empty() || thumb2.px.empty());
  EXPECT_GT(MatchShare(replay, thumb1, kReplayX, kReplayY, 4, 4, 92, 67), 0.95);
  EXPECT_LT(MatchShare(replay, thumb2, kReplayX + kReplayStepX, kReplayY, 4, 4, 92, 67), 0.5);
}

}  // namespace
