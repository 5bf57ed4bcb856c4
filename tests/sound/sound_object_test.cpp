// The sound object: its volume and pan curves, fades and counted plays on the
// manual clock, pausing timers, and the timer ticks against callers on other
// threads and objects that die while their timers run.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/sound_object.h"
#include "sound_fixtures.h"

using namespace sound_test;

namespace {

// Moves the manual clock 1 ms at a time, each step after the timer thread
// (and any sound thread) has finished the previous one; pulls the mix along.
class Stepper {
 public:
  Stepper(SoundWorld& world, win32::ManualClock& clock) : m_World(world), m_Clock(clock) {}
  void Step(uint32_t ms, std::vector<int16_t>* out = nullptr) {
    for (uint32_t i = 0; i < ms; ++i) {
      win32::ManualClock::WaitForTimedWaiters(1);
      m_Frames += 44.1;
      uint32_t n = uint32_t(m_Frames) - m_Pulled;
      m_Pulled += n;
      std::vector<int16_t> part = m_World.Pull(n);
      if (out) out->insert(out->end(), part.begin(), part.end());
      m_Clock.AdvanceMs(1);
    }
    win32::ManualClock::WaitForTimedWaiters(1);
  }

 private:
  SoundWorld& m_World;
  win32::ManualClock& m_Clock;
  double m_Frames = 0.0;
  uint32_t m_Pulled = 0;
};

}  // namespace

TEST(SoundObjectCurves, VolumeAndPanFollowTheirTables) {
  struct Point {
    int value;
    LONG raw;
  };
  const Point volume[] = {{0, -10000}, {1, -8996}, {10, -6529},  {100, -3319}, {500, -1001},
                          {900, -152}, {999, -1},  {1000, 0},    {-300, CSoundObject::VolumeToRaw(300)},
                          {1500, 0},   {-5000, 0}};
  for (const Point& p : volume) EXPECT_EQ(CSoundObject::VolumeToRaw(p.value), p.raw) << p.value;
  const Point volumeBack[] = {{0, -10000}, {31, -5000}, {501, -1000}, {999, -1}, {1000, 0}, {0, -20000}, {0, 5}};
  for (const Point& p : volumeBack) EXPECT_EQ(CSoundObject::RawToVolume(p.raw), p.value) << p.raw;
  const Point pan[] = {{0, 0},        {1, 1},         {10, 14},        {100, 152},     {500, 1001},
                       {900, 3319},   {999, 8996},    {1000, 10000},   {-1, -1},       {-10, -14},
                       {-500, -1001}, {-999, -8996},  {-1000, -10000}, {2000, 10000}};
  for (const Point& p : pan) EXPECT_EQ(CSoundObject::PanToRaw(p.value), p.raw) << p.value;
  // Every value set through a curve reads back unchanged.
  for (int v = 0; v <= 1000; ++v) ASSERT_EQ(CSoundObject::RawToVolume(CSoundObject::VolumeToRaw(v)), v) << v;
  for (int p = -1000; p <= 1000; ++p) ASSERT_EQ(CSoundObject::RawToPan(CSoundObject::PanToRaw(p)), p) << p;
  EXPECT_EQ(CSoundObject::RawToPan(20000), 0);
  EXPECT_EQ(CSoundObject::RawToPan(-20000), 0);
}

TEST(SoundObject, VolumeAndPanGoThroughTheCurvesToTheBuffer) {
  SoundWorld world;
  world.Write("s.wav", PatternWav(4410));
  CSoundObject sound;
  EXPECT_FALSE(sound.Play(2, 0.0));  // closed: false, no timer
  EXPECT_EQ(sound.GetRepeatTimer(), 0u);
  ASSERT_TRUE(sound.Open("s.wav"));
  ASSERT_TRUE(sound.SetVolume(500));
  EXPECT_EQ(sound.GetVolume(), 500);
  EXPECT_EQ(sound.GetVolumeRaw(), -1001);
  ASSERT_TRUE(sound.SetVolumeRaw(-5000));
  EXPECT_EQ(sound.GetVolume(), 31);
  ASSERT_TRUE(sound.SetVolume(-300));
  EXPECT_EQ(sound.GetVolume(), 300);
  ASSERT_TRUE(sound.SetPan(-500));
  EXPECT_EQ(sound.GetPanRaw(), -1001);
  EXPECT_EQ(sound.GetPan(), -500);
  EXPECT_TRUE(sound.Play(0, 0.0));
  EXPECT_TRUE(sound.IsLoop());
  EXPECT_TRUE(sound.Play(1, 0.0));
  EXPECT_FALSE(sound.IsLoop());
  EXPECT_TRUE(sound.Play(-1, 0.0));  // negative: loops, answers true
  EXPECT_TRUE(sound.IsLoop());
}

TEST(SoundObject, FadeOutEndsStoppedAtZeroOnTheManualClock) {
  SoundWorld world;
  world.Write("s.wav", PatternWav(2 * 44100));
  CSoundObject sound;
  ASSERT_TRUE(sound.Open("s.wav"));
  ASSERT_TRUE(sound.Play(0, 0.0));
  auto clock = std::make_unique<win32::ManualClock>(10000);
  Stepper steps(world, *clock);
  ASSERT_TRUE(sound.FadeOut(1000));
  EXPECT_NE(sound.GetVolumeFadeTimer(), 0u);
  // 66 steps of 15 ms: the first tick applies step 0 (the timer thread first
  // sees the timer at its next 50 ms poll), each later one the next step,
  // 1000 - 1000k/66.
  uint32_t waited = 0;
  while (sound.GetVolume() == 1000 && waited < 200) {
    steps.Step(1);
    ++waited;
  }
  EXPECT_GE(waited, 25u);  // step 1 comes 15 ms after the first tick, at 10 ms or later
  EXPECT_LE(waited, 65u);
  EXPECT_EQ(sound.GetVolume(), 1000 - 1000 * 1 / 66);
  steps.Step(15 * 32);
  EXPECT_EQ(sound.GetVolume(), 1000 - 1000 * 33 / 66);
  steps.Step(15 * 32);
  EXPECT_EQ(sound.GetVolume(), 1000 - 1000 * 65 / 66);
  EXPECT_TRUE(sound.IsPlay());
  // The last tick applies 0, stops the sound with its ramp and ends the fade.
  // A sound still playing would make the Play below wait for its stop ramp on
  // a clock nobody moves: the test ends here instead, the manual clock going
  // before the sound.
  steps.Step(15 + 25);
  ASSERT_FALSE(sound.IsPlay()) << "the fade-out did not stop the sound";
  EXPECT_EQ(sound.GetVolume(), 0);
  EXPECT_EQ(sound.GetVolumeFadeTimer(), 0u);
  steps.Step(100);
  EXPECT_EQ(sound.GetVolume(), 0);
  // A new fade-out while one runs ends the first (which stops the sound) at once.
  ASSERT_TRUE(sound.SetVolume(1000));
  ASSERT_TRUE(sound.Play(0, 0.0));
  ASSERT_TRUE(sound.FadeOut(1000));
  steps.Step(100);
  RunAdvancing(clock.get(), [&] { EXPECT_TRUE(sound.FadeOut(500)); });
  EXPECT_FALSE(sound.IsPlay());
  EXPECT_EQ(sound.GetVolume(), 0);
  clock.reset();
}

TEST(SoundObject, FadeInStartsAtZeroAndReachesTheVolumeItHad) {
  SoundWorld world;
  world.Write("s.wav", PatternWav(44100));
  CSoundObject sound;
  ASSERT_TRUE(sound.Open("s.wav"));
  ASSERT_TRUE(sound.SetVolume(800));
  auto clock = std::make_unique<win32::ManualClock>(0);
  Stepper steps(world, *clock);
  ASSERT_TRUE(sound.FadeIn(0, 500, 0.0));
  EXPECT_TRUE(sound.IsPlay());
  EXPECT_TRUE(sound.IsLoop());
  EXPECT_EQ(sound.GetVolume(), 0);
  steps.Step(270);
  int half = sound.GetVolume();
  EXPECT_GT(half, 200);
  EXPECT_LT(half, 500);
  steps.Step(300);
  EXPECT_EQ(sound.GetVolume(), 800);
  EXPECT_EQ(sound.GetVolumeFadeTimer(), 0u);
  // A fade of 0 ms is one step: the start value at the first tick, the target
  // at the second, and the fade ends.
  sound.FadeVolume(100, 0);
  uint32_t waited = 0;
  while (sound.GetVolumeFadeTimer() != 0 && waited < 200) {
    EXPECT_TRUE(sound.GetVolume() == 800 || sound.GetVolume() == 100);
    steps.Step(1);
    ++waited;
  }
  EXPECT_EQ(sound.GetVolume(), 100);
  EXPECT_GE(waited, 25u);
  // Setting the volume ends a fade at its target first.
  sound.FadeVolume(900, 3000);
  steps.Step(100);
  ASSERT_TRUE(sound.SetVolume(200));
  EXPECT_EQ(sound.GetVolume(), 200);
  EXPECT_EQ(sound.GetVolumeFadeTimer(), 0u);
  steps.Step(100);
  EXPECT_EQ(sound.GetVolume(), 200);
  // A pan fade ends exactly at its target.
  sound.FadePan(-700, 300);
  steps.Step(360);
  EXPECT_EQ(sound.GetPan(), -700);
  clock.reset();
}

TEST(SoundObject, PauseHoldsAFadeAndReplayContinuesIt) {
  SoundWorld world;
  world.Write("s.wav", PatternWav(44100));
  CSoundObject sound;
  ASSERT_TRUE(sound.Open("s.wav"));
  ASSERT_TRUE(sound.Play(0, 0.0));
  auto clock = std::make_unique<win32::ManualClock>(0);
  Stepper steps(world, *clock);
  sound.FadeVolume(0, 600);
  steps.Step(160);
  RunAdvancing(clock.get(), [&] { EXPECT_TRUE(sound.Pause()); });  // the ramp sleeps on the clock
  int held = sound.GetVolume();
  EXPECT_GT(held, 0);
  steps.Step(500);
  EXPECT_EQ(sound.GetVolume(), held);
  EXPECT_TRUE(sound.IsPause());
  ASSERT_TRUE(sound.Replay());
  steps.Step(60);
  EXPECT_LT(sound.GetVolume(), held);
  steps.Step(600);
  EXPECT_EQ(sound.GetVolume(), 0);
  EXPECT_TRUE(sound.IsPlay());  // a fade that is not a fade-out keeps playing
  clock.reset();
}

TEST(SoundObject, PlayThreeTimesPlaysThreeTimesFromTheStart) {
  SoundWorld world;
  const uint32_t frames = 8820;  // 0.2 s
  world.Write("s.wav", PatternWav(frames));
  CSoundObject sound;
  ASSERT_TRUE(sound.Open("s.wav"));
  auto clock = std::make_unique<win32::ManualClock>(0);
  Stepper steps(world, *clock);
  ASSERT_TRUE(sound.Play(3, 0.05));
  EXPECT_NE(sound.GetRepeatTimer(), 0u);
  std::vector<int16_t> out;
  steps.Step(1200, &out);
  EXPECT_EQ(sound.GetRepeatTimer(), 0u);
  EXPECT_FALSE(sound.IsPlay());
  // Plays are runs of frames whose right channel is not silent: the first
  // from 0.05 s, each repeat from the beginning.
  std::vector<std::pair<int64_t, int64_t>> plays;  // first frame number, length
  for (size_t i = 0; i < out.size() / 2; ++i) {
    int64_t f = FrameOf(&out[2 * i]);
    if (f < 0) continue;
    if (plays.empty() || FrameOf(&out[2 * (i - 1)]) < 0 || f != FrameOf(&out[2 * (i - 1)]) + 1)
      plays.push_back({f, 0});
    ++plays.back().second;
  }
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_EQ(plays[0], (std::pair<int64_t, int64_t>{2205, frames - 2205}));
  EXPECT_EQ(plays[1], (std::pair<int64_t, int64_t>{0, frames}));
  EXPECT_EQ(plays[2], (std::pair<int64_t, int64_t>{0, frames}));
  // A stop in between ends the repeats.
  ASSERT_TRUE(sound.Play(5, 0.0));
  steps.Step(250);
  RunAdvancing(clock.get(), [&] { EXPECT_TRUE(sound.Stop()); });
  EXPECT_EQ(sound.GetRepeatTimer(), 0u);
  out.clear();
  steps.Step(600, &out);
  for (int16_t s : out) ASSERT_EQ(s, 0);
  clock.reset();
}

TEST(SoundObject, ASoundShorterThanTheRepeatLeadStillRepeats) {
  SoundWorld world;
  world.Write("s.wav", PatternWav(441));  // 10 ms
  CSoundObject sound;
  ASSERT_TRUE(sound.Open("s.wav"));
  auto clock = std::make_unique<win32::ManualClock>(0);
  Stepper steps(world, *clock);
  ASSERT_TRUE(sound.Play(4, 0.0));
  std::vector<int16_t> out;
  steps.Step(200, &out);
  size_t played = 0;
  for (size_t i = 0; i < out.size() / 2; ++i) played += FrameOf(&out[2 * i]) >= 0;
  EXPECT_EQ(played, 4u * 441);
  EXPECT_EQ(sound.GetRepeatTimer(), 0u);
  clock.reset();
}

TEST(SoundObject, TicksNeverRaceCallersOrDestroyedObjects) {
  SoundWorld world;
  world.Write("s.wav", PatternWav(44100));
  world.Write("m.wav", PatternWav(4 * 44100));
  // A caller on another thread works the object while its fade ticks run.
  CSoundObject shared;
  ASSERT_TRUE(shared.Open("s.wav"));
  ASSERT_TRUE(shared.Play(0, 0.0));
  std::atomic<bool> done{false};
  std::thread caller([&] {
    for (int i = 0; i < 60; ++i) {
      shared.FadeVolume(i * 13 % 1000, 40);
      shared.FadePan(i * 31 % 2000 - 1000, 30);
      Sleep(3);
      shared.SetVolume(i * 7 % 1000);
      shared.GetPan();
      if (i % 10 == 0) shared.Play(2, 0.0);
      if (i % 15 == 0) shared.FadeOut(20);
    }
    done = true;
  });
  for (int i = 0; i < 1000 && !done.load(); ++i) {
    std::vector<int16_t> out(2 * 441);
    dsound::PullFrames(world.Device(), out.data(), 441);
    Sleep(5);
  }
  if (!done.load()) {
    ADD_FAILURE() << "the caller and the timer thread deadlocked";
    _exit(1);
  }
  caller.join();
  // Objects die while their fade and repeat timers run (the sanitizers catch a
  // tick on a dead object).
  for (int i = 0; i < 20; ++i) {
    auto* sound = new CSoundObject;
    ASSERT_TRUE(sound->Open(i % 4 == 0 ? "m.wav" : "s.wav"));
    sound->Play(3, 0.0);
    sound->FadeVolume(10, 100);
    sound->FadePan(500, 100);
    Sleep(i % 5 * 7);
    delete sound;
  }
}
