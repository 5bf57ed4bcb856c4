// The Talk scene's exit and title buttons of the message window on the
// software device, with the confirmations off: the exit button darkens the
// screen over 60 updates and then quits the application, the title button
// goes to the title at once; so does it when the question cannot be shown.
#include "adv/prepare_command.h"
#include "adv/script_player.h"
#include "adv/script_translator.h"
#include "adv/script_translator_test_hooks.h"
#include "menu_device_fixtures.h"
#include "scenes/system/talk_scene.h"
#include "support/script_fixtures.h"

namespace menu_device_test {
namespace {

// Code 192 shows its s0 as the message and stops there.
class ShowMessage : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* r) override {
    PrepareCommand(r, GetOwner());
    auto* player = dynamic_cast<CScriptPlayer*>(GetOwner());
    if (!player) return kCommandContinue;
    CMessageRecord m;
    m.m_Text = r->sargs[0];
    player->ShowMessage(m);
    player->ShowMessageText();
    player->ShowMessageTextAtOnce();
    return kCommandDone;
  }
};

class TalkButtonsTest : public MenuOnDevice {
 protected:
  void SetUp() override {
    MenuOnDevice::SetUp();
    SetTestTranslator(192, &message);
    Picture("btn.bmp", 5, 1, 40, 20, [](int c, int) { return 0x202020u * uint32_t(c + 1); });
    auto section = [](const char* role, int x) {
      return std::string("#inner ") + role + "\nbtn.bmp\n0\n" + std::to_string(x) +
             " 560\n5 1\n0 0\n1 0\n2 0\n3 0\n4 0\n##\n";
    };
    Write("cfg/msg_button.ini", section("Title", 600) + section("Exit", 700));
  }
  void TearDown() override {
    MenuOnDevice::TearDown();
    SetTestTranslator(192, nullptr);
  }
  // A Talk scene standing on a message, its window shown.
  void Play(int confirmations = 0) {
    advscript::Bytes bytes;
    std::string error;
    ASSERT_TRUE(advscript::CompileScript("1 nop\n10 192 s0=\"text\"\n11 nop\n", bytes, error)) << error;
    WriteFileBytes("scr_a.txt", bytes);
    Make();
    system->SetApp(&app);
    system->GetSystemData().ConfigData[14] = confirmations;
    system->CallTalkScene("scr_a.txt", false, 0, 0);
    for (int i = 0; i < 40; ++i) Update();
    talk = dynamic_cast<CTalkScene*>(play_scene_test::Made()[kSceneTalk]);
    ASSERT_NE(talk, nullptr);
    ASSERT_TRUE(system->GetScriptPlayer()->IsMessageWindowVisible());
  }
  play_scene_test::FakeApp app;
  ShowMessage message;
  CTalkScene* talk = nullptr;
};

TEST_F(TalkButtonsTest, WithoutConfirmationsExitFadesToBlackAndQuitsAndTitleGoesAtOnce) {
  Play();
  Update(720, 570);
  Update(720, 570, true);
  ASSERT_TRUE(talk->IsQuitting());
  EXPECT_EQ(app.quits, 0);
  // The fade steps from the next update on: 60 updates to black.
  for (int i = 1; i < CTalkScene::kQuitFadeSteps; ++i) Update();
  EXPECT_EQ(app.quits, 0);
  EXPECT_LT(talk->GetFadeValue(), 255);
  Update();
  EXPECT_EQ(talk->GetFadeValue(), 255);
  EXPECT_GE(app.quits, 1);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = DrawFrame(&w, &h);
  EXPECT_EQ(px[size_t(300) * w + 400] & 0xFFFFFF, 0u) << "black at the fade's end";

  system.reset();
  renderer.reset();
  app.quits = 0;
  Play();
  Update(620, 570);
  std::vector<std::string> lines = Update(620, 570, true);
  EXPECT_EQ(Count(lines, "ctl Jump 12"), 1);
  EXPECT_FALSE(talk->IsQuitting());

  // With the confirmations on but no question to show (no
  // "cfg\MessageBox.ini"), an invisible box would take every input: the
  // button acts at once instead.
  system.reset();
  renderer.reset();
  Play(1);
  Update(620, 570);
  lines = Update(620, 570, true);
  EXPECT_EQ(Count(lines, "ctl Jump 12"), 1);
  EXPECT_FALSE(talk->GetMessageBox()->IsOpen());
}

}  // namespace
}  // namespace menu_device_test
