// The scene factory, the fade-and-jump scenes, the system sounds, the game's
// action bindings and the developer overlay's figures, on a main object built
// without a window (no Direct3D device: the renderer answers false and draws
// nothing) but with the sound device the loop base brings up, mixed only when
// the test pulls frames. Without an application there is no timer service, so
// a fade reaches its end at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "adv/adv_sound_channels.h"
#include "adv/script_player.h"
#include "app/scene_controller.h"
#include "app/stage_fixtures.h"
#include "game/debug_info_overlay.h"
#include "game/game_actions.h"
#include "game/game_main.h"
#include "scenes/game_scene_factory.h"
#include "game/game_test_hooks.h"
#include "scenes/game/story_flow_scene.h"
#include "game_sound_fixture.h"
#include "platform/dsound/dsound_test_hooks.h"
#include "scripting/game_system_scene.h"
#include "sound/direct_sound.h"
#include "sound/sound_object.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

Journal* g_Journal = nullptr;

// Scenes 0-19 belong to other layers: probes stand in for them here.
CStageObject* MakeProbe(CGameMain*, int id) {
  if (!g_Journal || id < 0 || id > 19) return nullptr;
  g_Journal->Add("create " + std::to_string(id));
  return new Probe(g_Journal, std::to_string(id));
}

class FadeJumpTest : public ::testing::Test {
 protected:
  FadeJumpTest() {
    std::string dir = "/tmp/game_scene_XXXXXX";
    if (mkdtemp(dir.data())) m_Data = dir;
    setenv("XDG_DATA_HOME", m_Data.c_str(), 1);
    g_Journal = &j;
    SetGameSceneMaker(&MakeProbe);
    // As the program entry does: the loop base then holds the sound device.
    dsound::ResetTestHooks();
    dsound::SetManualMixing(true);
    InstallSoundDeviceGuardHooks();
    game = new CGameMain;
    factory = new CGameSceneFactory(game);
    controller.SetSceneFactory(factory);
    game->m_pSceneController = &controller;
  }
  ~FadeJumpTest() override {
    game->m_pSceneController = nullptr;
    controller.Clear();
    controller.Update();
    delete factory;
    delete game;
    EXPECT_EQ(CDirectSoundManager::GetInstance()->Find(nullptr), nullptr);  // released with the loop base
    SetSoundDeviceGuardHooks(nullptr);
    dsound::ResetTestHooks();
    SetGameSceneMaker(nullptr);
    g_Journal = nullptr;
    unsetenv("XDG_DATA_HOME");
    std::error_code ec;
    std::filesystem::remove_all(m_Data, ec);
  }
  // Updates until the controller's current scene is id (at most 200).
  int UpdateUntilCurrent(int id) {
    int n = 0;
    while (controller.GetCurrentSceneId() != id && n < 200) {
      controller.Update();
      ++n;
    }
    return n;
  }

  // The device of the main object's (window-less) thread.
  IDirectSound* Device() {
    CDirectSound* d = CDirectSoundManager::GetInstance()->Find(nullptr);
    return d ? d->GetInterface() : nullptr;
  }
  // The left samples of the next frames mixed.
  std::vector<int> Pull(uint32_t frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    EXPECT_TRUE(dsound::PullFrames(Device(), out.data(), frames));
    std::vector<int> left;
    for (uint32_t i = 0; i < frames; ++i) left.push_back(out[2 * i]);
    return left;
  }

  // Silent looping sounds on slot 1 of each channel kind and a silent voice
  // list, so only the music is heard.
  static void StartPlayerSounds(CScriptPlayer* p) {
    const std::string name = "bgm\\silent.wav";
    for (int kind = 0; kind < 3; ++kind) {
      ASSERT_TRUE(p->Load(kind, 1, name));
      p->SetVolume(kind, 1, 0);
      ASSERT_TRUE(p->Play(kind, 1, 0, 0, 0.0));
    }
    p->SetVoiceList(1, &name);
    p->PlayVoiceList();
    ASSERT_TRUE(p->GetVoiceListSound()->IsPlay());
  }
  // Channel sounds (slot 1 of each kind) still playing, plus the voice list.
  static int PlayerSoundsPlaying(CScriptPlayer* p) {
    int n = p->GetVoiceListSound()->IsPlay() ? 1 : 0;
    for (int kind = 0; kind < 3; ++kind) {
      CSoundObject* s = p->GetChannels()->GetSound(kind, 1);
      if (s && s->IsPlay()) ++n;
    }
    return n;
  }
  static int PlayerChannelsHeld(CScriptPlayer* p) {
    int n = 0;
    for (int kind = 0; kind < 3; ++kind) n += p->GetChannels()->GetSound(kind, 1) ? 1 : 0;
    return n;
  }

  TempCurrentDir m_Folder;  // the sound files the tests write
  std::string m_Data;
  Journal j;
  StandInEffects effects{&j};
  CSceneController controller;
  CGameMain* game = nullptr;
  CGameSceneFactory* factory = nullptr;
};

TEST_F(FadeJumpTest, TheFactoryMakesTheFadeScenesAndNothingForUnknownIds) {
  SetGameSceneMaker(nullptr);
  for (int id : {-1, 26, 1000}) {
    CStageObject* scene = factory->Create(id);
    EXPECT_EQ(scene, nullptr) << id;
    factory->Destroy(scene);
  }
  // The menu and developer scenes of the game's scene library.
  for (int id : {2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
    CStageObject* scene = factory->Create(id);
    EXPECT_NE(scene, nullptr) << id;
    factory->Destroy(scene);
  }
  // 16-19: the story flow.
  for (int id = 16; id <= 19; ++id) {
    CStageObject* scene = factory->Create(id);
    EXPECT_NE(dynamic_cast<CStoryFlowScene*>(scene), nullptr) << id;
    factory->Destroy(scene);
  }
  for (int id = 20; id <= 25; ++id) {
    CStageObject* scene = factory->Create(id);
    auto* fade = dynamic_cast<CFadeJumpScene*>(scene);
    ASSERT_NE(fade, nullptr) << id;
    EXPECT_EQ(fade->GetId(), id);
    factory->Destroy(scene);
  }
  // Ids 0, 1, 3 and 4 carry a game system, which gets the main object's
  // devices when it starts.
  for (int id : {0, 1, 3, 4}) {
    CStageObject* scene = factory->Create(id);
    auto* host = dynamic_cast<CGameSystemHostScene*>(scene);
    ASSERT_NE(host, nullptr) << id;
    EXPECT_EQ(host->GetId(), id);
    EXPECT_EQ(dynamic_cast<CGameSystemScene*>(scene) != nullptr, id == 0 || id == 3) << id;
    host->Start();
    CGameSystem& system = host->GetGameSystem();
    EXPECT_EQ(system.GetRenderer(), &game->m_Renderer);
    EXPECT_EQ(system.GetKeyboard(), &game->m_Keyboard);
    EXPECT_EQ(system.GetMouse(), &game->m_Mouse);
    EXPECT_EQ(system.GetActionMap(), &game->m_ActionMap);
    EXPECT_NE(system.GetScriptPlayer(), nullptr);
    host->End();
    factory->Destroy(scene);
  }
  // A jump to an id without a scene leaves no current scene.
  game->Jump(26, 0, 0);
  controller.Update();
  EXPECT_EQ(controller.GetStage().Find(26), nullptr);
}

TEST_F(FadeJumpTest, EachFadeSceneFadesItsSoundsWaitsForItsTransitionThenJumpsOnce) {
  struct Case {
    int id;
    bool allSounds;  // also the players' sounds, the return stack cleared, the players reset
    int target;
    int frames;
  };
  const Case cases[] = {{21, true, 9, 60}, {22, false, 16, 30}, {23, false, 17, 30},
                        {24, true, 18, 30}, {25, true, 19, 30}};
  WriteFile("bgm/title.wav", game_test::LevelWav(9000, 44100));
  WriteFile("bgm/silent.wav", game_test::LevelWav(0, 44100));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    controller.Clear();
    controller.Update();
    for (CScriptPlayer* p : game->m_pScriptPlayer) StartPlayerSounds(p);
    ASSERT_TRUE(game->m_Bgm.Open("bgm\\title.wav"));
    game->m_Bgm.SetVolume(800);
    ASSERT_TRUE(game->m_Bgm.Play(0, 0.0));  // looping
    EXPECT_NEAR(Pull(64)[63], game_test::HeardLevel(9000, 800), 1);
    // Scene 5 runs and calls 7 keeping itself (paused, on the return stack).
    game->Jump(5, 0, 0);
    UpdateUntilCurrent(5);
    game->Call(7, 0, 0);
    UpdateUntilCurrent(7);
    j.Clear();
    game->Jump(c.id, 2, 4);
    controller.Update();  // the fade scene starts with the 4-frame transition
    // The music's fade-out has ended: stopped, at volume 0, nothing heard.
    EXPECT_FALSE(game->m_Bgm.IsPlay());
    EXPECT_EQ(game->m_Bgm.GetVolume(), 0);
    EXPECT_EQ(Pull(64), std::vector<int>(64, 0));
    // Every player sound stopped (their fades end at once without a timer
    // service), the voice list too.
    for (CScriptPlayer* p : game->m_pScriptPlayer) {
      EXPECT_EQ(PlayerSoundsPlaying(p), c.allSounds ? 0 : 4);
      EXPECT_EQ(p->GetVoiceListSound()->IsPlay(), !c.allSounds);
    }
    // The kept caller is removed at once when the return stack is cleared.
    EXPECT_EQ(j.Count("end 5"), c.allSounds ? 1u : 0u);
    EXPECT_EQ(j.Count("create " + std::to_string(c.target)), 0u);
    int updates = UpdateUntilCurrent(c.target);
    // Nothing happens until the entering transition is over: it ends in the
    // 4th update, where the scene asks for its jump, applied by the 5th.
    EXPECT_EQ(updates, 5);
    EXPECT_EQ(j.Count("create " + std::to_string(c.target)), 1u);
    EXPECT_EQ(j.Count("fx create 1"), 1u);
    // The players are reset: their channels hold no sound any more.
    for (CScriptPlayer* p : game->m_pScriptPlayer)
      EXPECT_EQ(PlayerChannelsHeld(p), c.allSounds ? 0 : 3);
    // The jump's own transition runs for its frames; the fade scene ends with it
    // and asks nothing more.
    j.Clear();
    for (int i = 0; i < c.frames + 2; ++i) controller.Update();
    EXPECT_EQ(j.Count("end " + std::to_string(c.id)), 0u);  // fade scenes are not probes
    EXPECT_EQ(j.Count("create " + std::to_string(c.target)), 0u);
    EXPECT_EQ(controller.GetStage().Find(c.id), nullptr);
    EXPECT_FALSE(controller.IsInTransition());
    // Return from the target: with the stack cleared there is nowhere to go.
    if (c.allSounds) {
      game->Return(0, 0);
      controller.Update();
      EXPECT_TRUE(controller.IsEmpty());
    }
  }
}

TEST_F(FadeJumpTest, SystemSoundsPlayOnceAtTheConfiguredVolumeAndSettingsSetTheMusicVolume) {
  // Each sound a level of its own, 0.05 s long.
  const int16_t levels[3] = {6000, 12000, 18000};
  const char* const names[3] = {"sys\\decide.wav", "sys\\cancel.wav", "sys\\cursor.wav"};
  WriteFile("sys/decide.wav", game_test::LevelWav(levels[0], 2205));
  WriteFile("sys/cancel.wav", game_test::LevelWav(levels[1], 2205));
  WriteFile("sys/cursor.wav", game_test::LevelWav(levels[2], 2205));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(game->m_SystemSounds[i].Open(names[i]));
  struct Case {
    int configPercent;
    int volume;
  };
  void (CGameMain::*const play[3])() = {&CGameMain::PlayDecideSound, &CGameMain::PlayCancelSound,
                                        &CGameMain::PlayCursorSound};
  for (const Case& c : {Case{100, 500}, Case{50, 250}, Case{0, 0}, Case{33, 165}, Case{200, 1000}}) {
    game->m_SystemData.ConfigData[CGameMain::kConfigSystemSoundVolume] = c.configPercent;
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::to_string(c.configPercent) + "% sound " + std::to_string(i));
      (game->*play[i])();
      EXPECT_EQ(game->m_SystemSounds[i].GetVolume(), c.volume);
      EXPECT_TRUE(game->m_SystemSounds[i].IsPlay());
      EXPECT_FALSE(game->m_SystemSounds[i].IsLoop());
      std::vector<int> heard = Pull(2205);
      EXPECT_NEAR(heard.front(), game_test::HeardLevel(levels[i], c.volume), 1);
      EXPECT_NEAR(heard.back(), game_test::HeardLevel(levels[i], c.volume), 1);
      // Once: the end of the file ends the play, and only silence follows.
      EXPECT_EQ(Pull(64), std::vector<int>(64, 0));
      EXPECT_FALSE(game->m_SystemSounds[i].IsPlay());
    }
  }
  // Played again while it still plays: it starts over from the beginning.
  game->m_SystemData.ConfigData[CGameMain::kConfigSystemSoundVolume] = 100;
  game->PlayDecideSound();
  Pull(2000);
  game->PlayDecideSound();
  EXPECT_NEAR(Pull(2205).back(), game_test::HeardLevel(levels[0], 500), 1);
  EXPECT_EQ(Pull(64), std::vector<int>(64, 0));
  EXPECT_FALSE(game->m_SystemSounds[0].IsPlay());

  WriteFile("bgm/title.wav", game_test::LevelWav(9000, 44100));
  ASSERT_TRUE(game->m_Bgm.Open("bgm\\title.wav"));
  ASSERT_TRUE(game->m_Bgm.Play(0, 0.0));
  game->m_BgmVolumeShare = 500;
  game->m_SystemData.ConfigData[CGameMain::kConfigBgmVolume] = 70;
  game->ApplySettings();
  EXPECT_EQ(game->m_Bgm.GetVolume(), 350);
  EXPECT_NEAR(Pull(64)[63], game_test::HeardLevel(9000, 350), 1);
}

// The loop loads the three system sounds by their names; without the files
// each one is logged and stays silent, and the run goes on (here it ends at
// once, as the window-less object has no Direct3D device).
TEST_F(FadeJumpTest, MissingSystemSoundFilesAreLoggedAndStaySilent) {
  LogCapture log;
  game->Main();
  std::vector<std::string> lines = log.Lines();
  for (const char* name : {"sys\\001.ogg", "sys\\002.ogg", "sys\\004.ogg"})
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("CGameMain::Main() システムサウンドを開けません<") + name + ">"), 1)
        << name;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CGameMain::Main() Direct3Dデバイスを作成できないため終了します"),
            lines.end());
  game->PlayDecideSound();
  game->PlayCancelSound();
  game->PlayCursorSound();
  for (CSoundObject& s : game->m_SystemSounds) EXPECT_FALSE(s.IsPlay());
  EXPECT_EQ(Pull(64), std::vector<int>(64, 0));
}

// A keyboard and a mouse that answer IsDown from a set and log what was asked.
class FakeKeyboard : public IKeyboard {
 public:
  std::vector<int> down;
  Lines* asked = nullptr;
  bool Update() override { return true; }
  bool IsDown(int key) override {
    asked->push_back("key " + std::to_string(key));
    return std::find(down.begin(), down.end(), key) != down.end();
  }
  bool IsPushed(int) override { return false; }
  bool IsReleased(int) override { return false; }
  int GetState(int) override { return 0; }
  void LockForTime(uint32_t) override {}
  void LockForFrames(uint32_t) override {}
  bool IsLocked() override { return false; }
  bool IsAvailable() override { return true; }
};

class FakeMouse : public IMouse {
 public:
  std::vector<int> down;
  Lines* asked = nullptr;
  bool Update() override { return true; }
  bool IsDown(int b) override {
    asked->push_back("button " + std::to_string(b));
    return std::find(down.begin(), down.end(), b) != down.end();
  }
  bool IsPushed(int) override { return false; }
  bool IsReleased(int) override { return false; }
  bool SetPosition(const POINT&) override { return false; }
  bool SetPosition(int, int) override { return false; }
  bool GetPosition(POINT*) override { return false; }
  bool GetPosition(int*, int*) override { return false; }
  bool IsLeftDown() override { return false; }
  bool IsRightDown() override { return false; }
  bool IsMiddleDown() override { return false; }
  bool IsLeftPushed() override { return false; }
  bool IsRightPushed() override { return false; }
  bool IsMiddlePushed() override { return false; }
  bool IsLeftReleased() override { return false; }
  bool IsRightReleased() override { return false; }
  bool IsMiddleReleased() override { return false; }
  int GetWheel() override { return 0; }
  void LockForTime(uint32_t) override {}
  void LockForFrames(uint32_t) override {}
  bool IsLocked() override { return false; }
  bool IsAvailable() override { return true; }
  void SetGuard(int) override {}
  bool IsGuard() override { return false; }
};

TEST(GameActions, EachActionAsksItsBindingsInOrderUntilOneAnswers) {
  Lines asked;
  FakeKeyboard keyboard;
  FakeMouse mouse;
  keyboard.asked = &asked;
  mouse.asked = &asked;
  CInputActionMap map;
  BindGameActions(map, &keyboard, &mouse);
  BindGameActions(map, &keyboard, &mouse);  // binding again adds nothing
  struct Case {
    int action;
    Lines bindings;
  };
  const Case cases[] = {
      {kActionOk, {"button 1", "key 32"}},
      {kActionNo, {"button 2", "key 13", "key 27"}},
      {kActionPageUp, {"key 33"}},
      {kActionPageDown, {"key 34"}},
      {kActionSkip, {"key 17"}},
      {5, {}},
  };
  for (const Case& c : cases) {
    asked.clear();
    EXPECT_FALSE(map.IsDown(c.action));
    EXPECT_EQ(asked, c.bindings) << c.action;
  }
  // Esc alone triggers NO; the search stops at the first binding that answers.
  keyboard.down = {27};
  asked.clear();
  EXPECT_TRUE(map.IsDown(kActionNo));
  EXPECT_EQ(asked, (Lines{"button 2", "key 13", "key 27"}));
  mouse.down = {2};
  asked.clear();
  EXPECT_TRUE(map.IsDown(kActionNo));
  EXPECT_EQ(asked, Lines{"button 2"});

  Lines names;
  for (const GameActionName& n : kGameActionNames) names.push_back(std::string(n.name) + "=" + std::to_string(n.action));
  EXPECT_EQ(names, (Lines{"GK_OK=0", "GK_NO=1", "GK_SKIP=4", "GK_PAGEUP=2", "GK_PAGEDOWN=3"}));
}

TEST(DebugOverlay, NumbersAreLaidOutFromTheirStartAndNegativeOnesShowZero) {
  struct Case {
    int32_t value;
    std::vector<std::pair<int, int>> digits;  // (digit, x)
  };
  const Case cases[] = {
      {0, {{0, 186}}},
      {7, {{7, 186}}},
      {1000, {{1, 186}, {0, 196}, {0, 206}, {0, 216}}},
      {-1, {{0, 186}}},
      {INT32_MIN, {{0, 186}}},
      {2147483647, {{2, 186}, {1, 196}, {4, 206}, {7, 216}, {4, 226}, {8, 236}, {3, 246}, {6, 256}, {4, 266},
                    {7, 276}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> got;
    for (const auto& d : CDebugInfoOverlay::LayoutNumber(c.value, 186)) got.emplace_back(d.digit, d.x);
    EXPECT_EQ(got, c.digits) << c.value;
  }
}

TEST(DebugOverlay, StartsInvisibleAndShowsTheRateOfAnEmptyRingFirst) {
  ResetDebugOverlayRefreshCounter();
  CDebugInfoOverlay overlay;
  EXPECT_EQ(overlay.GetAlpha(), 0);
  EXPECT_TRUE(overlay.Draw());
  // The average of fifteen empty frame times is 0: the rate row shows 1000.
  EXPECT_EQ(overlay.GetValue(0), 1000);
  EXPECT_STREQ(CDebugInfoOverlay::GetLabel(0), "FPS                        :");
  EXPECT_STREQ(CDebugInfoOverlay::GetLabel(13), "D3DTexture Total Size[MB]  :");
  EXPECT_EQ(CDebugInfoOverlay::GetLabel(14), nullptr);
}

}  // namespace
