// The device and buffer wrappers, the static and streamed wave sounds and the
// sound player layers, played into a mixer that the test pulls.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/sound_file.h"
#include "sound/sound_player.h"
#include "sound/wave_sound_static.h"
#include "sound/wave_sound_stream.h"
#include "sound_fixtures.h"
#include "support/log_capture.h"

using namespace sound_test;

namespace {

CWaveSound* WaveSoundOf(CSoundPlayerBase& player) {
  CSoundFacade* facade = player.GetFacade();
  CSoundFile* file = facade ? facade->GetSoundFile() : nullptr;
  return file ? file->GetWaveSound() : nullptr;
}

CSoundBuffer* BufferOf(CSoundPlayerBase& player) {
  CWaveSound* w = WaveSoundOf(player);
  if (auto* s = dynamic_cast<CWaveSoundStatic*>(w)) return s->GetBuffer();
  if (auto* s = dynamic_cast<CWaveSoundDSStream*>(w)) return s->GetBuffer();
  return nullptr;
}

DWORD BufferBytes(CSoundBuffer* buffer) {
  DSBCAPS caps{};
  caps.dwSize = sizeof(caps);
  if (!buffer || !buffer->GetInterface() || buffer->GetInterface()->GetCaps(&caps) != DS_OK) return 0;
  return caps.dwBufferBytes;
}

size_t CountOf(const LogCapture& log, const char* line) { return log.CountOf(line); }

}  // namespace

TEST(SoundDevice, CreationLogsFailuresAndFallsBack) {
  LogCapture log;
  {
    SoundWorld world;
    ASSERT_TRUE(world.Device());
    CDirectSound* d = CDirectSoundManager::GetInstance()->Find(world.Window());
    EXPECT_TRUE(d->GetPrimaryBuffer());
    // A second device for the same window is refused and the first stays.
    EXPECT_FALSE(CDirectSoundManager::GetInstance()->Initialize(world.Window(), nullptr));
    EXPECT_EQ(CountOf(log, "CDirectSoundManager::Initialize() hWndにDirectSoundが複数作成されようとしました"), 1u);
    EXPECT_EQ(CDirectSoundManager::GetInstance()->Find(world.Window()), d);
    // The default primary format, and buffers with the default flags.
    EXPECT_EQ(dsound::GetOutputRate(world.Device()), 44100u);
    CSoundBuffer buffer(d);
    WAVEFORMATEX f{1, 2, 44100, 176400, 4, 16, 0};
    ASSERT_TRUE(buffer.Create(&f, 176400, false));
    EXPECT_EQ(dsound::GetBufferFlags(buffer.GetInterface()), DWORD(0x10080 | 0x40 | 0x8 | 0x8000));
    EXPECT_EQ(BufferBytes(&buffer), 176400u);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD s1 = 0, s2 = 0;
    ASSERT_EQ(buffer.Lock(0, 176400, &p1, &s1, &p2, &s2), 1);
    for (DWORD i = 0; i < s1; ++i) ASSERT_EQ(static_cast<uint8_t*>(p1)[i], 0) << i;
    buffer.Unlock(p1, s1, p2, s2);
    DWORD flags = 99;
    EXPECT_EQ(buffer.GetStatus(&flags), 1);
    EXPECT_EQ(flags, 0u);
    dsound::LoseBuffers(world.Device());
    EXPECT_EQ(buffer.GetStatus(&flags), -1);
    EXPECT_EQ(buffer.Play(false), -1);
    EXPECT_EQ(buffer.Lock(0, 4, &p1, &s1, &p2, &s2), -1);
    EXPECT_EQ(buffer.Restore(), 1);
    EXPECT_EQ(buffer.Lock(0, 176401, &p1, &s1, &p2, &s2), 0);  // larger than the buffer
    EXPECT_EQ(buffer.GetNotify(), nullptr);
  }
  // The hardware flag follows the capabilities.
  struct Case {
    DWORD flags, mixingBuffers;
    bool software;
  };
  const Case cases[] = {
      {DSCAPS_SECONDARY16BIT | DSCAPS_SECONDARYSTEREO, 17, false},
      {DSCAPS_SECONDARY16BIT | DSCAPS_SECONDARYSTEREO, 16, true},
      {DSCAPS_SECONDARY16BIT, 64, true},
      {DSCAPS_SECONDARYSTEREO, 64, true},
  };
  for (const Case& c : cases) {
    SoundWorld world(false);
    DSCAPS caps{};
    caps.dwFlags = c.flags;
    caps.dwMaxHwMixingAllBuffers = c.mixingBuffers;
    dsound::SetCapsOverride(&caps);
    ASSERT_TRUE(CDirectSoundManager::GetInstance()->Initialize(world.Window(), nullptr));
    EXPECT_EQ(CSoundBufferSettings::GetInstance()->IsHardware(), !c.software) << c.mixingBuffers;
    DWORD flags = CSoundBufferSettings::GetInstance()->GetSecondaryFlags(false);
    EXPECT_EQ((flags & DSBCAPS_LOCSOFTWARE) != 0, c.software) << c.mixingBuffers;
  }
  CSoundBufferSettings::GetInstance()->SetHardware(false);
  // The priority level refused: the normal level, no primary buffer.
  {
    SoundWorld world(false);
    log.Clear();
    dsound::RefuseCooperativeLevel(DSSCL_PRIORITY);
    ASSERT_TRUE(CDirectSoundManager::GetInstance()->Initialize(world.Window(), nullptr));
    EXPECT_EQ(CountOf(log, "CDirectSound::_Initialize() SetCooperativeLevel(DSSCL_PRIORITY)に失敗しました"), 1u);
    CDirectSound* d = CDirectSoundManager::GetInstance()->Find(world.Window());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetPrimaryBuffer(), nullptr);
    CSoundBuffer buffer(d);
    WAVEFORMATEX f{1, 1, 22050, 44100, 2, 16, 0};
    EXPECT_TRUE(buffer.Create(&f, 1000, false));
  }
  // No driver: logged, no device.
  {
    SoundWorld world(false);
    log.Clear();
    dsound::SetInitializeFails(true);
    EXPECT_FALSE(CDirectSoundManager::GetInstance()->Initialize(world.Window(), nullptr));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CDirectSound::_Initialize() Initializeに失敗しました",
                                                      "CDirectSound::CDirectSound() DirectSound作成に失敗しました"}));
    EXPECT_EQ(CDirectSoundManager::GetInstance()->Find(world.Window()), nullptr);
  }
}

TEST(SoundPlayer, WithoutADeviceNothingOpens) {
  SoundWorld world(false);
  world.Write("s.wav", PatternWav(1000));
  CSoundPlayerBase player;
  EXPECT_FALSE(player.Open("s.wav"));
  EXPECT_FALSE(player.IsOpen());
  EXPECT_EQ(player.GetName(), "");
  EXPECT_FALSE(player.IsPlay());
  EXPECT_FALSE(player.Play(false, 0.0));
  EXPECT_EQ(player.GetLength(), 0.0);
}

TEST(SoundPlayer, ShortSoundsAreStaticAndLongOnesStreamed) {
  SoundWorld world;
  struct Case {
    const char* name;
    uint32_t dataBytes;
    double length;
    bool streamed;
    int32_t avgBytesField = -1;  // -1: rate x block
  };
  const Case cases[] = {
      {"short.wav", 529024, 2.999, false},
      {"three.wav", 529200, 3.0, true},
      {"tiny.wav", 400, 0.002, false},
      // A header whose bytes-per-second field says 4: measured from the rate.
      {"contradicting.wav", 4 * 176400, 4.0, true, 4},
  };
  for (const Case& c : cases) {
    WavLayout layout;
    layout.avgBytes = c.avgBytesField;
    world.Write(c.name, MakeWav(layout, std::string(c.dataBytes, '\1')));
    CSoundPlayerBase player;
    ASSERT_TRUE(player.Open(c.name)) << c.name;
    EXPECT_EQ(player.GetName(), c.name);
    EXPECT_DOUBLE_EQ(player.GetLength(), c.length) << c.name;
    CWaveSound* w = WaveSoundOf(player);
    EXPECT_EQ(dynamic_cast<CWaveSoundDSStream*>(w) != nullptr, c.streamed) << c.name;
    EXPECT_EQ(dynamic_cast<CWaveSoundStatic*>(w) != nullptr, !c.streamed) << c.name;
    // A static buffer holds length x bytes per second; a ring three seconds.
    EXPECT_EQ(BufferBytes(BufferOf(player)), c.streamed ? 3u * 176400 : uint32_t(c.length * 176400)) << c.name;
  }
  // A WAV whose scan found no data cannot be created.
  world.Write("nodata.wav", MakeWav(WavLayout{}, "").substr(0, 36) + "junkjunkjunk");
  CSoundPlayerBase player;
  EXPECT_FALSE(player.Open("nodata.wav"));
  // Opening again closes the first sound.
  ASSERT_TRUE(player.Open("short.wav"));
  ASSERT_TRUE(player.Open("tiny.wav"));
  EXPECT_EQ(player.GetName(), "tiny.wav");
  EXPECT_EQ(dsound::GetBufferCount(world.Device()), 1);
}

TEST(SoundPlayer, ReleasingTheDeviceClosesEverySoundOnIt) {
  SoundWorld world;
  world.Write("a.wav", PatternWav(20000));
  world.Write("b.wav", PatternWav(44100 * 4));
  CSoundPlayerBase a, b;
  ASSERT_TRUE(a.Open("a.wav"));
  ASSERT_TRUE(b.Open("b.wav"));
  ASSERT_TRUE(a.Play(true, 0.0));
  ASSERT_TRUE(b.Play(true, 0.0));
  EXPECT_TRUE(a.IsPlay());
  EXPECT_TRUE(b.IsPlay());
  CDirectSoundManager::GetInstance()->Finalize(world.Window());
  EXPECT_FALSE(a.IsPlay());
  EXPECT_FALSE(b.IsPlay());
  EXPECT_EQ(a.GetName(), "");
  EXPECT_FALSE(a.Play(false, 0.0));
}

TEST(StaticSound, PlaysIntoTheMixerSampleForSample) {
  SoundWorld world;
  const uint32_t frames = 22050;
  world.Write("s.wav", PatternWav(frames));
  std::vector<int16_t> pattern = FramePattern(frames);
  CSoundPlayerBase player;
  ASSERT_TRUE(player.Open("s.wav"));
  EXPECT_DOUBLE_EQ(player.GetLength(), 0.5);
  ASSERT_TRUE(player.Play(false, 0.0));
  EXPECT_TRUE(player.IsPlay());
  EXPECT_FALSE(player.IsLoop());
  std::vector<int16_t> out = world.Pull(30000);
  for (uint32_t i = 0; i < frames * 2; ++i) ASSERT_EQ(out[i], pattern[i]) << i;
  for (uint32_t i = frames * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_FALSE(player.IsPlay());  // a one-shot play stopped by itself
  // From a start time: the frame at or before it.
  ASSERT_TRUE(player.Play(true, 0.25));
  EXPECT_TRUE(player.IsLoop());
  out = world.Pull(20000);
  for (uint32_t i = 0; i < 20000; ++i) ASSERT_EQ(out[2 * i], pattern[2 * ((11025 + i) % frames)]) << i;
  EXPECT_NEAR(player.GetCurrentPos(), double((11025 + 20000) % frames) / 44100, 1e-9);
  // Volume and pan reach the mix.
  ASSERT_TRUE(player.SetVolumeRaw(-2000));
  ASSERT_TRUE(player.SetPanRaw(-10000));
  EXPECT_EQ(player.GetVolumeRaw(), -2000);
  EXPECT_EQ(player.GetPanRaw(), -10000);
  out = world.Pull(100);
  uint32_t at = (11025 + 20000) % frames;
  EXPECT_NEAR(out[20], pattern[2 * (at + 10)] * 0.1, 1.0);
  EXPECT_EQ(out[21], 0);
  // Frequency control is off (as the buffer settings have it): refused.
  EXPECT_FALSE(player.SetFrequency(22050));
  EXPECT_EQ(player.GetFrequency(), 0u);
}

TEST(StaticSound, StopRampsDownOverTwentyMillisecondsAndKeepsTheVolume) {
  SoundWorld world;
  const int16_t level = 16000;
  world.Write("flat.wav", MakeWav(WavLayout{}, Bytes(std::vector<int16_t>(2 * 44100, level))));
  CSoundPlayerBase player;
  ASSERT_TRUE(player.Open("flat.wav"));
  ASSERT_TRUE(player.Play(true, 0.0));
  world.Pull(100);
  auto clock = std::make_unique<win32::ManualClock>(1000);
  std::vector<int16_t> levels;
  std::atomic<bool> done{false};
  std::thread stopper([&] {
    EXPECT_TRUE(player.Stop());
    done = true;
  });
  // Twenty 1 ms sleeps on the manual clock, then the stop.
  for (int ms = 0; ms < 20; ++ms) {
    win32::ManualClock::WaitForTimedWaiters(2);  // the stopper in its 1 ms sleep, the timer thread
    levels.push_back(world.Pull(1)[0]);
    clock->AdvanceMs(1);
  }
  for (int i = 0; i < 2000 && !done.load(); ++i) usleep(1000);
  ASSERT_TRUE(done.load());
  stopper.join();
  clock.reset();
  // One step of (v + 10000) / 20 each millisecond, from the full volume down.
  ASSERT_GE(levels.size(), 20u);
  for (int t = 0; t < 20; ++t)
    EXPECT_NEAR(levels[t], level * std::pow(10.0, -500.0 * t / 2000.0), 1.5) << t;
  EXPECT_FALSE(player.IsPlay());
  EXPECT_EQ(player.GetVolumeRaw(), 0);  // kept for the next play
  EXPECT_DOUBLE_EQ(player.GetCurrentPos(), 0.0);
  for (int16_t s : world.Pull(10)) EXPECT_EQ(s, 0);
  // A stopped sound stops at once and keeps its position.
  ASSERT_TRUE(player.SetCurrentPos(0.5));
  auto frozen = std::make_unique<win32::ManualClock>(5000);
  RunAdvancing(nullptr, [&] { EXPECT_TRUE(player.Stop()); });  // no sleep: the frozen clock would hang it
  frozen.reset();
  EXPECT_DOUBLE_EQ(player.GetCurrentPos(), 0.5);
}

TEST(StaticSound, PauseAndReplayResumeAtThePausedFrame) {
  SoundWorld world;
  const uint32_t frames = 44100;
  world.Write("s.wav", PatternWav(frames));
  std::vector<int16_t> pattern = FramePattern(frames);
  CSoundPlayerBase player;
  ASSERT_TRUE(player.Open("s.wav"));
  EXPECT_FALSE(player.Replay());  // not paused
  ASSERT_TRUE(player.Play(true, 0.0));
  world.Pull(1000);
  ASSERT_TRUE(player.Pause());
  EXPECT_TRUE(player.IsPause());
  EXPECT_FALSE(player.IsPlay());
  EXPECT_FALSE(player.Pause());
  EXPECT_DOUBLE_EQ(player.GetCurrentPos(), 1000.0 / 44100);
  for (int16_t s : world.Pull(50)) EXPECT_EQ(s, 0);
  ASSERT_TRUE(player.Replay());
  EXPECT_FALSE(player.IsPause());
  std::vector<int16_t> out = world.Pull(10);
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(out[i], pattern[2000 + i]) << i;
  EXPECT_EQ(player.GetVolumeRaw(), 0);
}

TEST(StaticSound, ALostBufferIsRebuiltFromTheFile) {
  SoundWorld world;
  const uint32_t frames = 44100;
  world.Write("s.wav", PatternWav(frames));
  std::vector<int16_t> pattern = FramePattern(frames);
  CSoundPlayerBase player;
  ASSERT_TRUE(player.Open("s.wav"));
  ASSERT_TRUE(player.SetVolumeRaw(-600));
  ASSERT_TRUE(player.Play(true, 0.0));
  world.Pull(3000);
  dsound::LoseBuffers(world.Device());
  for (int16_t s : world.Pull(10)) EXPECT_EQ(s, 0);  // lost: silent
  // Asking whether it plays restores it: same position, volume and loop.
  EXPECT_TRUE(player.IsPlay());
  EXPECT_EQ(player.GetVolumeRaw(), -600);
  EXPECT_TRUE(player.IsLoop());
  ASSERT_TRUE(player.SetVolumeRaw(0));
  std::vector<int16_t> out = world.Pull(10);
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(out[i], pattern[6000 + i]) << i;
  // Playing a lost buffer restores it too, then plays.
  dsound::LoseBuffers(world.Device());
  EXPECT_TRUE(player.Play(false, 0.5));
  out = world.Pull(10);
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(out[i], pattern[44100 + i]) << i;
  // The rebuild makes a new buffer from the file, so it plays even while the
  // old buffer's own restore is refused.
  dsound::LoseBuffers(world.Device());
  dsound::SetRestoreRefused(true);
  EXPECT_TRUE(player.Play(false, 0.0));
  dsound::SetRestoreRefused(false);
  out = world.Pull(10);
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(out[i], pattern[i]) << i;
}
