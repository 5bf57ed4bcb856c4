// Movies whose times contradict themselves: a damaged time stamp in a picture
// or a sound packet, two streams joined end to end (their stamps restart), a
// header that claims an hour. Each keeps its pace: its sound units follow one
// another, its pictures come one frame time apart at their times (never as a
// burst, never frozen), and the movie ends when its pictures and sound do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "graph_fixture.h"
#include "platform/dshow/movie_source.h"
#include "support/temp_dir.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Offsets of the time stamp (PTS) fields of the program stream's packets of
// stream `id` (0xE0 the pictures, 0xC0 the sound).
std::vector<size_t> StampFields(const std::string& s, uint8_t id) {
  std::vector<size_t> out;
  for (size_t i = 0; i + 24 < s.size(); ++i) {
    if (s[i] != 0 || s[i + 1] != 0 || s[i + 2] != 1 || uint8_t(s[i + 3]) != id) continue;
    size_t p = i + 6;
    while (p < i + 24 && uint8_t(s[p]) == 0xFF) ++p;       // stuffing
    if ((uint8_t(s[p]) & 0xC0) == 0x40) p += 2;            // buffer size
    if ((uint8_t(s[p]) & 0xE0) == 0x20) out.push_back(p);  // '001x': a PTS follows
  }
  return out;
}

// Sets bits 31 and 30 of a PTS: the stamp jumps about 9.9 hours ahead.
void Damage(std::string& s, size_t field) { s[field] = char(uint8_t(s[field]) | 0x0C); }

// Overwrites a Matroska file's Duration (an 8-byte float in the file's units).
bool ClaimDuration(std::string& s, double units) {
  const size_t at = s.find(std::string("\x44\x89\x88", 3));
  if (at == std::string::npos) return false;
  uint64_t bits;
  std::memcpy(&bits, &units, 8);
  for (int i = 0; i < 8; ++i) s[at + 3 + i] = char(bits >> (56 - 8 * i));
  return true;
}

std::vector<Delivery> Deliveries(RecordingRenderer::Journal& j) {
  std::lock_guard<std::mutex> lock(j.lock);
  return j.deliveries;
}

constexpr REFERENCE_TIME kFrameTime = 400000;  // 25 pictures a second
constexpr REFERENCE_TIME kMs = 10000;

}  // namespace

TEST(DamagedMovieTest, DamagedAndRestartingTimeStampsKeepThePaceAndTheMovieEndsWithItsStreams) {
  TempDir dir;
  MovieRecipe recipe;  // 4 s: 100 pictures and a tone
  recipe.frames = 100;
  MovieRecipe half = recipe;
  half.frames = 50;
  MovieRecipe silentRecipe = recipe;
  silentRecipe.sound = false;
  MovieRecipe matroska = recipe;
  matroska.format = "matroska";
  std::string error;
  ASSERT_TRUE(WriteMovie(dir.Path("m.mpg"), recipe, &error)) << error;
  ASSERT_TRUE(WriteMovie(dir.Path("half.mpg"), half, &error)) << error;
  ASSERT_TRUE(WriteMovie(dir.Path("silent.mpg"), silentRecipe, &error)) << error;
  ASSERT_TRUE(WriteMovie(dir.Path("m.mkv"), matroska, &error)) << error;
  const std::string movie = ReadBytes(dir.Path("m.mpg"));
  const std::vector<size_t> pictures = StampFields(movie, 0xE0), sounds = StampFields(movie, 0xC0);
  ASSERT_GE(pictures.size(), 4u);
  ASSERT_GE(sounds.size(), 4u);
  const std::string silentMovie = ReadBytes(dir.Path("silent.mpg"));
  const std::vector<size_t> silentPictures = StampFields(silentMovie, 0xE0);
  ASSERT_GE(silentPictures.size(), 4u);

  struct Case {
    const char* name;
    const char* file;
    std::function<std::string()> bytes;
    bool joined = false;        // two halves: the frame numbers restart once
    bool lengthChecked = true;  // the reported length is 4 s
  };
  const Case cases[] = {
      {"intact", "intact.mpg", [&] { return movie; }},
      {"a picture's stamp in the middle", "p.mpg",
       [&] {
         std::string s = movie;
         Damage(s, pictures[pictures.size() / 2]);
         return s;
       }},
      {"the last picture's stamp", "pl.mpg",
       [&] {
         std::string s = movie;
         Damage(s, pictures.back());
         return s;
       }},
      {"a sound stamp in the middle", "s.mpg",
       [&] {
         std::string s = movie;
         Damage(s, sounds[sounds.size() / 2]);
         return s;
       }},
      {"the last sound stamp", "sl.mpg",
       [&] {
         std::string s = movie;
         Damage(s, sounds.back());
         return s;
       }},
      {"a picture's stamp in a silent movie", "silent.mpg",
       [&] {
         std::string s = silentMovie;
         Damage(s, silentPictures[silentPictures.size() / 2]);
         return s;
       }},
      {"two 2 s movies joined", "joined.mpg",
       [&] { return ReadBytes(dir.Path("half.mpg")) + ReadBytes(dir.Path("half.mpg")); }, true},
      {"a header claiming an hour", "hour.mkv",
       [&] {
         std::string s = ReadBytes(dir.Path("m.mkv"));
         EXPECT_TRUE(ClaimDuration(s, 3600000.0));  // milliseconds
         return s;
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(c.file);
    WriteBytes(path, c.bytes());

    // The decoded units: sound blocks follow one another, pictures one frame
    // time apart, and the sound lasts the movie's 4 s.
    {
      std::unique_ptr<dshow::MovieSource> source;
      ASSERT_EQ(dshow::MovieSource::Open(path, &source), S_OK);
      if (c.lengthChecked) {
        EXPECT_GE(source->Duration(), 40000000);
        EXPECT_LT(source->Duration(), 41000000);
      }
      std::vector<uint8_t> picture;
      std::vector<int16_t> pcm;
      REFERENCE_TIME start = 0, soundEnd = -1, lastPicture = -1;
      int64_t soundFrames = 0;
      int units = 0, soundOffPace = 0, picturesOffPace = 0;
      for (;;) {
        const dshow::MovieSource::Unit unit = source->Next(&picture, &pcm, &start);
        if (unit == dshow::MovieSource::Unit::kEnd) break;
        if (++units > 10000) {
          ADD_FAILURE() << "no end";
          break;
        }
        if (unit == dshow::MovieSource::Unit::kAudio) {
          const REFERENCE_TIME length = REFERENCE_TIME(pcm.size() / 2) * 10000000 / kToneRate;
          if (soundEnd >= 0 && std::llabs(start - soundEnd) > kMs) ++soundOffPace;
          soundEnd = start + length;
          soundFrames += int64_t(pcm.size() / 2);
          continue;
        }
        if (lastPicture >= 0) {
          // One frame time on; a picture the decoder dropped at the join is two.
          const REFERENCE_TIME step = start - lastPicture;
          if (step != kFrameTime && !(c.joined && step == 2 * kFrameTime)) ++picturesOffPace;
        }
        lastPicture = start;
      }
      EXPECT_EQ(soundOffPace, 0);
      EXPECT_EQ(picturesOffPace, 0);
      EXPECT_LT(lastPicture, 40000000);
      if (source->HasAudio()) {
        EXPECT_NEAR(double(soundFrames), 4.0 * kToneRate, 0.05 * kToneRate);
        EXPECT_LT(soundEnd, 41000000);
      }
    }

    // Played: every picture at its time, and the graph stops at the end of
    // the streams.
    win32::ManualClock clock(0);
    RecordingRenderer::Journal journal;
    HRESULT hr = E_FAIL;
    Graph g;
    ASSERT_TRUE(g.Open("Z:" + path, new RecordingRenderer(&journal, &hr)));
    ASSERT_EQ(g.control->Run(), S_OK);
    DWORD stoppedAt = 0;
    for (DWORD ms = 0; ms <= 10000; ms += 10) {
      dshow::WaitForStreamingWait(g.control);
      if (g.State() == State_Stopped) {
        stoppedAt = ms;
        break;
      }
      clock.AdvanceMs(10);
    }
    EXPECT_GE(stoppedAt, 3990u);
    EXPECT_LE(stoppedAt, 4100u);
    const std::vector<Delivery> got = Deliveries(journal);
    EXPECT_GE(got.size(), c.joined ? 99u : 100u);
    // Each picture delivered within the 10 ms step that reached its time: no
    // burst, no wait.
    int restarts = 0, late = 0, early = 0, outOfOrder = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      const REFERENCE_TIME at = REFERENCE_TIME(got[i].clockMs) * kMs;
      early += at < got[i].start;
      late += at > got[i].start + 10 * kMs;
      if (i > 0 && got[i].frame < got[i - 1].frame) ++restarts;
      if (!c.joined) outOfOrder += got[i].frame != int(i);
    }
    EXPECT_EQ(early, 0);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(restarts, c.joined ? 1 : 0);
  }
}
