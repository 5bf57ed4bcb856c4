// The game system's own sounds (cursor, decide, cancel) on a manually mixed
// sound device: the volume the sound-effect setting gives them and the level
// they are heard at.
#include <cmath>

#include "game_system_fixtures.h"
#include "platform/dsound/dsound_test_hooks.h"
#include "sound/direct_sound.h"
#include "sound/sound_object.h"

namespace game_system_test {
namespace {

// WAV fields are little-endian, so the low byte goes first: 0x1234 is stored as 34 12.
void Put16(std::string& s, uint16_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// A 44100 Hz 16-bit stereo PCM WAV whose every sample is level.
std::string LevelWav(int16_t level, uint32_t frames) {
  std::string s = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36, plus 4 bytes per frame.
  Put32(s, 36 + frames * 4);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, 2);
  Put32(s, 44100);
  Put32(s, 44100 * 4);
  Put16(s, 4);
  Put16(s, 16);
  s += "data";
  Put32(s, frames * 4);
  for (uint32_t i = 0; i < frames * 2; ++i) Put16(s, uint16_t(level));
  return s;
}

class SystemSoundTest : public GameSystemTest {
 protected:
  void SetUp() override {
    GameSystemTest::SetUp();
    dsound::ResetTestHooks();
    // Has to follow the reset, which would undo it. Sound now advances only when Pull asks for
    // frames.
    dsound::SetManualMixing(true);
    ASSERT_TRUE(CDirectSoundManager::GetInstance()->Initialize(nullptr, nullptr));
  }
  void TearDown() override {
    // The base fixture is torn down while the sound manager is still initialized.
    GameSystemTest::TearDown();
    CDirectSoundManager::GetInstance()->Finalize(nullptr);
    dsound::ResetTestHooks();
  }
  std::vector<int16_t> Pull(uint32_t frames) {
    // Two samples per frame, left and right interleaved.
    std::vector<int16_t> out(size_t(frames) * 2);
    CDirectSound* d = CDirectSoundManager::GetInstance()->Find(nullptr);
    EXPECT_TRUE(d && dsound::PullFrames(d->GetInterface(), out.data(), frames));
    return out;
  }
};

// Volume = ConfigData[9] x 500 / 100 on the 0..1000 scale, pan 0, once.
TEST_F(SystemSoundTest, SystemSoundsPlayAtHalfTheSoundEffectSetting) {
  ASSERT_TRUE(game.WriteFile("sys/cursor.wav", LevelWav(12000, 2205)));
  ASSERT_TRUE(game.WriteFile("sys/decide.wav", LevelWav(6000, 2205)));
  Make();
  system->LoadCursorSound("sys\\cursor.wav");
  system->LoadDecideSound("sys\\decide.wav");
  struct Case {
    // 33 gives 33 x 500 / 100 = 165.
    int setting, volume;
  } cases[] = {{100, 500}, {60, 300}, {33, 165}, {0, 0}};
  for (const Case& c : cases) {
    system->GetSystemData().ConfigData[9] = c.setting;
    for (bool cursor : {true, false}) {
      SCOPED_TRACE(std::string(cursor ? "cursor" : "decide") + " at setting " + std::to_string(c.setting));
      CSoundObject& sound = cursor ? system->GetCursorSound() : system->GetDecideSound();
      if (cursor)
        system->PlayCursorSound();
      else
        system->PlayDecideSound();
      EXPECT_EQ(sound.GetVolume(), c.volume);
      EXPECT_EQ(sound.GetPan(), 0);
      EXPECT_TRUE(sound.IsPlay());
      const long raw = CSoundObject::VolumeToRaw(c.volume);
      const int level = cursor ? 12000 : 6000;
      // The raw volume is in hundredths of a decibel, hence the division by 2000: -600 would scale
      // 12000 to about 6014. At -10000 the sound is silent.
      const int heard = raw <= -10000 ? 0 : int(std::lround(level * std::pow(10.0, raw / 2000.0)));
      // Takes the sound's whole length of 2205 frames, so a looping sound would be heard in the
      // next pull.
      EXPECT_NEAR(Pull(2205)[1000], heard, 1);
      EXPECT_EQ(Pull(64), std::vector<int16_t>(128, 0)) << "played once";
    }
  }
}

}  // namespace
}  // namespace game_system_test
