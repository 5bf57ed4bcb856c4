// The script player's sound channels: prefetched sounds taken by Load, the
// loader thread's order and stop, the volume and pan scaling through the
// settings, the refused slots, fades of all channels, the saved state (a
// restored looping channel is heard fading in from its position), and script
// sound commands played on real channels through the pre-step's prefetch.
#include "adv/adv_sound_channels.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../sound/sound_fixtures.h"
#include "adv/prepare_command.h"
#include "adv/script_translator_table.h"
#include "adv_fixtures.h"
#include "files/archive.h"
#include "foundation/thread_manager.h"
#include "sound/sound_object.h"
#include "support/game_folder.h"
#include "support/log_capture.h"
#include "support/script_fixtures.h"

using namespace sound_test;

namespace {

using Lines = std::vector<std::string>;

// Polls in real time until pred holds, up to 10 s.
template <class Pred>
bool WaitFor(Pred pred) {
  for (int i = 0; i < 20000; ++i) {
    if (pred()) return true;
    usleep(500);
  }
  return pred();
}

bool AllPrepared(CAdvSoundChannels& ch, size_t count) {
  std::vector<bool> flags = ch.GetPreparedFlags();
  if (flags.size() != count) return false;
  for (bool f : flags) {
    if (!f) return false;
  }
  return true;
}

// A stereo WAV of 44100 Hz at one constant level: what is heard of it is its
// gain.
std::string ToneWav(double seconds, int16_t level) {
  return MakeWav(WavLayout{}, Bytes(std::vector<int16_t>(size_t(seconds * 44100) * 2, level)));
}

// Mean absolute left sample.
double Level(const std::vector<int16_t>& mix) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = 0; i < mix.size(); i += 2, ++n) sum += std::fabs(double(mix[i]));
  return n ? sum / double(n) : 0.0;
}

// Moves the manual clock 1 ms at a time after the timer thread has seen the
// previous step, pulling the mix along; returns what was mixed.
std::vector<int16_t> Step(SoundWorld& world, win32::ManualClock& clock, uint32_t ms) {
  const uint32_t perMs = dsound::GetOutputRate(world.Device()) / 1000;
  std::vector<int16_t> out;
  for (uint32_t i = 0; i < ms; ++i) {
    win32::ManualClock::WaitForTimedWaiters(1);
    std::vector<int16_t> part = world.Pull(perMs);
    out.insert(out.end(), part.begin(), part.end());
    clock.AdvanceMs(1);
  }
  win32::ManualClock::WaitForTimedWaiters(1);
  return out;
}

}  // namespace

TEST(AdvSoundChannels, LoadTakesTheSoundPrefetchedForItsFileKindAndSlot) {
  SoundWorld world;
  world.Write("a.wav", ToneWav(0.1, 1000));
  CSystemData data;
  data.ResetSettings();
  CAdvSoundChannels ch(&data);
  ch.Prefetch(1, 3, "a.wav");
  ch.Prefetch(1, 3, "a.wav");  // queued once
  ch.Prefetch(1, 4, "a.wav");
  ch.Prefetch(0, 3, "a.wav");
  ch.Prefetch(1, 5, "missing.wav");
  ASSERT_TRUE(WaitFor([&] { return AllPrepared(ch, 4); }));

  // Without the file only what the loader opened can still play.
  std::remove("a.wav");
  EXPECT_TRUE(ch.Load(1, 3, "a.wav"));
  ASSERT_NE(ch.GetSound(1, 3), nullptr);
  EXPECT_TRUE(ch.GetSound(1, 3)->IsOpen());
  EXPECT_EQ(ch.GetPreparedFlags().size(), 3u);
  EXPECT_TRUE(ch.Play(1, 3, 1, 0, 0.0));
  EXPECT_TRUE(ch.GetSound(1, 3)->IsPlay());

  // The same file for a slot it was not prefetched for is opened anew; the
  // prefetched ones stay queued.
  EXPECT_FALSE(ch.Load(1, 6, "a.wav"));
  EXPECT_EQ(ch.GetPreparedFlags().size(), 3u);
  ASSERT_NE(ch.GetSound(1, 6), nullptr);
  EXPECT_FALSE(ch.GetSound(1, 6)->IsOpen());

  // A prepared sound whose open failed is taken, and Load says it is not open;
  // the channel keeps the closed sound and the name.
  EXPECT_FALSE(ch.Load(1, 5, "missing.wav"));
  EXPECT_EQ(ch.GetPreparedFlags().size(), 2u);
  ASSERT_NE(ch.GetSound(1, 5), nullptr);
  EXPECT_FALSE(ch.GetSound(1, 5)->IsOpen());
  EXPECT_EQ(ch.CaptureState().Channel(1, 5).m_FileName, "missing.wav");

  EXPECT_TRUE(ch.Load(0, 3, "a.wav"));
  ch.ClearPrefetch();
  EXPECT_TRUE(ch.GetPreparedFlags().empty());
  // A new Load of a loaded channel releases the sound it had.
  EXPECT_FALSE(ch.Load(0, 3, "a.wav"));
  EXPECT_FALSE(ch.GetSound(0, 3)->IsOpen());
}

// Loads that take requests the loader has not reached (one of them the next
// it would open) leave it going on with the rest, in order.
TEST(AdvSoundChannels, LoadsOfRequestsNotYetOpenedLeaveTheLoaderOnTheRest) {
  SoundWorld world;
  const int kFiles = 12;
  for (int i = 0; i < kFiles; ++i) world.Write("r" + std::to_string(i) + ".wav", ToneWav(0.02, 500));
  CSystemData data;
  data.ResetSettings();
  CAdvSoundChannels ch(&data);
  for (int i = 0; i < kFiles; ++i) ch.Prefetch(1, i, "r" + std::to_string(i) + ".wav");
  // The loader opens one a pass, 5 ms apart: these Loads overtake it.
  for (int i = 0; i < kFiles / 2; ++i) EXPECT_TRUE(ch.Load(1, i, "r" + std::to_string(i) + ".wav")) << i;
  ch.Prefetch(2, 0, "r0.wav");
  ASSERT_TRUE(WaitFor([&] { return AllPrepared(ch, kFiles / 2 + 1); }));
  for (int i = kFiles / 2; i < kFiles; ++i) EXPECT_TRUE(ch.Load(1, i, "r" + std::to_string(i) + ".wav")) << i;
  EXPECT_TRUE(ch.Load(2, 0, "r0.wav"));
  EXPECT_TRUE(ch.GetPreparedFlags().empty());
}

TEST(AdvSoundChannels, TheLoaderOpensRequestsInOrderAtLowestPriorityAndWakesForNewOnes) {
  SoundWorld world;
  const int kFiles = 8;
  for (int i = 0; i < kFiles; ++i) world.Write("s" + std::to_string(i) + ".wav", ToneWav(0.05, 500));
  CSystemData data;
  data.ResetSettings();
  CAdvSoundChannels ch(&data);
  EXPECT_EQ(ch.GetLoaderThread()->GetPriority(), THREAD_PRIORITY_LOWEST);
  for (int i = 0; i < kFiles; ++i) ch.Prefetch(i % 3, i, "s" + std::to_string(i) + ".wav");
  // Every state seen on the way is a run of opened requests followed by
  // unopened ones.
  bool ordered = true;
  ASSERT_TRUE(WaitFor([&] {
    std::vector<bool> flags = ch.GetPreparedFlags();
    for (size_t i = 1; i < flags.size(); ++i) ordered = ordered && (flags[i - 1] || !flags[i]);
    return AllPrepared(ch, kFiles);
  }));
  EXPECT_TRUE(ordered);
  // An idle loader wakes for a new request.
  usleep(20000);
  ch.Prefetch(2, 29, "s0.wav");
  EXPECT_TRUE(WaitFor([&] { return AllPrepared(ch, kFiles + 1); }));
  for (int i = 0; i < kFiles; ++i) EXPECT_TRUE(ch.Load(i % 3, i, "s" + std::to_string(i) + ".wav")) << i;
  EXPECT_EQ(ch.GetPreparedFlags().size(), 1u);
}

TEST(AdvSoundChannels, DestructionStopsTheLoaderIdleOrBusy) {
  SoundWorld world;
  world.Write("a.wav", ToneWav(0.05, 500));
  for (bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "requests pending" : "idle");
    CSystemData data;
    data.ResetSettings();
    const size_t before = CThreadManager::GetInstance()->GetCount();
    auto ch = std::make_unique<CAdvSoundChannels>(&data);
    EXPECT_EQ(CThreadManager::GetInstance()->GetCount(), before + 1);
    if (busy) {
      for (int i = 0; i < 200; ++i) ch->Prefetch(i / 30 % 3, i % 30, i % 2 ? "a.wav" : "missing" + std::to_string(i));
      ASSERT_TRUE(WaitFor([&]() -> bool { return ch->GetPreparedFlags()[0]; }));
    }
    RunAdvancing(nullptr, [&] { ch.reset(); });
    EXPECT_EQ(CThreadManager::GetInstance()->GetCount(), before);
  }
}

TEST(AdvSoundChannels, VolumesAndPansAreScaledThroughTheSettings) {
  SoundWorld world;
  ASSERT_EQ(mkdir("voice", 0755), 0);
  for (const char* f : {"m.wav", "voice/hk_01.wav", "voice/zz.wav", "voice/bad_1.wav"}) world.Write(f, ToneWav(0.05, 500));
  world.Write("voice_type.ini", "#type,3\nhk_\n##\n#type,5000\nbad_\n##\n");
  struct Case {
    const char* what;
    int32_t kind;
    const char* file;
    int32_t volume;
    int32_t pan;
    int32_t setting;      // ConfigData[8 + kind]
    int32_t typeVolume;   // ConfigData[103]
    int32_t expected;     // the sound object's volume
    bool logged;
  };
  const Case cases[] = {
      {"music at the default setting", 0, "m.wav", 100, -30, 80, 100, 800, false},
      {"music, both divisions truncate", 0, "m.wav", 55, 7, 33, 100, 180, false},
      {"sound effect at full", 1, "m.wav", 100, 100, 100, 100, 1000, false},
      {"sound effect, small product", 1, "m.wav", 7, -100, 50, 100, 30, false},
      {"voice of type 3", 2, "voice\\hk_01.wav", 100, 0, 80, 50, 400, false},
      {"voice, the type volume truncates after the setting", 2, "voice\\hk_01.wav", 99, 0, 33, 33, 100, false},
      {"voice of type 3 switched off", 2, "voice\\hk_01.wav", 100, 0, 80, 0, 0, false},
      {"voice of type 0", 2, "voice\\zz.wav", 90, 10, 80, 0, 720, false},
      {"voice whose type lies outside the settings reads type 0", 2, "voice\\bad_1.wav", 90, 0, 80, 0, 720, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSystemData data;
    data.ResetSettings();
    data.LoadVoiceTypeTable("voice_type.ini");
    data.ConfigData[8 + c.kind] = c.setting;
    data.ConfigData[103] = c.typeVolume;
    CAdvSoundChannels ch(&data);
    LogCapture log;
    ASSERT_TRUE(ch.Load(c.kind, 7, c.file));
    EXPECT_TRUE(ch.SetVolume(c.kind, 7, c.volume));
    EXPECT_TRUE(ch.SetPan(c.kind, 7, c.pan));
    EXPECT_EQ(ch.GetSound(c.kind, 7)->GetVolume(), c.expected);
    EXPECT_EQ(ch.GetSound(c.kind, 7)->GetPan(), c.pan * 10);
    EXPECT_EQ(log.Count() > 0, c.logged);
    // The script's own values are what the channel keeps.
    CSoundChannelSaveState s = ch.CaptureState();
    EXPECT_EQ(s.Channel(c.kind, 7).m_Volume, c.volume);
    EXPECT_EQ(s.Channel(c.kind, 7).m_Pan, c.pan);
  }
}

TEST(AdvSoundChannels, ChangedSettingsReapplyEveryLoadedChannel) {
  SoundWorld world;
  world.Write("m.wav", ToneWav(0.05, 500));
  CSystemData data;
  data.ResetSettings();
  CAdvSoundChannels ch(&data);
  // A volume set before the load is kept and applied by the next change.
  EXPECT_FALSE(ch.SetVolume(1, 2, 40));
  ASSERT_TRUE(ch.Load(1, 2, "m.wav"));
  ASSERT_TRUE(ch.Load(1, 29, "m.wav"));
  ASSERT_TRUE(ch.Load(0, 0, "m.wav"));
  ch.SetVolume(1, 29, 100);
  ch.SetVolume(0, 0, 100);
  EXPECT_EQ(ch.GetSound(1, 29)->GetVolume(), 1000);
  data.ConfigData[9] = 50;
  data.NotifyChanged();
  EXPECT_EQ(ch.GetSound(1, 2)->GetVolume(), 200);
  EXPECT_EQ(ch.GetSound(1, 29)->GetVolume(), 500);
  EXPECT_EQ(ch.GetSound(0, 0)->GetVolume(), 800);
}

TEST(AdvSoundChannels, ChannelsOutsideTheRangeAreIgnoredWithALogLine) {
  SoundWorld world;
  world.Write("m.wav", ToneWav(0.05, 500));
  CSystemData data;
  data.ResetSettings();
  CAdvSoundChannels ch(&data);
  struct Bad {
    int32_t kind;
    int32_t slot;
  };
  const Bad bad[] = {{-1, 0}, {3, 0}, {0, -1}, {0, 30}, {2, 30}, {1, INT32_MIN}, {INT32_MAX, INT32_MAX}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(std::to_string(b.kind) + " " + std::to_string(b.slot));
    LogCapture log;
    EXPECT_FALSE(ch.Load(b.kind, b.slot, "m.wav"));
    EXPECT_FALSE(ch.SetVolume(b.kind, b.slot, 50));
    EXPECT_FALSE(ch.SetPan(b.kind, b.slot, 50));
    EXPECT_FALSE(ch.FadeVolume(b.kind, b.slot, 50, 10));
    EXPECT_FALSE(ch.FadePan(b.kind, b.slot, 50, 10));
    EXPECT_FALSE(ch.Play(b.kind, b.slot, 0, 0, 0.0));
    EXPECT_FALSE(ch.Stop(b.kind, b.slot, 0));
    ch.Release(b.kind, b.slot);
    ch.Prefetch(b.kind, b.slot, "m.wav");
    EXPECT_EQ(ch.GetSound(b.kind, b.slot), nullptr);
    const std::string where = "[kind:" + std::to_string(b.kind) + "][slot:" + std::to_string(b.slot) + "]";
    EXPECT_EQ(log.Lines(), (Lines{
                               "CAdvSoundChannels::Load() チャンネルの番号が範囲外です。" + where,
                               "CAdvSoundChannels::SetVolume() チャンネルの番号が範囲外です。" + where,
                               "CAdvSoundChannels::SetPan() チャンネルの番号が範囲外です。" + where,
                               "CAdvSoundChannels::FadeVolume() チャンネルの番号が範囲外です。" + where,
                               "CAdvSoundChannels::FadePan() チャンネルの番号が範囲外です。" + where,
                               "CAdvSoundChannels::Play() チャンネルの番号が範囲外です。" + where,
                               "CAdvSoundChannels::Stop() チャンネルの番号が範囲外です。" + where,
                               "CAdvSoundChannels::Release() チャンネルの番号が範囲外です。" + where,
                               "CAdvSoundChannels::Prefetch() チャンネルの番号が範囲外です。" + where,
                               "CAdvSoundChannels::GetSound() チャンネルの番号が範囲外です。" + where,
                           }));
  }
  for (int32_t kind : {-1, 3}) {
    LogCapture log;
    EXPECT_FALSE(ch.StopAll(kind, 0));
    ch.ReleaseAll(kind);
    EXPECT_EQ(log.Count(), 2u);
  }
  EXPECT_TRUE(ch.GetPreparedFlags().empty());
  // Nothing of the valid channels changed.
  CSoundChannelSaveState s = ch.CaptureState();
  for (const CSoundChannelRecord& r : s.m_Channels) {
    EXPECT_TRUE(r.m_FileName.empty());
    EXPECT_EQ(r.m_Volume, 0);
    EXPECT_EQ(r.m_Pan, 0);
    EXPECT_FALSE(r.m_Looping);
  }
}

TEST(AdvSoundChannels, TheRecordsFollowPlayStopAndRelease) {
  SoundWorld world;
  world.Write("m.wav", ToneWav(0.05, 500));
  CSystemData data;
  data.ResetSettings();
  CAdvSoundChannels ch(&data);
  // Without a sound the values are kept and the answers are false.
  EXPECT_FALSE(ch.Play(2, 4, 0, 0, 0.0));
  EXPECT_FALSE(ch.SetPan(2, 4, -3));
  EXPECT_TRUE(ch.CaptureState().Channel(2, 4).m_Looping);
  EXPECT_FALSE(ch.Stop(2, 4, 0));
  EXPECT_FALSE(ch.CaptureState().Channel(2, 4).m_Looping);

  ASSERT_TRUE(ch.Load(2, 4, "m.wav"));
  ch.SetVolume(2, 4, 70);
  EXPECT_TRUE(ch.Play(2, 4, 0, 0, 0.0));
  EXPECT_TRUE(ch.GetSound(2, 4)->IsLoop());
  EXPECT_TRUE(ch.CaptureState().Channel(2, 4).m_Looping);
  EXPECT_TRUE(ch.Play(2, 4, 1, 0, 0.0));
  EXPECT_FALSE(ch.CaptureState().Channel(2, 4).m_Looping);
  EXPECT_TRUE(ch.Play(2, 4, 0, 0, 0.0));
  ASSERT_TRUE(ch.Load(1, 0, "m.wav"));
  ASSERT_TRUE(ch.Play(1, 0, 0, 0, 0.0));
  // Stop all with fade 0 stops every slot of the kind at once; other kinds play on.
  EXPECT_TRUE(ch.StopAll(2, 0));
  EXPECT_FALSE(ch.GetSound(2, 4)->IsPlay());
  EXPECT_TRUE(ch.GetSound(1, 0)->IsPlay());
  EXPECT_FALSE(ch.CaptureState().Channel(2, 4).m_Looping);

  ch.Play(2, 4, 0, 0, 0.0);
  ch.Release(2, 4);
  EXPECT_EQ(ch.GetSound(2, 4), nullptr);
  const CSoundChannelRecord r = ch.CaptureState().Channel(2, 4);
  EXPECT_FALSE(r.m_Looping);
  EXPECT_TRUE(r.m_FileName.empty());
  EXPECT_EQ(r.m_Volume, 70);
  EXPECT_EQ(r.m_Pan, -3);
  ch.Reset();
  EXPECT_EQ(ch.GetSound(1, 0), nullptr);
}

TEST(AdvSoundChannels, FadesOfAllChannelsReturnToTheStoredVolumes) {
  SoundWorld world;
  world.Write("m.wav", ToneWav(1.0, 500));
  CSystemData data;
  data.ResetSettings();
  CAdvSoundChannels ch(&data);
  ASSERT_TRUE(ch.Load(0, 1, "m.wav"));
  ASSERT_TRUE(ch.Load(1, 2, "m.wav"));
  ASSERT_TRUE(ch.Load(2, 3, "m.wav"));
  ch.SetVolume(0, 1, 100);
  ch.SetVolume(1, 2, 50);
  ch.SetVolume(2, 3, 100);
  ch.Play(0, 1, 0, 0, 0.0);
  ch.Play(1, 2, 0, 0, 0.0);
  auto clock = std::make_unique<win32::ManualClock>(1000);
  ch.FadeOutAll(300);
  Step(world, *clock, 400);
  for (auto [k, s] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 3}}) {
    EXPECT_EQ(ch.GetSound(k, s)->GetVolume(), 0) << k;
  }
  // Fading out keeps them playing and keeps the stored volumes.
  EXPECT_TRUE(ch.GetSound(0, 1)->IsPlay());
  EXPECT_EQ(ch.CaptureState().Channel(1, 2).m_Volume, 50);
  data.ConfigData[8] = 40;  // the fade back uses the settings of now
  ch.FadeInAll(300);
  Step(world, *clock, 400);
  EXPECT_EQ(ch.GetSound(0, 1)->GetVolume(), 400);
  EXPECT_EQ(ch.GetSound(1, 2)->GetVolume(), 500);
  EXPECT_EQ(ch.GetSound(2, 3)->GetVolume(), 800);
  // A volume fade of one channel and a timed stop.
  EXPECT_TRUE(ch.FadeVolume(1, 2, 20, 150));
  EXPECT_TRUE(ch.FadePan(1, 2, -50, 150));
  EXPECT_TRUE(ch.Stop(0, 1, 150));
  Step(world, *clock, 250);
  EXPECT_EQ(ch.GetSound(1, 2)->GetVolume(), 200);
  EXPECT_EQ(ch.GetSound(1, 2)->GetPan(), -500);
  EXPECT_FALSE(ch.GetSound(0, 1)->IsPlay());
  EXPECT_FALSE(ch.CaptureState().Channel(0, 1).m_Looping);
  clock.reset();
}

TEST(AdvSoundChannels, ASavedStateBringsLoopingChannelsBackFadingInAndOthersSilent) {
  SoundWorld world;
  const int16_t kLevel = 8000;
  world.Write("loop.wav", ToneWav(2.0, kLevel));
  world.Write("once.wav", ToneWav(2.0, kLevel));
  CScriptPlayerSaveState saved;
  {
    CSystemData data;
    data.ResetSettings();
    CAdvSoundChannels ch(&data);
    ASSERT_TRUE(ch.Load(0, 2, "loop.wav"));
    ch.SetVolume(0, 2, 100);
    ch.SetPan(0, 2, 0);
    ASSERT_TRUE(ch.Play(0, 2, 0, 0, 0.5));
    ASSERT_TRUE(ch.Load(1, 1, "once.wav"));
    ch.SetVolume(1, 1, 50);
    ch.SetPan(1, 1, -20);
    ASSERT_TRUE(ch.Play(1, 1, 1, 0, 0.0));
    ASSERT_TRUE(ch.Load(2, 29, "once.wav"));  // loaded, never played
    ch.SetVolume(2, 29, 30);
    saved.m_SoundChannels = ch.CaptureState();
  }
  EXPECT_NEAR(saved.m_SoundChannels.Channel(0, 2).m_Position, 0.5, 0.001);
  // Through the save file's bytes.
  CMemoryArchive ar(true);
  saved.Serialize(ar);
  ar.SetStoring(false);
  CScriptPlayerSaveState back;
  back.Serialize(ar);
  ASSERT_EQ(ar.GetRemaining(), 0u);

  CSystemData data;
  data.ResetSettings();
  auto ch = std::make_unique<CAdvSoundChannels>(&data);
  ch->Load(1, 7, "once.wav");  // a channel the saved state does not name goes
  auto clock = std::make_unique<win32::ManualClock>(5000);
  ch->RestoreState(back.m_SoundChannels);
  EXPECT_EQ(ch->GetSound(1, 7), nullptr);

  CSoundObject* music = ch->GetSound(0, 2);
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlay());
  EXPECT_TRUE(music->IsLoop());
  EXPECT_EQ(music->GetVolume(), 0);
  EXPECT_NEAR(music->GetCurrentPos(), 0.5, 0.001);
  CSoundObject* once = ch->GetSound(1, 1);
  ASSERT_NE(once, nullptr);
  EXPECT_FALSE(once->IsPlay());
  EXPECT_EQ(once->GetVolume(), 500);
  EXPECT_EQ(once->GetPan(), -200);
  ASSERT_NE(ch->GetSound(2, 29), nullptr);
  EXPECT_FALSE(ch->GetSound(2, 29)->IsPlay());

  // Heard: silence at first, the music alone rising to its volume of 800.
  const double first = Level(Step(world, *clock, 5));
  std::vector<int16_t> rest = Step(world, *clock, 600);
  const uint32_t perMs = dsound::GetOutputRate(world.Device()) / 1000;
  const double middle = Level(std::vector<int16_t>(rest.begin() + 240 * perMs * 2, rest.begin() + 260 * perMs * 2));
  const double last = Level(std::vector<int16_t>(rest.end() - 20 * perMs * 2, rest.end()));
  const double full = kLevel * std::pow(10.0, CSoundObject::VolumeToRaw(800) / 2000.0);
  EXPECT_LT(first, full * 0.05);
  EXPECT_GT(middle, first);
  EXPECT_LT(middle, last);
  EXPECT_NEAR(last, full, full * 0.02 + 2);
  EXPECT_EQ(music->GetVolume(), 800);

  const CSoundChannelSaveState again = ch->CaptureState();
  for (int i = 0; i < CSoundChannelSaveState::kChannels; ++i) {
    const CSoundChannelRecord& a = again.m_Channels[i];
    const CSoundChannelRecord& b = back.m_SoundChannels.m_Channels[i];
    EXPECT_EQ(a.m_FileName, b.m_FileName) << i;
    EXPECT_EQ(a.m_Looping, b.m_Looping) << i;
    EXPECT_EQ(a.m_Volume, b.m_Volume) << i;
    EXPECT_EQ(a.m_Pan, b.m_Pan) << i;
  }
  clock.reset();
  ch.reset();
}

namespace {

// A stand-in player whose pre-step prefetches go to real channels.
class ChannelPlayer : public FakePlayer {
 public:
  using FakePlayer::FakePlayer;
  void Attach(CAdvSoundChannels* channels) {
    m_pSoundChannels = channels;
    m_pChannels = channels;
  }
  IAdvSoundPrefetch* GetSoundPrefetch() override { return m_pChannels; }

 private:
  CAdvSoundChannels* m_pChannels = nullptr;
};

}  // namespace

TEST(AdvSoundChannels, ScriptCommandsPlayPrefetchedSoundsAndRecordFailedOnes) {
  SoundWorld world;
  GameFolder game;  // the current folder from here on
  ASSERT_TRUE(game.WriteFile("m.wav", ToneWav(0.5, 1000)));
  ASSERT_TRUE(game.WriteFile("v.wav", ToneWav(0.5, 1000)));
  ASSERT_TRUE(game.WriteFile("sound_view.ini", "missing.wav,a,b,0,0,0,0,0,0,0,0,0,0,0,0\n"));
  ASSERT_EQ(WriteScriptFile(game, "s.txt", R"(
1 nop
10 wait
11 bgm_play a0=1 a1=100 a2=-10 s0="m.wav"
12 se_play a0=2 a1=50 a2=20 a4=0 s0="missing.wav"
13 voice_play a0=0 a1=100 a4=1 s0="v.wav"
)"),
            "");
  CScriptTranslatorFactory factory;
  ChannelPlayer player(&factory);
  factory.SetOwner(&player);
  player.m_SystemData.ResetSettings();
  player.m_SystemData.LoadSoundViewTable("sound_view.ini");
  CAdvSoundChannels channels(&player.m_SystemData);
  player.Attach(&channels);
  ASSERT_TRUE(player.m_Control.Load("s.txt"));

  // The wait's look-ahead has the loader open the three sounds.
  PrepareCommand(player.m_Control.FindById(10), &player);
  ASSERT_TRUE(WaitFor([&] { return AllPrepared(channels, 3); }));
  // Only what the loader opened can still play.
  std::remove("m.wav");
  ASSERT_NE(player.m_Control.JumpTo(11), nullptr);
  // All three answer 2: one frame plays them, the next ends the script.
  EXPECT_TRUE(player.m_Control.Execute());
  EXPECT_FALSE(player.m_Control.Execute());
  EXPECT_TRUE(channels.GetPreparedFlags().empty());

  CSoundObject* music = channels.GetSound(0, 1);
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlay());
  EXPECT_TRUE(music->IsLoop());
  EXPECT_EQ(music->GetVolume(), 800);
  EXPECT_EQ(music->GetPan(), -100);
  CSoundObject* voice = channels.GetSound(2, 1);
  ASSERT_NE(voice, nullptr);
  EXPECT_TRUE(voice->IsPlay());
  EXPECT_FALSE(voice->IsLoop());
  // The sound effect that could not be opened is loaded but silent, and
  // recorded with its volume, pan and looping flag; the music room knows it.
  ASSERT_NE(channels.GetSound(1, 2), nullptr);
  EXPECT_FALSE(channels.GetSound(1, 2)->IsOpen());
  const CSoundChannelSaveState s = channels.CaptureState();
  const CSoundChannelRecord& se = s.m_Channels[1 * 30 + 2];
  EXPECT_EQ(se.m_FileName, "missing.wav");
  EXPECT_EQ(se.m_Volume, 50);
  EXPECT_EQ(se.m_Pan, 20);
  EXPECT_TRUE(se.m_Looping);
  EXPECT_EQ(player.m_SystemData.m_SoundFlags[0], 1);
  EXPECT_TRUE(s.m_Channels[0 * 30 + 1].m_Looping);
  EXPECT_FALSE(s.m_Channels[2 * 30 + 1].m_Looping);
  EXPECT_EQ(player.Take(), Lines{"stop voice list"});
}
