// The steps of the play-throughs to the ending: the configuration file written
// before the first run (nothing unlocked, or one replay flag set) and read back
// after the quit, and the play from a new game to the return to the title with
// the skip key held.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "files/archive.h"
#include "files/system_data.h"
#include "platform/win32/host_path.h"
#include "story_play.h"

namespace e2e {

// The gallery's flags (demo/cfg/cg_view.ini): the event pictures, ev_002 the
// last of part one's ending and ev_003 of part two's, and the three places.
constexpr int kCgEvent0 = 0, kCgEvent1 = 1, kCgSky = 2, kCgRoom = 3, kCgStreet = 4, kCgEnding1 = 5, kCgEnding2 = 6;
// The music room's entries (demo/cfg/sound_view.ini): the two story tunes, the
// endings' theme (an entry that a reset leaves locked) and the title's music.
constexpr int kTrackMorning = 0, kTrackEvening = 1, kTrackEnding = 2, kTrackTitle = 3;

// The replay list's entries (demo/cfg/play_view.ini): the two endings, by
// their replay flags.
constexpr int kReplayEnding1 = 0, kReplayEnding2 = 1;

// Places on the menus (demo/cfg/CgViewScene.ini, SoundViewScene.ini,
// PlayViewScene.ini): the gallery's thumbnails (and the locked plates in
// their place) from (118, 98), 200 x 170 apart, inside frames 8 pixels wide;
// the music room's track buttons 220 x 36 from (90, 80), 44 apart, the title
// of the track selected at (420, 80); the replay list's thumbnails from
// (108, 88), 200 apart.
constexpr int kGalleryX = 118, kGalleryY = 98, kGalleryStepX = 200, kGalleryStepY = 170;
constexpr int kTrackX = 90, kTrackY = 80, kTrackStep = 44, kTrackWidth = 220, kTrackHeight = 36;
constexpr int kTrackTitleX = 420, kTrackTitleY = 80;
constexpr int kReplayX = 108, kReplayY = 88, kReplayStepX = 200;

// The choice buttons' middles: two-way cards at (272, 262) and (272, 324),
// three-way at (272, 208), (272, 270) and (272, 332), each 50 high.
constexpr int kTwoWayChoiceY[2] = {287, 349};
constexpr int kThreeWayChoiceY[3] = {233, 295, 357};

// The unlock flags of a configuration file.
struct ConfigFlags {
  std::vector<int32_t> cg, sound, replay;
  // The parts started, from the chapter flags GlobalData[100] (part one)
  // and [111] (part two): "part one", "part two", both, or "".
  std::string chapters;
};

inline std::string WindowsPath(const fs::path& p) { return win32::HostToWindowsPath(p.string()); }

// Writes "cfg.sav" into the save folder as a reset would, but with every
// gallery and music flag 0, and the replay flag `replayFlag` set (none for -1).
inline bool WriteLockedConfiguration(const fs::path& saveDir, int replayFlag) {
  std::error_code ec;
  fs::create_directories(saveDir, ec);
  CSystemData data;
  data.ResetAll();
  std::fill(data.m_CgFlags.begin(), data.m_CgFlags.end(), 0);
  std::fill(data.m_SoundFlags.begin(), data.m_SoundFlags.end(), 0);
  if (replayFlag >= 0) data.m_SpareFlags.at(size_t(replayFlag)) = 1;
  CMemoryArchive archive(true);
  data.Serialize(archive);
  return archive.SaveToFile(WindowsPath(saveDir / "cfg.sav"));
}

inline bool ReadConfiguration(const fs::path& saveDir, ConfigFlags* flags) {
  CMemoryArchive archive(false);
  if (!archive.LoadFromFile(WindowsPath(saveDir / "cfg.sav"))) return false;
  CSystemData data;
  data.Serialize(archive);
  flags->cg = data.m_CgFlags;
  flags->sound = data.m_SoundFlags;
  flags->replay = data.m_SpareFlags;
  const bool one = data.GlobalData[100] == 1, two = data.GlobalData[111] == 1;
  flags->chapters = one && two ? "both" : one ? "part one" : two ? "part two" : "";
  return true;
}

// The pictures the demo's generator made (beside the game folder, loose):
// 24-bit BMPs read as frames (an empty frame when the file is not one).
inline fs::path GeneratedPicture(const std::string& name) {
  return fs::path(GAME_FOLDER).parent_path() / "demo_assets" / name;
}
inline Frame ReadBmp(const fs::path& file) {
  Frame f;
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
  };
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || b[28] != 24) return f;
  const int w = int(u32(18)), h = int(u32(22));
  const size_t offset = u32(10), pitch = (size_t(w) * 3 + 3) & ~size_t(3);
  if (w <= 0 || h <= 0 || b.size() < offset + pitch * size_t(h)) return f;
  f.w = w;
  f.h = h;
  f.px.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &b[offset + pitch * size_t(h - 1 - y) + size_t(x) * 3];
      f.px[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
  return f;
}

// The share of the points of a 4-pixel grid over the picture's rectangle
// (x, y, w, h) that every one of the frames shows within 8 a channel, the
// picture drawn with its corner at (atX, atY).
inline double MatchShare(std::initializer_list<const Frame*> frames, const Frame& picture, int atX, int atY, int x,
                         int y, int w, int h) {
  int points = 0, same = 0;
  for (int v = y; v < y + h; v += 4)
    for (int u = x; u < x + w; u += 4) {
      if (u >= picture.w || v >= picture.h) continue;
      bool inside = true, all = true;
      for (const Frame* frame : frames) {
        if (atX + u >= frame->w || atY + v >= frame->h) {
          inside = false;
          break;
        }
        const uint32_t a = frame->At(atX + u, atY + v), b = picture.At(u, v);
        int d = 0;
        for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
        all = all && d <= 8;
      }
      if (!inside) continue;
      ++points;
      if (all) ++same;
    }
  return points ? double(same) / points : 0.0;
}

inline double MatchShare(const Frame& frame, const Frame& picture, int atX, int atY, int x, int y, int w, int h) {
  return MatchShare({&frame}, picture, atX, atY, x, y, w, h);
}

// On a choice card: waits for it to zoom in and picks choice `choice` (0 or 1).
inline void PickChoice(Play& p, int choice) {
  p.Frames(30);
  const bool twoWay = p.Game()->m_PlayRecord.LocalSystemData[130] == 2;
  p.Click(kReadX, twoWay ? kTwoWayChoiceY[choice] : kThreeWayChoiceY[choice]);
  p.Until([&] { return Kind(p) != kChoiceKind; }, 300);
}

// The endings. The record holds the next step, so while a script runs it
// shows the step after the one that started it. Part one: scripts 015 (the
// memories ev_000 and ev_001, the endings' theme; record 25) and 016 (ev_002
// and "おわり"; record 26), then the title (27). Part two: scripts 010
// (ev_000, then ev_003, the theme; record 112) and 011 (to black; record 113),
// then the title (114).
struct Ending {
  int first;  // the record while the ending's first script runs
  int after;  // the record once the ending has sent the game to the title
};
constexpr Ending kPartOneEnding{25, 27}, kPartTwoEnding{112, 114};

// The title's item that starts part two (at (310, 432), 26 high).
constexpr int kPartTwoX = 370, kPartTwoY = 444;

// As StartNewGame, with the title's item for part two: true once the flow
// runs part two.
inline bool StartPartTwo(Play& p) { return StartFromTitle(p, kPartTwoX, kPartTwoY, 17); }

// Reads an ending as a player does, by clicks, from the script before it on,
// and sends its frames: part one "ending_memory" (the first memory picture),
// "ending" (the last picture with its first line) and "ending_end" (the last
// picture under "おわり"); part two "ending2_memory" and "ending2".
inline void ReadTheEnding(Play& p, const Ending& ending) {
  ReadUntil(p, [&] { return Step(p) >= ending.first; }, 10);
  p.Frames(120);  // the picture fades in over 1.2 s, the line types
  const bool one = ending.first == kPartOneEnding.first;
  p.SendShot(one ? "ending_memory" : "ending2_memory", p.Shot());
  if (!one) {
    p.Click(kReadX, kReadY);
    p.Frames(120);
    p.SendShot("ending2", p.Shot());
    return;
  }
  ReadUntil(p, [&] { return Step(p) > ending.first; }, 10);
  p.Frames(150);  // 1.5 s
  p.SendShot("ending", p.Shot());
  p.Click(kReadX, kReadY);
  p.Frames(50);
  p.Click(kReadX, kReadY);
  p.Frames(120);  // the window goes, "おわり" fades in over 1 s
  p.SendShot("ending_end", p.Shot());
}

// From the first step of a part to its ending's return to the title, with
// the skip key held (the texts, waits, transitions and the movie go by) and
// the choice `choice` picked on every card; the ending is read without
// skipping up to its last frame sent (ReadTheEnding), from the script before
// it, since skipping would take the ending's first picture away within the
// frames a key takes to reach the game. Answers "shown" once the ending ran to its end, else where the
// story stopped.
inline std::string PlayToTheEnding(Play& p, int choice, const Ending& ending = kPartOneEnding,
                                   int frameLimit = 30000) {
  p.Key(kControl, true);
  bool read = false;
  const int start = p.FrameNumber();
  while (!p.Ended() && Step(p) < ending.after && p.FrameNumber() - start < frameLimit) {
    if (Kind(p) == kChoiceKind) {
      PickChoice(p, choice);
    } else if (!read && Step(p) == ending.first - 1 && Kind(p) == 1) {
      p.Key(kControl, false);
      ReadTheEnding(p, ending);
      read = true;
      p.Key(kControl, true);  // what stays of it goes by
    } else {
      // One frame at a time: skipping runs a whole script in a few.
      p.Frames(1);
    }
  }
  p.Key(kControl, false);
  return read && Step(p) >= ending.after ? "shown" : Position(p);
}

}  // namespace e2e
