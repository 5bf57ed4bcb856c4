// The picture and layer commands played through a real script player: what
// stands on which layer afterwards (object kinds, positions, brights, the
// saved records), the show and position modes, the layer transform against
// a plain model, the removals, motions and waves, and one frame of a scene
// made by commands (background, two characters, a message) read back.
#include "adv/picture_commands.h"

#include <gtest/gtest.h>

#include <cmath>

#include "adv/layer_commands.h"
#include "command_fixture.h"
#include "foundation/sine_table.h"

// Points compared and printed by the expectations (found by argument lookup).
static bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
// Without this, gtest would print a mismatched POINT as raw bytes. With it, a failure shows the
// coordinates, such as (250, 50).
static std::ostream& operator<<(std::ostream& o, const POINT& p) { return o << "(" << p.x << ", " << p.y << ")"; }

namespace player_test {
namespace {

using Lines = std::vector<std::string>;

class PictureCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Many expected positions come from these two sizes on the 800 x 600 screen. The 300 x 500
    // picture is centred at x = (800 - 300) / 2 = 250 and stands on the bottom edge at y = 600 -
    // 500 = 100. The 200 x 100 one gives 300 and 500. Changing a size here means recalculating
    // those numbers.
    WritePicture("chara", 300, 500, [](int, int) { return 0xC04040u; }, [](int, int) { return 255; });
    WritePicture("pic", 200, 100, [](int, int) { return 0x40C040u; }, [](int, int) { return 255; });
  }
  POINT Pos(int layer) { return Layers().GetPos(layer); }
};

// The slot in a0 picks the layer: 0 goes to 200, 1 to 400 and 2 to 300, so left and right are not
// in numeric order. The offset a2 is added to the slot's x, giving 250 - 170 + 5 = 85 on the left
// and 250 + 170 - 5 = 415 on the right, while a3 is taken as y unchanged.
TEST_F(PictureCommandTest, CharactersStandCentredOrBesideTheCentreAndAreMarkedSeen) {
  // 300 wide on 800: centre 250, left 250 - 170, right 250 + 170.
  Play("10 char_image a0=0 a2=0 a3=50 s0=\"chara.bmp\"\n11 char_image a0=1 a2=5 a3=60 s0=\"chara.bmp\"\n"
       "12 char_image a0=2 a2=-5 a3=70 s0=\"chara.bmp\"\n13 char_image a0=3 s0=\"missing.bmp\"\n"
       "14 wait a0=5000\n");
  // A single Step is expected to carry out every command before the wait, so the checks see the
  // state at the end of that frame.
  Step();
  EXPECT_EQ(Pos(200), (POINT{250, 50}));
  EXPECT_EQ(Pos(400), (POINT{85, 60}));
  EXPECT_EQ(Pos(300), (POINT{415, 70}));
  for (int layer : {200, 300, 400}) {
    SCOPED_TRACE(layer);
    EXPECT_EQ(KindOf(layer), 0);
    EXPECT_EQ(Layers().GetBright(layer), 255);
    ASSERT_NE(Record(layer), nullptr);
    EXPECT_EQ(Record(layer)->m_Bright, 255);
    EXPECT_TRUE(Record(layer)->m_Shown);
  }
  // Position 3 shows nothing (the backdrop and three records) but still marks
  // its picture seen.
  EXPECT_EQ(Layers().GetLayerState().m_Records.size(), 4u);
  EXPECT_TRUE(CgSeen(3));
  EXPECT_TRUE(CgSeen(4));
}

// Mode 0 takes the offsets as the position itself. Modes 1, 2 and 3 start from the centred, left
// and right places on the bottom edge and add the offsets, so mode 1 with (10, -20) gives 250 + 10
// = 260 and 100 - 20 = 80. Mode 4 ignores them: (9, 9) still ends at (0, 0).
TEST_F(PictureCommandTest, LayerPicturesArePlacedByPositionMode) {
  struct Case {
    int mode;
    int dx, dy;
    POINT at;
  } const cases[] = {
      {0, 12, 34, {12, 34}},  {1, 0, 0, {250, 100}},   {1, 10, -20, {260, 80}},
      {2, 0, 0, {80, 100}},   {3, 0, 0, {420, 100}},   {4, 9, 9, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Play("10 layer_image a0=" + std::to_string(c.mode) + " a1=" + std::to_string(c.dx) + " a2=" +
         std::to_string(c.dy) + " a3=20 s0=\"chara.bmp\"\n11 wait a0=5000\n");
    Step();
    EXPECT_EQ(KindOf(20), 0);
    EXPECT_EQ(Pos(20), c.at);
    ASSERT_NE(Record(20), nullptr);
    EXPECT_EQ(Record(20)->m_Pos, c.at);
    EXPECT_EQ(Record(20)->m_Bright, 255);
    EXPECT_TRUE(CgSeen(3));
  }
}

// Only show mode 1 with effects enabled and no skipping is still appearing after the frame.
// Turning effects off in ConfigData[1] or skipping brings the picture to its final visible state
// at once.
TEST_F(PictureCommandTest, ShowModesAddWithTheTransitionOrAppearNow) {
  struct Case {
    const char* name;
    int showMode;
    int effects;
    bool skipping;
    bool appearing;  // after the command's frame
  } const cases[] = {
      {"WithTransition", 0, 1, false, false}, {"Appear", 1, 1, false, true},
      {"AppearEffectsOff", 1, 0, false, false}, {"AppearSkipping", 1, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_SystemData.ConfigData[1] = c.effects;
    Play("10 layer_image a3=20 a4=" + std::to_string(c.showMode) +
         " a5=1 a6=500 s0=\"pic.bmp\"\n11 wait a0=5000\n");
    // The skip mode has to be set before the Step, because that is where the layer_image command
    // runs.
    m_pPlayer->SetSkipMode(c.skipping);
    Step();
    CAppearEffect* appear = AppearOf(20);
    ASSERT_NE(appear, nullptr);
    EXPECT_TRUE(appear->IsVisible());
    EXPECT_EQ(appear->IsAppearing(), c.appearing);
    // This also covers the cases where nothing animates: the record keeps the requested effect and
    // its length even when effects are off or the player is skipping.
    if (c.showMode == 1) {
      // 500 ms are 30 frames, not speed-scaled.
      EXPECT_EQ(Record(20)->m_AppearEffect, 1);
      EXPECT_EQ(Record(20)->m_AppearFrames, 30);
    }
  }
}

TEST_F(PictureCommandTest, ShowModeTwoMakesNothingButStillPlacesWhatStandsOnTheLayer) {
  Play("10 layer_image a3=20 s0=\"pic.bmp\"\n11 layer_image a0=1 a3=20 a4=2 s0=\"chara.bmp\"\n"
       "12 layer_image a0=1 a3=21 a4=2 s0=\"chara.bmp\"\n13 wait a0=5000\n");
  Step();
  // The 200 x 100 picture stays and is placed as itself: (300, 500).
  EXPECT_EQ(Layers().GetSize(20).cx, 200);
  // (800 - 200) / 2 = 300 and 600 - 100 = 500. The size of chara.bmp would have given (250, 100),
  // so this also shows which picture was measured.
  EXPECT_EQ(Pos(20), (POINT{300, 500}));
  // A kind of -1 means that the layer holds no object. The record must be absent too, or a saved
  // state would describe a picture that was never made.
  EXPECT_EQ(KindOf(21), -1);
  EXPECT_EQ(Record(21), nullptr);
}

// The face argument is not stored as given: 0 becomes 3, 1 stays 1 and 2 becomes 0. The colour
// parts are cut to one byte each and get full alpha, so 1, 2, 0x103 is recorded as 0xFF010203.
TEST_F(PictureCommandTest, TextIsCentredVerticallyWithItsColoursFaceAndSize) {
  struct Case {
    int faceArg;
    int face;
  } const cases[] = {{0, 3}, {1, 1}, {2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faceArg);
    Play("10 text_show a0=1 a1=10 a2=-5 a3=30 a7=1 a8=2 a9=0x103 a10=4 a11=5 a12=6 a13=" +
         std::to_string(c.faceArg) + " a14=2 a15=28 s0=\"Title\"\n11 wait a0=5000\n");
    Step();
    ASSERT_EQ(KindOf(30), 14);
    // The text's extent depends on the font, so it is read back and the expected position is
    // calculated from it instead of being a fixed number. In y, the offset of -5 is added to the
    // centred place and not to the top of the screen.
    const SIZE size = Layers().GetSize(30);
    EXPECT_GT(size.cx, 0);
    EXPECT_EQ(Pos(30), (POINT{(800 - size.cx) / 2 + 10, -5 + (600 - size.cy) / 2}));
    const CLayerRecord* r = Record(30);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_Name, "Title");
    EXPECT_EQ(r->m_Color, 0xFF010203u);
    EXPECT_EQ(r->m_Color2, 0xFF040506u);
    EXPECT_EQ(r->m_TextParam1, 2);
    EXPECT_EQ(r->m_TextParam2, c.face);
    // The record keeps the requested font size from a15 here, not the measured height of the text.
    EXPECT_EQ(r->m_Size.y, 28);
    EXPECT_EQ(r->m_Bright, 255);
  }
}

// The tilt matrix written out: Rx(a) x Ry(b) multiplied by hand.
D3DMATRIX TiltModel(int a, int b) {
  // FixedSin returns the sine scaled by 65536 and counts 512 units to a full turn. Adding 128, a
  // quarter turn, therefore gives the cosine.
  const double sx = FixedSin(a) / 65536.0, cx = FixedSin(a + 128) / 65536.0;
  const double sy = FixedSin(b) / 65536.0, cy = FixedSin(b + 128) / 65536.0;
  D3DMATRIX m = {};
  // These are the rows for Direct3D's row vectors, so a point is turned about X first and then
  // about Y. Multiplying in the other order would move the sx * sy product to a different entry,
  // so the two orders differ once both angles are non-zero.
  const double rows[4][4] = {{cy, 0, -sy, 0}, {sx * sy, cx, sx * cy, 0}, {cx * sy, -sx, cx * cy, 0}, {0, 0, 0, 1}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m.m[i][j] = float(rows[i][j]);
  return m;
}

TEST(LayerTiltMatrix, IsTheXRotationTimesTheYRotation) {
  // The first three pairs are the identity and a quarter turn about each axis alone. The pairs
  // with both angles set tell the multiplication order apart, and -64, 1000 and -7 lie outside
  // 0..511, so the angles have to wrap.
  for (auto [a, b] : {std::pair{0, 0}, {128, 0}, {0, 128}, {37, 300}, {-64, 511}, {1000, -7}}) {
    const D3DMATRIX got = LayerTiltMatrix(a, b);
    const D3DMATRIX want = TiltModel(a, b);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], 1e-6) << a << " " << b << " " << i << j;
  }
}

// The same picture is transformed twice, first with values but no flags and then with all the
// flags. Position mode 0 differs from layer_image here: it leaves the layer at (5, 6) instead of
// moving it to (99, 99).
TEST_F(PictureCommandTest, ALayerTransformRunsOnlyItsFlaggedSteps) {
  const std::string show = "10 layer_image a0=0 a1=5 a2=6 a3=20 s0=\"pic.bmp\"\n";
  // Every flag 0: nothing changes.
  Play(show + "11 layer_transform a0=0 a1=99 a2=99 a3=20 a4=2000 a5=2000 a10=100 a15=10 a20=50\n"
              "12 wait a0=5000\n");
  Step();
  EXPECT_EQ(Pos(20), (POINT{5, 6}));
  EXPECT_EQ(Layers().GetBright(20), 255);
  EXPECT_EQ(Layers().GetBlur(20), 0);
  // Starting at -1 makes the check for 0 prove that GetRotate wrote the angle.
  int angle = -1;
  POINT centre{};
  Layers().GetRotate(20, &angle, &centre);
  EXPECT_EQ(angle, 0);

  // Every flag set; centres from the size (200 x 100) or from the arguments.
  Play(show + "11 layer_transform a0=1 a1=0 a2=0 a3=20 a4=1500 a5=500 a6=0 a7=7 a8=1 a9=0"
              " a10=64 a11=3 a12=0 a13=0 a14=1 a15=100 a16=1 a17=1 a18=1 a19=1 a20=30 a21=1 a22=128 a23=37\n"
              "12 wait a0=5000\n");
  Step();
  EXPECT_EQ(Pos(20), (POINT{300, 500}));
  float sx = 0, sy = 0;
  Layers().GetScale(20, &sx, &sy, &centre);
  // The expected value repeats the multiplication by 0.001f because the comparison is exact, and
  // 1.5f need not have the same bits as 1500 * 0.001f.
  EXPECT_EQ(sx, 1500 * 0.001f);
  EXPECT_EQ(sy, 500 * 0.001f);
  // Each axis of a centre is chosen separately. For the scale, x is half the width, 200 / 2 = 100,
  // and y is the argument 7. For the rotation below, x is the argument 3 and y is half the height,
  // 100 / 2 = 50.
  EXPECT_EQ(centre, (POINT{100, 7}));
  Layers().GetRotate(20, &angle, &centre);
  EXPECT_EQ(angle, 64);
  EXPECT_EQ(centre, (POINT{3, 50}));
  const D3DMATRIX m = Layers().GetMatrix(20);
  const D3DMATRIX want = TiltModel(128, 37);
  // The sixteen floats of the matrix lie one after another from _11, so both matrices can be
  // walked as flat arrays.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR((&m._11)[i], (&want._11)[i], 1e-6) << i;
  EXPECT_EQ(Layers().GetBright(20), 100);
  EXPECT_EQ(Layers().GetBlur(20), 30);
  EXPECT_EQ(Record(20)->m_Bright, 100);
  EXPECT_EQ(Record(20)->m_Blur, 30);
}

// Some removals take a second layer with them: special 101, parts 102, rain 103 and rain_ex 104.
// clear_layer on 9999 leaves 101 alone, which separates it from special_remove. An empty list
// means that the command must touch nothing, as with character slot 3 or remove_layer mode 2.
TEST_F(PictureCommandTest, EachRemovalClearsItsOwnLayers) {
  const int layers[] = {100, 101, 102, 103, 104, 200, 300, 400, 55, 9996, 9997, 9998, 9999, 10000};
  struct Case {
    const char* line;
    std::vector<int> cleared;
  } const cases[] = {
      {"remove_char a0=0", {200}},
      {"remove_char a0=1", {400}},
      {"remove_char a0=2", {300}},
      {"remove_char a0=3", {}},
      {"remove_chars", {200, 300, 400}},
      {"remove_layer a0=55 a1=0", {55}},
      {"remove_layer a0=55 a1=2", {}},
      {"clear_layer a0=9999", {9999}},
      {"noise_remove", {10000}},
      {"special_remove", {9999, 101}},
      {"parts_remove", {9998, 102}},
      {"rain_remove", {9997, 103}},
      {"rain_ex_remove", {9996, 104}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Play(std::string("10 ") + c.line + "\n11 wait a0=5000\n");
    // Every listed layer is filled after Play but before the Step that runs the removal. The
    // command thus meets a full stage, and a layer cleared by mistake shows up.
    for (int layer : layers) ASSERT_TRUE(m_pPlayer->ShowImage(layer, true, "pic.bmp")) << layer;
    Step();
    for (int layer : layers) {
      const bool cleared = std::find(c.cleared.begin(), c.cleared.end(), layer) != c.cleared.end();
      EXPECT_EQ(KindOf(layer), cleared ? -1 : 0) << layer;
      // Object and record have to go together. A record left behind would bring the removed
      // picture back from a saved state.
      EXPECT_EQ(Record(layer) == nullptr, cleared) << layer;
    }
  }
}

// Mode 0 clears the layer, as the removal table above shows, while mode 1 only hides what stands
// there. The object has to survive in all three cases, with or without a running effect.
TEST_F(PictureCommandTest, RemoveLayerModeOneHidesWithItsEffectAndKeepsTheObject) {
  struct Case {
    const char* name;
    int effects;
    bool skipping;
    bool disappearing;
  } const cases[] = {
      {"Effect", 1, false, true}, {"EffectsOff", 0, false, false}, {"Skipping", 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_SystemData.ConfigData[1] = c.effects;
    Play("10 remove_layer a0=20 a1=1 a2=1 a3=500\n11 wait a0=5000\n");
    ASSERT_TRUE(m_pPlayer->ShowImage(20, true, "pic.bmp"));
    // Puts the image on display first, so that the removal starts from a shown picture.
    m_pPlayer->ShowNow(20);
    m_pPlayer->SetSkipMode(c.skipping);
    Step();
    auto* image = dynamic_cast<CImageObject*>(Layers().FindObject(20));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->GetDisappearEffect(), nullptr);
    EXPECT_EQ(image->GetDisappearEffect()->IsDisappearing(), c.disappearing);
    EXPECT_EQ(image->GetDisplayState(),
              c.disappearing ? CImageObject::DisplayDisappearing : CImageObject::DisplayHidden);
    // The effect and its length are recorded even when it is not played: 500 ms become 30 frames.
    // The record says hidden at once, although the object may still be fading out.
    EXPECT_EQ(Record(20)->m_DisappearEffect, 1);
    EXPECT_EQ(Record(20)->m_DisappearFrames, 30);
    EXPECT_FALSE(Record(20)->m_Shown);
  }
}

// Each Step is expected to run up to and through one transition, so the five Steps match the five
// transitions in the script. Adding a transition or a Step shifts all the checks after it.
TEST_F(PictureCommandTest, BackgroundsReplaceLayerHundred) {
  WritePicture("room", 800, 600, [](int, int) { return 0x8080F0u; }, [](int, int) { return 255; });
  Play("10 bg_image s0=\"room.bmp\"\n11 transition a0=0\n12 bg_color a0=0x1FF a1=0x80 a2=0\n"
       "13 transition a0=0\n14 layer_image a3=20 s0=\"pic.bmp\"\n15 transition a0=0\n16 black_bg\n"
       "17 transition a0=0\n18 bg_image s0=\"missing.bmp\"\n19 transition a0=0\n20 wait a0=5000\n");
  Step();
  EXPECT_EQ(KindOf(100), 0);
  EXPECT_EQ(Pos(100), (POINT{0, 0}));
  EXPECT_TRUE(CgSeen(5));
  Step();
  ASSERT_EQ(KindOf(100), 3);
  // Each colour argument is cut to one byte, so 0x1FF counts as 0xFF, and the alpha is set to
  // full: 0xFF, 0x80, 0 gives 0xFFFF8000.
  EXPECT_EQ(Record(100)->m_Color, 0xFFFF8000u);
  EXPECT_EQ(Record(100)->m_Size, (POINT{800, 600}));
  Step();
  EXPECT_EQ(KindOf(20), 0);
  Step();
  EXPECT_EQ(KindOf(20), -1);
  ASSERT_EQ(KindOf(100), 3);
  EXPECT_EQ(Record(100)->m_Color, 0xFF000000u);
  // A picture that cannot be loaded leaves the background empty after the
  // transition, and is still marked seen.
  Step();
  EXPECT_EQ(KindOf(100), -1);
  EXPECT_EQ(Layers().GetStage().Count(), 0);
  EXPECT_TRUE(CgSeen(4));
}

// Each row plays one show command and gives the layer and object kind it must produce. The switch
// below then checks that the arguments reached the right fields of the saved record, for the
// fields particular to that kind.
TEST_F(PictureCommandTest, TheOtherShowsPutTheirKindOnTheirLayer) {
  WritePicture("strip", 64, 32, [](int x, int) { return x < 32 ? 0xFF0000u : 0x0000FFu; },
               [](int, int) { return 255; });
  std::filesystem::create_directories("sys");
  WritePicture("sys/noise2_small", 64, 64, [](int x, int y) { return uint32_t((x * 7 + y * 13) & 0xFF) * 0x010101u; },
               [](int, int) { return 255; });
  // The temporary stream is destroyed at the end of this statement, which closes the file, so its
  // text is complete before the script reads it.
  std::ofstream("anim.txt") << "#anime_text\n#init strip.bmp 2 1\n#frame 0 0 0 0 0 255 1\n#frame 0 1 0 0 0 255 1\n";
  struct Case {
    const char* line;
    int layer;
    int kind;
  } const cases[] = {
      {"layer_anim a0=0 a1=1 a2=2 a3=40 a7=2 a8=3 s0=\"strip.bmp\"", 40, 1},
      {"layer_image_blend a0=0 a1=1 a2=2 a3=40 a4=1 s0=\"pic.bmp\"", 40, 0},
      {"text_anim_show a0=0 a1=1 a2=2 a3=40 a8=1000 a10=2 s0=\"anim.txt\"", 40, 2},
      {"aura_show a0=0 a1=1 a2=2 a3=40 a7=1 s0=\"pic.bmp\"", 40, 4},
      {"h_scroll_show a0=40 a2=2 a3=1500 a4=1 a10=5 a11=6 a12=7 s0=\"pic.bmp\"", 40, 9},
      {"v_scroll_show a0=40 a1=1 a3=-250 a4=1 a10=5 a11=6 a12=7 s0=\"pic.bmp\"", 40, 10},
      {"noise_show", 10000, 5},
      {"texture_noise_show s0=\"pic.bmp\"", 10000, 6},
      {"parts_show a0=3 a1=4 a2=50 a3=0", 9998, 11},
      {"rain_show a0=3 a1=4 a2=50", 9997, 7},
      {"rain_ex_show a0=3 a1=4 a2=50 a3=100 a4=200", 9996, 8},
      {"particles_show a0=40 a1=2 a2=1500 a3=30 a4=400 a5=300 a7=250 a8=10 a9=90 s0=\"pic.bmp\"", 40, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Play(std::string("10 ") + c.line + "\n11 transition a0=0\n12 wait a0=5000\n");
    Step();
    EXPECT_EQ(KindOf(c.layer), c.kind);
    const CLayerRecord* r = Record(c.layer);
    ASSERT_NE(r, nullptr);
    if (c.layer == 40 && c.kind != 15) {
      // Position (1, 2) or the scroll's own; the bright set after it.
      EXPECT_EQ(r->m_Bright, 255);
    }
    switch (c.kind) {
      case 1:
        EXPECT_EQ(r->m_AnimParam1, 2);
        EXPECT_EQ(r->m_AnimParam2, 3);
        EXPECT_EQ(Pos(40), (POINT{1, 2}));
        break;
      case 0:
      case 2:
        EXPECT_EQ(r->m_BlendMode, c.kind == 0 ? 1 : 2);
        EXPECT_EQ(Pos(40), (POINT{1, 2}));
        break;
      case 4:
        EXPECT_EQ(r->m_AuraParam, 1);
        break;
      case 9:
      case 10:
        // A scroll takes only the coordinate across its direction: the horizontal one gets y = 2
        // and x = 0, the vertical one x = 1 and y = 0.
        EXPECT_EQ(Pos(40), c.kind == 9 ? (POINT{0, 2}) : (POINT{1, 0}));
        // Speeds are given in thousandths, so 1500 is 1.5 and -250 is -0.25. The sign must survive
        // the conversion.
        EXPECT_EQ(c.kind == 9 ? r->m_ScrollSpeedX : r->m_ScrollSpeedY, c.kind == 9 ? 1500 * 0.001f : -250 * 0.001f);
        EXPECT_EQ(r->m_BlendMode, 1);
        EXPECT_EQ(r->m_Rotate, 5);
        EXPECT_EQ(r->m_RotateCenter, (POINT{6, 7}));
        break;
      case 5:
      case 6:
        EXPECT_EQ(r->m_Size, (POINT{800, 600}));
        break;
      case 11:
        // The first two arguments are stored swapped: a0 = 3 lands in entry 1 and a1 = 4 in entry
        // 0. The two rain commands do the same.
        EXPECT_EQ(r->m_PartsParams[0], 4);
        EXPECT_EQ(r->m_PartsParams[1], 3);
        EXPECT_EQ(r->m_PartsParams[2], 50);
        break;
      case 7:
        EXPECT_EQ(r->m_RainParams[0], 4);
        EXPECT_EQ(r->m_RainParams[1], 3);
        break;
      case 8:
        EXPECT_EQ(r->m_RainExParams[0], 4);
        EXPECT_EQ(r->m_RainExParams[1], 3);
        EXPECT_EQ(r->m_RainExParams[2], 50);
        EXPECT_EQ(r->m_RainExPair, (POINT{100, 200}));
        break;
      case 15:
        EXPECT_EQ(r->m_ParticlePattern, 2);
        EXPECT_EQ(r->m_Particle.m_Images[0], "pic.bmp");
        // Only a2 and a7 are thousandths. a4 and a5 become floats unscaled, and a3 ends up in the
        // last of the three integers, after a8 and a9.
        EXPECT_EQ(r->m_Particle.m_Float1, 1500 * 0.001f);
        EXPECT_EQ(r->m_Particle.m_Float2, 250 * 0.001f);
        EXPECT_EQ(r->m_Particle.m_Int1, 10);
        EXPECT_EQ(r->m_Particle.m_Int2, 90);
        EXPECT_EQ(r->m_Particle.m_Int3, 30);
        EXPECT_EQ(r->m_Particle.m_Float3, 400.0f);
        EXPECT_EQ(r->m_Particle.m_Float4, 300.0f);
        EXPECT_EQ(r->m_Bright, 255);
        break;
    }
  }
}

// The yield splits the script in two, so the first Step shows the motion and wave running and the
// second shows them ended. The wave runs whether effects are on or off; only the motion depends on
// the setting.
TEST_F(PictureCommandTest, MotionsAndWavesRunOnTheirLayer) {
  for (int effects : {1, 0}) {
    SCOPED_TRACE(effects);
    m_SystemData.ConfigData[1] = effects;
    // The doubled backslash puts a backslash and an n into the script text instead of a real line
    // break, which would cut the command in two.
    Play("10 layer_image a3=20 s0=\"pic.bmp\"\n11 layer_motion a0=20 s0=\"pos_x 300 0 100\\n\"\n"
         "12 wave_start a0=20 a1=3 a2=4 a3=5\n13 yield\n14 finish_layer_motion a0=20\n15 wave_stop a0=20\n"
         "16 wait a0=5000\n");
    Step();
    EXPECT_EQ(Layers().IsMotionPlaying(20), effects != 0);
    // With effects off the motion goes straight to its end value of 300 in the first frame. With
    // effects on it must not have arrived yet.
    EXPECT_EQ(Pos(20).x == 300, effects == 0);
    EXPECT_TRUE(Layers().IsWave(20));
    EXPECT_EQ(Layers().GetWaveSpeed(20), 3);
    EXPECT_EQ(Layers().GetWavePitch(20), 4);
    EXPECT_EQ(Layers().GetWaveAmplitude(20), 5);
    Step();
    EXPECT_FALSE(Layers().IsMotionPlaying(20));
    // Finishing a motion moves the layer to the end value; it does not freeze it where it was.
    EXPECT_EQ(Pos(20).x, 300);
    EXPECT_FALSE(Layers().IsWave(20));
  }
}

TEST_F(PictureCommandTest, AFrameOfASceneMadeByCommands) {
  WritePicture("room", 800, 600, [](int x, int y) { return ((x / 100 + y / 100) % 2) ? 0x6080C0u : 0xD0D0E0u; },
               [](int, int) { return 255; });
  // Two figures with a transparent margin around an oval body.
  auto figure = [](uint32_t colour) {
    // The shade grows by 0x080808 every 50 rows, so a sampled pixel also tells which row of the
    // picture was drawn there.
    return [colour](int x, int y) { return colour + uint32_t((y / 50) * 0x080808); };
  };
  // The oval is centred at (100, 225) with half-axes of 90 and 215. It stays inside the 200 x 450
  // picture and leaves the corners transparent.
  auto oval = [](int x, int y) {
    const double dx = (x - 100) / 90.0, dy = (y - 225) / 215.0;
    return dx * dx + dy * dy <= 1.0 ? 255 : 0;
  };
  WritePicture("left", 200, 450, figure(0x803020u), oval);
  WritePicture("right", 200, 450, figure(0x206030u), oval);
  m_SystemData.ConfigData[4] = 100;
  Play("10 bg_image s0=\"room.bmp\"\n11 char_image a0=1 a2=-40 a3=120 s0=\"left.bmp\"\n"
       "12 char_image a0=2 a2=40 a3=120 s0=\"right.bmp\"\n13 transition a0=1 a1=300\n14 wait a0=400\n"
       "15 message s0=\"ユイ\" s1=\"おはよう。今日はいい天気だね。\"\n");
  // The number of frames is capped at 120, so a message that never appears fails the assertion
  // below instead of hanging the test. The window must also have finished its animation, or the
  // sampled plate would still be fading in.
  for (int i = 0; i < 120 && !(Window().IsTextVisible() && !Window().IsWindowAnimating()); ++i) Step();
  ASSERT_TRUE(Window().IsTextVisible());
  Step();
  SaveFrame("script_commands_scene");
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Frame(&w, &h);
  // The alpha byte is masked off because only the colours are compared.
  auto at = [&](int x, int y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFFu; };
  // The left figure at x = 300 - 40 - 170 = 90, the right at 300 + 40 + 170 = 510.
  EXPECT_EQ(Pos(400), (POINT{90, 120}));
  EXPECT_EQ(Pos(300), (POINT{510, 120}));
  // The room is a chequerboard of 100-pixel tiles. (10, 10) lies in tile (0, 0), an even sum, and
  // (150, 10) in tile (1, 0), an odd one.
  EXPECT_EQ(at(10, 10), 0xD0D0E0u);
  EXPECT_EQ(at(150, 10), 0x6080C0u);
  // With the figure at (90, 120), this point is (100, 80) in the picture. That is inside the oval,
  // and 80 / 50 = 1 adds a single shade step. The right figure is sampled at the same picture
  // point, 610 - 510 = 100.
  EXPECT_EQ(at(190, 200), 0x803020u + 0x080808u);  // left body, row 80 of the picture
  EXPECT_EQ(at(610, 200), 0x206030u + 0x080808u);
  // This is picture point (2, 2), where the x term of the oval alone exceeds 1. The room tile
  // behind it is (0, 1), an odd sum.
  EXPECT_EQ(at(92, 122), 0x6080C0u);  // the room through the figure's transparent corner
  // The window: the plate over the room (alpha 230), text in white.
  const uint32_t plate = at(60, 560);
  // Neither tile colour may show unchanged here, which proves that the plate was drawn over the
  // room.
  EXPECT_NE(plate, 0xD0D0E0u);
  EXPECT_NE(plate, 0x6080C0u);
  // Counts pure white pixels in a band of the window. Smoothed glyph edges are not pure white and
  // the shapes depend on the font, so the test asks only for more than 50 and not for an exact
  // number.
  int white = 0;
  for (int y = 480; y < 520; ++y)
    for (int x = 70; x < 500; ++x) white += at(x, y) == 0xFFFFFFu;
  EXPECT_GT(white, 50);
}

}  // namespace
}  // namespace player_test
