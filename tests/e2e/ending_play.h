// The steps of the play-throughs to the ending: the configuration file written
// before the first run (nothing unlocked, or one replay flag set) and read back
// after the quit, and the play from a new game to the return to the title with
// the skip key held.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <fstream>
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

// The choice buttons' middles: two-way cards at (272, 262) and (272, 324),
// three-way at (272, 208), (272, 270) and (272, 332), each 50 high.
constexpr int kTwoWayChoiceY[2] = {287, 349};
constexpr int kThreeWayChoiceY[3] = {233, 295, 357};
// The step the record holds once the ending (step 26) has sent the game back
// to the title.
constexpr int kAfterTheEnding = 27;

// The unlock flags of a configuration file.
struct ConfigFlags {
  std::vector<int32_t> cg, sound, replay;
  int32_t chapterOne = 0;  // GlobalData[100]: part one was started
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
  flags->chapterOne = data.GlobalData[100];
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
  auto u32 = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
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
// (x, y, w, h) that the frame shows within 8 a channel, the picture drawn
// with its corner at (atX, atY).
inline double MatchShare(const Frame& frame, const Frame& picture, int atX, int atY, int x, int y, int w, int h) {
  int points = 0, same = 0;
  for (int v = y; v < y + h; v += 4)
    for (int u = x; u < x + w; u += 4) {
      if (u >= picture.w || v >= picture.h || atX + u >= frame.w || atY + v >= frame.h) continue;
      const uint32_t a = frame.At(atX + u, atY + v), b = picture.At(u, v);
      int d = 0;
      for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
      ++points;
      if (d <= 8) ++same;
    }
  return points ? double(same) / points : 0.0;
}

// On a choice card: waits for it to zoom in and picks choice `choice` (0 or 1).
inline void PickChoice(Play& p, int choice) {
  p.Frames(30);
  const bool twoWay = p.Game()->m_PlayRecord.LocalSystemData[130] == 2;
  p.Click(kReadX, twoWay ? kTwoWayChoiceY[choice] : kThreeWayChoiceY[choice]);
  p.Until([&] { return Kind(p) != kChoiceKind; }, 300);
}

// The ending: scripts 015 (run by step 24, so the record holds 25 while it
// plays: the memories ev_000 and ev_001, and the endings' theme) and 016
// (run by step 25: ev_002 and "おわり").
constexpr int kEndingFirstStep = 25, kEndingLastStep = 26;

// Reads the ending as a player does, by clicks, and sends three of its frames:
// "ending_memory" (the first memory picture), "ending" (the last picture with
// its first line) and "ending_end" (the last picture under "おわり").
inline void ReadTheEnding(Play& p) {
  // Reached from the script before it (014): the skip key let go there, since
  // skipping would take 015's first picture away within the frames a key
  // takes to reach the game.
  ReadUntil(p, [&] { return Step(p) >= kEndingFirstStep; }, 10);
  p.Frames(120);  // the picture fades in over 1.2 s, the line types
  p.SendShot("ending_memory", p.Shot());
  ReadUntil(p, [&] { return Step(p) >= kEndingLastStep; }, 10);
  p.Frames(150);  // 1.5 s
  p.SendShot("ending", p.Shot());
  p.Click(kReadX, kReadY);
  p.Frames(50);
  p.Click(kReadX, kReadY);
  p.Frames(120);  // the window goes, "おわり" fades in over 1 s
  p.SendShot("ending_end", p.Shot());
}

// From the first step of a new game to the ending's return to the title, with
// the skip key held (the texts, waits, transitions and the movie go by) and
// the choice `choice` picked on every card; the ending itself is read without
// skipping (ReadTheEnding). Answers "shown" once the ending ran to its end,
// else where the story stopped.
inline std::string PlayToTheEnding(Play& p, int choice, int frameLimit = 30000) {
  p.Key(kControl, true);
  bool read = false;
  const int start = p.FrameNumber();
  while (!p.Ended() && Step(p) < kAfterTheEnding && p.FrameNumber() - start < frameLimit) {
    if (Kind(p) == kChoiceKind) {
      PickChoice(p, choice);
    } else if (!read && Step(p) == kEndingFirstStep - 1 && Kind(p) == 1) {
      p.Key(kControl, false);
      ReadTheEnding(p);
      read = true;
    } else {
      // One frame at a time: skipping runs a whole script in a few.
      p.Frames(1);
    }
  }
  p.Key(kControl, false);
  return read && Step(p) >= kAfterTheEnding ? "shown" : Position(p);
}

}  // namespace e2e
