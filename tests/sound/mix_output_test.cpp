// Music and an effect mixed the way the game plays them, written as a WAV file
// for a developer to listen to: the path in SOUND_MIX_WAV, else
// "sound_mix.wav" in the temp folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "sound/sound_object.h"
#include "sound_fixtures.h"

using namespace sound_test;

TEST(MixOutput, MusicAndAnEffectAreWrittenAsAWavFile) {
  SoundWorld world;
  world.Write("bgm.ogg", EncodeOgg(Music(4.0, 44100, 2), 2, 44100));
  // An effect: a falling ping, mono at 22050 Hz.
  std::vector<int16_t> ping(22050 / 2);
  for (size_t i = 0; i < ping.size(); ++i) {
    double t = double(i) / 22050;
    ping[i] = int16_t(12000 * std::sin(2 * M_PI * (880 - 400 * t) * t) * (1.0 - t * 2));
  }
  WavLayout mono;
  mono.channels = 1;
  mono.rate = 22050;
  world.Write("se.wav", MakeWav(mono, Bytes(ping)));
  CSoundObject music, effect;
  ASSERT_TRUE(music.Open("bgm.ogg"));
  ASSERT_TRUE(effect.Open("se.wav"));
  ASSERT_TRUE(music.SetVolume(900));
  ASSERT_TRUE(effect.SetPan(600));
  auto clock = std::make_unique<win32::ManualClock>(0);
  ASSERT_TRUE(music.Play(1, 0.0));
  std::vector<int16_t> mix;
  for (int ms = 0; ms < 5000; ms += 10) {
    if (ms == 1000 || ms == 2500) {
      ASSERT_TRUE(effect.Play(1, 0.0));
    }
    // Each step is mixed once the sound threads have done the one before
    // (two sleep on the clock while the music plays, one after it), so a
    // stream thread late on a busy machine never leaves stale data behind.
    win32::ManualClock::WaitForTimedWaiters(ms < 4000 ? 2 : 1);
    std::vector<int16_t> part = world.Pull(441);
    mix.insert(mix.end(), part.begin(), part.end());
    clock->AdvanceMs(10);
  }
  clock.reset();
  const char* env = std::getenv("SOUND_MIX_WAV");
  std::filesystem::path path = env && *env ? std::filesystem::path(env)
                                           : std::filesystem::temp_directory_path() / "sound_mix.wav";
  WriteFile(path, WavOf(mix, 2, 44100));
  std::printf("mixed output: %s\n", path.string().c_str());
  // Loud while the music plays (4 s), silent after it.
  double music4 = 0.0, after = 0.0;
  for (size_t i = 0; i < 4 * 44100 * 2; ++i) music4 += double(mix[i]) * mix[i];
  for (size_t i = 4 * 44100 * 2 + 2 * 4410; i < mix.size(); ++i) after += double(mix[i]) * mix[i];
  double rms = std::sqrt(music4 / (4 * 44100 * 2));
  EXPECT_GT(rms, 2000.0);
  EXPECT_EQ(after, 0.0);
  EXPECT_FALSE(music.IsPlay());
  EXPECT_EQ(ReadWholeFile(path).size(), 44 + mix.size() * 2);
}
