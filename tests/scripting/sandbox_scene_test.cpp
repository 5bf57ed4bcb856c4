// A scene script run as a Normal scene runs it: compiled from a file, its entry
// function called, then woken once per frame. It fades music in, drives the
// music's volume by a counter, plays an effect on Enter, pans it by a random
// number while Ctrl is held and ends on a click; the sounds record what
// reached them, frame by frame.
#include <gtest/gtest.h>

#include "sandbox_app.h"
#include "support/game_folder.h"

namespace {

const char* const kScene = R"(// Frame-paced scene: everything below runs once per frame.
#include "lib\sounds.nut"

function scene() {
  StartSounds();
  CreateCounter(0, 0);
  SetCounter(0, 0, 100, 5);   /* five steps: 0, 25, 50, 75, 100 */
  local frame = 0;
  while (true) {
    SetVolumeSound(0, GetCounterValue(0, frame));
    if (IsPushKey("VK_RETURN", 1)) PlaySound(1, 1, 0.0);
    if (IsPushGameKey("GK_SKIP", 0)) SetPanSound(1, GetRandom(201) - 100);
    if (IsPushLButton(1)) break;
    frame++;
    Suspend();
  }
  FadeOutSound(0, 300);
  ReleaseSound(1);
}
)";

const char* const kSounds = R"(function StartSounds() {
  LoadSound(0, "bgm.ogg", 0);
  FadeInSound(0, 0, 500, 0.0);
  LoadSound(1, "se.ogg", 1);
}
)";

class SceneTest : public SandboxAppTest {
 protected:
  // One frame of the scene: devices, then the sandbox's update.
  Journal SceneFrame() {
    FlushInput(h);
    Journal j;
    OnWindow([&] {
      app->PumpMessages();
      kb->Update();
      mouse->Update();
      sandbox->Update();
      j.swap(sandbox->sounds);
    });
    return j;
  }
  std::string Pan(uint32_t seed, int draws) {
    CRandom model(seed);
    uint32_t v = 0;
    for (int i = 0; i < draws; ++i) v = model.Random(201);
    return "#2 pan " + std::to_string((int(v) - 100) * 10);
  }
};

TEST_F(SceneTest, SoundsCountersRandomAndInputAcrossFrames) {
  GameFolder game;
  ASSERT_TRUE(game.WriteFile("pg/main.txt", kScene));
  ASSERT_TRUE(game.WriteFile("pg/lib/sounds.nut", kSounds));
  const uint32_t seed = 77;
  Journal first;
  bool compiled = false, called = false, suspended = false;
  OnWindow([&] {
    GetScriptRandom().Seed(seed);
    sandbox->SetSeVolume(500);  // no sound yet: later sounds start at 1000
    compiled = sandbox->CompileFile("pg\\main.txt");
    called = sandbox->CallFunction("scene");
    suspended = sandbox->GetVM().IsSuspended();
    first.swap(sandbox->sounds);
  });
  ASSERT_TRUE(compiled);
  ASSERT_TRUE(called);
  EXPECT_TRUE(suspended);
  EXPECT_EQ(first, (Journal{"#1 volume 1000", "#1 open bgm.ogg", "#1 fade in 0 500 0", "#2 volume 1000",
                            "#2 open se.ogg", "#1 volume 0"}));

  struct Row {
    std::function<void()> before;
    Journal sounds;
  };
  const Row rows[] = {
      {nullptr, {"#1 volume 250"}},
      {nullptr, {"#1 volume 500"}},
      // The host's master volume scales what the script sets from now on.
      {[&] { OnWindow([&] { sandbox->SetBgmVolume(800); }); }, {"#1 volume 400", "#1 volume 600"}},
      {[&] { win32::test::InjectKey(h, VK_RETURN, true); }, {"#1 volume 800", "#2 play 1 0"}},
      {[&] {
         win32::test::InjectKey(h, VK_RETURN, false);
         win32::test::InjectKey(h, VK_CONTROL, true);
       },
       {"#1 volume 800", Pan(seed, 1)}},
      {nullptr, {"#1 volume 800", Pan(seed, 2)}},
      {[&] {
         win32::test::InjectKey(h, VK_CONTROL, false);
         win32::test::InjectMouseButton(h, 1, true);
       },
       {"#1 volume 800", "#1 fade out 300", "#2 close", "#2 ~"}},
      // The function has returned: later frames only update the objects.
      {[&] { win32::test::InjectMouseButton(h, 1, false); }, {}},
      {nullptr, {}},
  };
  for (const Row& r : rows) {
    if (r.before) r.before();
    // The master change shows in the row's own journal.
    Journal before;
    OnWindow([&] { before.swap(sandbox->sounds); });
    Journal got = SceneFrame();
    got.insert(got.begin(), before.begin(), before.end());
    EXPECT_EQ(got, r.sounds) << "frame " << &r - rows + 1;
  }
  OnWindow([&] {
    EXPECT_FALSE(sandbox->GetVM().IsSuspended());
    EXPECT_EQ(sandbox->GetObjectList().GetCount(), 1);
    EXPECT_TRUE(sandbox->GetObjectList().Exists(CScriptSandbox::SoundKey(0)));
    EXPECT_EQ(Eval(*sandbox, "GetCounterValue(0, 3)"), "int:75");
  });
}

}  // namespace
