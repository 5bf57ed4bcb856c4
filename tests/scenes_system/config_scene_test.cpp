// The configuration scene from a layout fixture on the software device:
// buttons, gauges and readouts set from the stored values and writing them
// back at once, OK, Cancel and Init, the drag bands of a gauge, and the
// layout faults (a step count of 0, no layout file).
#include "menu_device_fixtures.h"
#include "scenes/system/config_scene.h"
#include "ui/button_sprite.h"

namespace menu_device_test {
namespace {

// Cell colours of the button picture: normal, over, held, held and over, disabled.
constexpr uint32_t kCellColour[5] = {0x808080, 0xC0C0C0, 0x00C000, 0x40FF40, 0x400000};
constexpr uint32_t kFill = 0x0000FF, kKnob = 0xFF0000, kBackground = 0x202040;
// Glyph k of the readouts has red 20 k + 10.
uint32_t GlyphColour(int k) { return uint32_t(20 * k + 10) << 16 | 0x0080; }

struct Place {
  const char* section;
  int x, y;
};
const Place kButtons[] = {
    {"#cfg_button_window", 100, 100}, {"#cfg_button_full", 150, 100},  {"#cfg_button_16bit", 200, 100},
    {"#cfg_button_24bit", 250, 100},  {"#cfg_button_32bit", 300, 100}, {"#cfg_button_voice01", 100, 150},
    {"#button_init", 100, 400},       {"#button_cancel", 150, 400},    {"#button_ok", 200, 400},
    {"#button_gotoconfig", 600, 20},  {"#cfg_button_effect_on", 100, 200}, {"#cfg_button_effect_off", 150, 200},
};
constexpr int kFillX = 100, kFillY = 250, kFillW = 202;

std::string ButtonSection(const Place& p) {
  return std::string(p.section) + "\nbtn.bmp\n" + std::to_string(p.x) + " " + std::to_string(p.y) +
         "\n5 1\n0 0\n1 0\n2 0\n3 0\n4 0\n##\n";
}

std::string GaugeSection(const char* name, int y, int steps) {
  return std::string(name) + "\nov.bmp\nfill.bmp\nknob.bmp\n" + std::to_string(kFillX) + " " + std::to_string(y) +
         "\n" + std::to_string(kFillX) + " " + std::to_string(y) + "\n" + std::to_string(kFillX - 3) + " " +
         std::to_string(y - 2) + "\n" + std::to_string(steps) + "\ntip.bmp\n500 500\n0 0\n0 0\n1\n##\n";
}

std::string NumberSection(const char* name, int x, int y) {
  std::string s = std::string(name) + "\n";
  for (int k = 0; k < 12; ++k) s += "num.bmp 12 1 " + std::to_string(k) + " 0\n";
  // ones, tens, hundreds, extra
  for (int i = 0; i < 4; ++i) s += std::to_string(x + 30 - 10 * i) + " " + std::to_string(y) + "\n";
  return s + "##\n";
}

class ConfigSceneTest : public MenuOnDevice {
 protected:
  void SetUp() override {
    MenuOnDevice::SetUp();
    Picture("bg.bmp", 1, 1, 800, 600, [](int, int) { return kBackground; });
    Picture("btn.bmp", 5, 1, 40, 20, [](int c, int) { return kCellColour[c]; });
    Picture("fill.bmp", 1, 1, kFillW, 10, [](int, int) { return kFill; });
    Picture("knob.bmp", 1, 1, 6, 14, [](int, int) { return kKnob; });
    Picture("tip.bmp", 1, 1, 60, 20, [](int, int) { return 0xFFFF00u; });
    Picture("num.bmp", 12, 1, 8, 12, [](int c, int) { return GlyphColour(c); });
    // The overlay: a white frame around a keyed (transparent) inside.
    PixelPicture("ov.bmp", kFillW, 10, [](int x, int y) {
      return x == 0 || y == 0 || x == kFillW - 1 || y == 9 ? 0xFFFFFFu : 0x00FF00u;
    });
  }
  // The layout: decoration, the buttons, the music gauge with its readout,
  // the wait readout; steps of the music gauge as given.
  void Layout(int musicSteps = 100) {
    std::string text = "#object\nbg.bmp\n0 0\n1 1\n0 0\n##\n";
    for (const Place& p : kButtons) text += ButtonSection(p);
    text += GaugeSection("#mater_bgm_volume", kFillY, musicSteps);
    text += NumberSection("#number_bgm_volume", 400, 250);
    text += NumberSection("#number_wait_speed", 400, 300);
    Write("cfg/ConfigScene.ini", text);
  }
  void Open() {
    Make();
    system->JumpSystemScene(kSceneConfig, 0, 0);
    Update();
    scene = play_scene_test::Made().count(kSceneConfig)
                ? dynamic_cast<CConfigScene*>(play_scene_test::Made()[kSceneConfig])
                : nullptr;
    ASSERT_NE(scene, nullptr);
  }
  std::vector<int32_t>& Config() { return system->GetSystemData().ConfigData; }
  CButtonSprite* Button(int i) { return scene->GetButton(i); }
  // A click in the middle of the button of the section.
  void Click(const char* section) {
    for (const Place& p : kButtons)
      if (std::string(p.section) == section) {
        Update(p.x + 20, p.y + 10);
        Update(p.x + 20, p.y + 10, true);
        return;
      }
    FAIL() << section;
  }
  static uint32_t At(const std::vector<uint32_t>& px, UINT w, int x, int y) { return px[size_t(y) * w + x] & 0xFFFFFF; }

  CConfigScene* scene = nullptr;
};

// Counts the notifications of the system data.
struct CountingListener : ISystemDataListener {
  void OnSystemDataChanged(CSystemData&) override { ++count; }
  int count = 0;
};

TEST_F(ConfigSceneTest, EnteringQuantisesEachGaugeAndTheFirstUpdateStoresTheQuantisedValue) {
  Layout(50);
  Make();
  Config()[8] = 81;
  CountingListener listener;
  system->AddSystemDataListener(&listener);
  system->JumpSystemScene(kSceneConfig, 0, 0);
  Update();
  scene = dynamic_cast<CConfigScene*>(play_scene_test::Made()[kSceneConfig]);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetGauge(4)->GetValue(), 40);
  // The same update stored 40 x 100 / 50 and applied it.
  EXPECT_EQ(Config()[8], 80);
  EXPECT_GE(listener.count, 1);
  EXPECT_TRUE(Button(CConfigScene::kButtonGotoConfig)->IsPush());
  system->RemoveSystemDataListener(&listener);
}

TEST_F(ConfigSceneTest, RadioButtonsWriteTheirValueAndHoldTheirGroup) {
  Layout();
  Open();
  ASSERT_EQ(Config()[0], 0);
  EXPECT_TRUE(Button(11)->IsPush());
  EXPECT_FALSE(Button(12)->IsPush());
  Click("#cfg_button_full");
  EXPECT_EQ(Config()[0], 32);
  EXPECT_TRUE(Button(12)->IsPush());
  EXPECT_TRUE(Button(15)->IsPush());
  EXPECT_FALSE(Button(11)->IsPush());
  Click("#cfg_button_16bit");
  EXPECT_EQ(Config()[0], 16);
  EXPECT_TRUE(Button(13)->IsPush());
  EXPECT_FALSE(Button(15)->IsPush());
  EXPECT_TRUE(Button(12)->IsPush());
  // A held radio button ignores clicks.
  Click("#cfg_button_16bit");
  EXPECT_EQ(Config()[0], 16);
  EXPECT_TRUE(Button(13)->IsPush());
  Click("#cfg_button_effect_off");
  EXPECT_EQ(Config()[1], 0);
  EXPECT_TRUE(Button(17)->IsPush());
  EXPECT_FALSE(Button(16)->IsPush());
  // A value changed elsewhere and notified reaches the buttons; one outside
  // the known modes leaves them as they are.
  Config()[0] = 0;
  system->GetSystemData().NotifyChanged();
  EXPECT_TRUE(Button(11)->IsPush());
  Config()[0] = 7;
  system->GetSystemData().NotifyChanged();
  EXPECT_TRUE(Button(11)->IsPush());
}

TEST_F(ConfigSceneTest, AVoiceButtonIsReleasedByAClickWhichWritesZero) {
  Layout();
  Open();
  ASSERT_EQ(Config()[100], 100);
  EXPECT_TRUE(Button(40)->IsPush());
  Click("#cfg_button_voice01");
  EXPECT_EQ(Config()[100], 0);
  EXPECT_FALSE(Button(40)->IsPush());
  Click("#cfg_button_voice01");
  EXPECT_EQ(Config()[100], 100);
  EXPECT_TRUE(Button(40)->IsPush());
}

TEST_F(ConfigSceneTest, DraggingTheGaugeSetsTheValueInEqualBands) {
  Layout(100);
  Open();
  const struct {
    int x;
    int expected;
  } cases[] = {{kFillX, 0},           {kFillX + 2, 1},       {kFillX + 200, 100}, {kFillX + kFillW + 19, 100},
               {kFillX - 20, 0},      {kFillX - 1, 0},       {kFillX + 101, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    Config()[8] = 37;
    system->GetSystemData().NotifyChanged();
    Update(c.x, kFillY + 5, false, true);
    EXPECT_EQ(scene->GetGauge(4)->GetValue(), c.expected);
    EXPECT_EQ(Config()[8], c.expected);
  }
  // Outside the grab rectangle, or not held, nothing moves.
  Update(kFillX + kFillW + 20, kFillY + 5, false, true);
  Update(kFillX + 50, kFillY + 5, false, false);
  EXPECT_EQ(Config()[8], 50);
}

TEST_F(ConfigSceneTest, InitResetsAndStaysCancelRestoresTheStartAndReturnsOkKeeps) {
  Layout();
  Make();
  Config()[1] = 0;
  Config()[100] = 0;
  Config()[8] = 30;
  system->JumpSystemScene(kSceneConfig, 0, 0);
  Update();
  scene = dynamic_cast<CConfigScene*>(play_scene_test::Made()[kSceneConfig]);
  ASSERT_NE(scene, nullptr);
  Click("#button_init");
  EXPECT_EQ(Config()[1], 1);
  EXPECT_EQ(Config()[100], 100);
  EXPECT_EQ(Config()[8], 80);
  EXPECT_TRUE(Button(40)->IsPush());
  EXPECT_EQ(system->GetSceneController()->GetCurrentSceneId(), kSceneConfig);
  // The auto-repeat button comes up again by itself before the next click.
  for (int i = 0; i < 10; ++i) Update();
  std::vector<std::string> lines;
  mouse.x = 170, mouse.y = 410;
  Update(170, 410);
  lines = Update(170, 410, true);
  EXPECT_EQ(Config()[1], 0);
  EXPECT_EQ(Config()[100], 0);
  EXPECT_EQ(Config()[8], 30);
  EXPECT_EQ(Count(lines, "ctl Return"), 1);
  EXPECT_EQ(Count(lines, "ctl StartTransition 1 20"), 1);
}

TEST_F(ConfigSceneTest, TheReadoutsShowTheStoredValuesWithTheirGlyphs) {
  Layout();
  Open();
  const struct {
    int music, wait;
    int musicGlyphs[3];  // ones, tens, hundreds (-1 none)
    int waitGlyphs[4];   // ones, tens, hundreds, extra
  } cases[] = {
      {80, 100, {0, 8, -1}, {0, 11, 1, 10}},
      {100, 200, {0, 0, 1}, {0, 11, 0, 10}},
      {7, 0, {7, -1, -1}, {0, 11, 2, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.music);
    Config()[8] = c.music;
    Config()[12] = c.wait;
    system->GetSystemData().NotifyChanged();
    Update();
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = DrawFrame(&w, &h);
    ASSERT_EQ(w, 800u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scene->GetShownGlyph(4, i), c.musicGlyphs[i]) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scene->GetShownGlyph(3, i), c.waitGlyphs[i]) << i;
    // The glyph cells are on the screen at their places (ones at 430).
    EXPECT_EQ(At(px, w, 434, 255), GlyphColour(c.musicGlyphs[0]));
    EXPECT_EQ(At(px, w, 404, 305), GlyphColour(c.waitGlyphs[3]));
    if (c.music == 80) {
      // The gauge: 80 of 100 steps fill 161 of 202 pixels; the knob stands there.
      EXPECT_EQ(At(px, w, kFillX + 5, kFillY + 5), kFill);
      EXPECT_EQ(At(px, w, kFillX + 150, kFillY + 5), kFill);
      EXPECT_EQ(At(px, w, kFillX + 180, kFillY + 5), kBackground);
      EXPECT_EQ(At(px, w, kFillX + 0, kFillY + 5), 0xFFFFFFu);
      EXPECT_EQ(At(px, w, kFillX - 3 + 161 + 2, kFillY - 1), kKnob);
      // Held buttons show their held cell, the others their normal cell.
      EXPECT_EQ(At(px, w, 120, 110), kCellColour[2]);
      EXPECT_EQ(At(px, w, 170, 110), kCellColour[0]);
      EXPECT_EQ(At(px, w, 5, 5), kBackground);
      SavePng("config_scene", px, w, h);
    }
  }
}

TEST_F(ConfigSceneTest, HugeStepCountsKeepTheMusicVolume) {
  // A layout's step count times a setting passes the int range from about
  // ten million steps on: entering must still store back the quantised
  // setting (it used to store 0 and silence the music), and a drag to the
  // middle must read the middle.
  struct Case {
    int steps;
    int32_t stored;
  } const cases[] = {{30000000, 81}, {21474837, 80}, {INT32_MAX, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    system.reset();
    renderer.reset();
    Layout(c.steps);
    Make();
    Config()[8] = 81;
    system->JumpSystemScene(kSceneConfig, 0, 0);
    Update();
    scene = dynamic_cast<CConfigScene*>(play_scene_test::Made()[kSceneConfig]);
    ASSERT_NE(scene, nullptr);
    // The stored value is read back into the gauge.
    EXPECT_EQ(scene->GetGauge(4)->GetValue(), int(int64_t(c.steps) * c.stored / 100));
    EXPECT_EQ(Config()[8], c.stored);
    Update(kFillX + 101, kFillY + 5, false, true);
    EXPECT_EQ(Config()[8], 50);
    UINT w = 0, h = 0;
    DrawFrame(&w, &h);
  }
}

TEST_F(ConfigSceneTest, AGaugeOfNoStepsIsNoGaugeAndLeavesItsValue) {
  Layout(0);
  Make();
  Config()[8] = 63;
  system->JumpSystemScene(kSceneConfig, 0, 0);
  for (int i = 0; i < 3; ++i) Update(kFillX + 50, kFillY + 5, false, true);
  EXPECT_EQ(Config()[8], 63);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = DrawFrame(&w, &h);
  EXPECT_EQ(At(px, w, kFillX + 5, kFillY + 5), kBackground);
}

TEST_F(ConfigSceneTest, WithoutALayoutNothingIsWrittenAndTheRightClickStillReturns) {
  Make();
  Config()[8] = 63;
  Config()[6] = 55;
  system->JumpSystemScene(kSceneConfig, 0, 0);
  for (int i = 0; i < 3; ++i) Update(kFillX + 50, kFillY + 5, false, true);
  EXPECT_EQ(Config()[8], 63);
  EXPECT_EQ(Config()[6], 55);
  EXPECT_EQ(Count(RightClick(), "ctl Return"), 1);
}

}  // namespace
}  // namespace menu_device_test

namespace menu_device_test {
namespace {

// A menu opened over a script scene by CallFast keeps its pictures: pausing
// the script scene gives up none of the shared image cache's textures.
TEST_F(ConfigSceneTest, AMenuOpenedOverAScriptSceneDrawsItsPictures) {
  Layout();
  Write("pg/main.txt", "function scene() { LoadSprite(1, \"bg.bmp\", 0); while (true) Suspend(); }\n");
  Make();
  system->JumpScriptScene("pg\\main.txt", "scene", 0, 0);
  Update();
  system->CallFastSystemScene(kSceneConfig, 0, 0);
  Update();
  Update();
  ASSERT_EQ(system->GetSceneController()->GetCurrentSceneId(), kSceneConfig);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = DrawFrame(&w, &h);
  EXPECT_EQ(At(px, w, 170, 110), kCellColour[0]);
  EXPECT_EQ(At(px, w, kFillX + 5, kFillY + 5), kFill);
}

}  // namespace
}  // namespace menu_device_test
