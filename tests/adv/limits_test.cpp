// Script values at the int limits reaching the player: channel volumes and
// pans, a message's voice volume and pan, settings read from a damaged file,
// and layer offsets. Each gives the level or place a sound computation gives
// (a huge volume used to wrap and play silent, an offset to flip sides).
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../sound/sound_fixtures.h"
#include "adv/adv_sound_channels.h"
#include "adv/message_text.h"
#include "command_fixture.h"
#include "files/system_data.h"
#include "sound/sound_object.h"

using namespace sound_test;

namespace {

std::string Tone() { return MakeWav(WavLayout{}, Bytes(std::vector<int16_t>(size_t(2205) * 2, 500))); }

TEST(AdvLimits, ChannelVolumesAndPansAreKeptToTheirRanges) {
  SoundWorld world;
  world.Write("m.wav", Tone());
  struct Case {
    const char* what;
    int32_t kind;
    int32_t volume, pan;
    int32_t setting;     // ConfigData[8 + kind]
    int32_t typeVolume;  // ConfigData[100], the voice type 0 volume
    int32_t expected, expectedPan;
    int32_t keptVolume, keptPan;
  } const cases[] = {
      {"music at INT32_MAX", 0, INT32_MAX, INT32_MAX, 80, 100, 800, 1000, 100, 100},
      {"music at INT32_MIN", 0, INT32_MIN, INT32_MIN, 80, 100, 0, -1000, 0, -100},
      {"sound effect just past the range", 1, 101, -101, 100, 100, 1000, -1000, 100, -100},
      {"voice at INT32_MAX", 2, INT32_MAX, 5, 100, 100, 1000, 50, 100, 5},
      // Settings from a damaged file: the products do not wrap, the level
      // stays within the sound's scale.
      {"music setting INT32_MAX", 0, 100, 0, INT32_MAX, 100, 1000, 0, 100, 0},
      {"music setting negative", 0, 100, 0, -80, 100, 0, 0, 100, 0},
      {"voice type volume INT32_MAX", 2, 50, 0, INT32_MAX, INT32_MAX, 1000, 0, 50, 0},
      {"voice type volume INT32_MIN", 2, 50, 0, 100, INT32_MIN, 0, 0, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSystemData data;
    data.ResetSettings();
    data.ConfigData[8 + c.kind] = c.setting;
    data.ConfigData[100] = c.typeVolume;
    CAdvSoundChannels ch(&data);
    ASSERT_TRUE(ch.Load(c.kind, 3, "m.wav"));
    EXPECT_TRUE(ch.SetVolume(c.kind, 3, c.volume));
    EXPECT_TRUE(ch.SetPan(c.kind, 3, c.pan));
    EXPECT_EQ(ch.GetSound(c.kind, 3)->GetVolume(), c.expected);
    EXPECT_EQ(ch.GetSound(c.kind, 3)->GetPan(), c.expectedPan);
    CSoundChannelSaveState s = ch.CaptureState();
    EXPECT_EQ(s.Channel(c.kind, 3).m_Volume, c.keptVolume);
    EXPECT_EQ(s.Channel(c.kind, 3).m_Pan, c.keptPan);
    // The fades take the same values.
    EXPECT_TRUE(ch.FadeVolume(c.kind, 3, c.volume, 0));
    EXPECT_TRUE(ch.FadePan(c.kind, 3, c.pan, 0));
    EXPECT_EQ(ch.CaptureState().Channel(c.kind, 3).m_Volume, c.keptVolume);
    EXPECT_EQ(ch.CaptureState().Channel(c.kind, 3).m_Pan, c.keptPan);
  }
}

TEST(AdvLimits, AMessageVoiceIsPlayedWithinItsRanges) {
  SoundWorld world;
  world.Write("v.wav", Tone());
  struct Case {
    const char* what;
    int32_t volume, pan;
    int32_t setting, typeVolume;  // ConfigData[10], ConfigData[100]
    int32_t expected, expectedPan;
  } const cases[] = {
      {"in range", 50, -20, 80, 100, 400, -200},
      {"INT32_MAX", INT32_MAX, INT32_MAX, 80, 100, 800, 1000},
      {"INT32_MIN", INT32_MIN, INT32_MIN, 80, 100, 0, -1000},
      {"settings at INT32_MAX", 100, 0, INT32_MAX, INT32_MAX, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSystemData data;
    data.ResetSettings();
    data.ConfigData[10] = c.setting;
    data.ConfigData[100] = c.typeVolume;
    CMessageRecord record;
    record.m_VoiceFile = "v.wav";
    record.m_VoiceType = 0;
    record.m_VoiceVolume = c.volume;
    record.m_VoicePan = c.pan;
    CSoundObject sound;
    EXPECT_TRUE(PlayMessageVoice(&sound, &data, record));
    EXPECT_EQ(sound.GetVolume(), c.expected);
    EXPECT_EQ(sound.GetPan(), c.expectedPan);
    sound.Stop();
  }
}

}  // namespace

// Points compared and printed by the expectations (found by argument lookup).
static bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
static std::ostream& operator<<(std::ostream& o, const POINT& p) { return o << "(" << p.x << ", " << p.y << ")"; }

namespace player_test {
namespace {

class AdvLimitsOnLayers : public CommandTest {};

TEST_F(AdvLimitsOnLayers, OffsetsAtTheLimitsPlaceTheLayerAtTheFarSide) {
  WritePicture("chara", 300, 500, [](int, int) { return 0xC04040u; }, [](int, int) { return 255; });
  struct Case {
    const char* what;
    std::string command;
    int layer;
    POINT at;
  } const cases[] = {
      // (800 - 300) / 2 + INT32_MAX and 100 + INT32_MAX pass the int range;
      // the left side's 250 - 170 + INT32_MIN stays inside it.
      {"layer, centred", "layer_image a0=1 a1=2147483647 a2=2147483647 a3=20", 20, {INT32_MAX, INT32_MAX}},
      {"layer, left of centre", "layer_image a0=2 a1=-2147483648 a2=-2147483648 a3=20", 20,
       {INT32_MIN + 80, -2147483548}},
      {"layer, right of centre", "layer_image a0=3 a1=2147483647 a2=0 a3=20", 20, {INT32_MAX, 100}},
      {"right character", "char_image a0=2 a2=2147483647 a3=5", 300, {INT32_MAX, 5}},
      {"left character", "char_image a0=1 a2=-2147483648 a3=5", 400, {INT32_MIN + 80, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Play("10 " + c.command + " s0=\"chara.bmp\"\n11 wait a0=5000\n");
    Step();
    EXPECT_EQ(Layers().GetPos(c.layer), c.at);
  }
}

TEST_F(AdvLimitsOnLayers, AVoiceListPlaysWithinTheVolumeScale) {
  std::filesystem::create_directories("voice");
  std::ofstream("voice/a01.ogg", std::ios::binary) << sound_test::EncodeOgg(std::vector<float>(2205, 0.2f), 1, 22050);
  struct Case {
    int32_t setting, typeVolume;  // ConfigData[10], ConfigData[100]
    int expected;
  } const cases[] = {{80, 100, 800}, {INT32_MAX, INT32_MAX, 1000}, {INT32_MIN, 100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    m_SystemData.ConfigData[10] = c.setting;
    m_SystemData.ConfigData[100] = c.typeVolume;
    Play("10 voice_list s0=\"a01\\n\"\n11 wait a0=5000\n");
    Step();
    EXPECT_EQ(m_pPlayer->GetVoiceListSound()->GetVolume(), c.expected);
  }
}

}  // namespace
}  // namespace player_test
