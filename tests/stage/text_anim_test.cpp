// The text-defined animation: the "#anime_text" file, its clock, the
// guards on frame lists and sheet numbers, and what it draws.
#include <gtest/gtest.h>

#include <fstream>

#include "stage/text_anim_object.h"
#include "stage_fixture.h"

namespace {

// A 40 x 20 sheet of 4 x 2 cells, 10 x 10 each, every cell its own colour.
constexpr uint32_t kCell[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080, 0xFFFFFF};

class TextAnim : public StageOnDevice {
 protected:
  void WriteSheet(const std::string& name = "sheet") {
    WritePicture(
        name, 40, 20, [](int x, int y) { return kCell[(y / 10) * 4 + x / 10]; }, [](int, int) { return 255; });
  }
  static void WriteText(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
  // Loads the text (written as anim.txt).
  bool Load(CTextAnimObject& a, const std::string& text, int speed = 1000, bool loop = true) {
    WriteText("anim.txt", text);
    Link(a);
    return a.Load("anim.txt", speed, loop);
  }
  // The frame index after each of n updates.
  static std::vector<int> Trace(CTextAnimObject& a, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
      a.Update();
      out.push_back(a.GetCurrentFrame());
    }
    return out;
  }
};

TEST_F(TextAnim, TheFileIsReadLineByLine) {
  WriteSheet();
  CTextAnimObject a;
  ASSERT_TRUE(Load(a,
                   "#anime_text ignored fields\n"
                   "// a comment line\n"
                   "#frame 0 1 0 5 -6 200 3   // frames before the sheet are fine\n"
                   "#init sheet.bmp 4 2\n"
                   "\n"
                   "#other 1 2 3\n"
                   "#frame\t1,3,1,0,0,255,2\n"
                   "#init missing.bmp 2 2\n",
                   500, false));
  ASSERT_EQ(a.GetFrames().size(), 2u);
  const TextAnimFrame& f = a.GetFrames()[0];
  EXPECT_EQ(f.sheet, 0);
  EXPECT_EQ(f.column, 1);
  EXPECT_EQ(f.dx, 5);
  EXPECT_EQ(f.dy, -6);
  EXPECT_EQ(f.alpha, 200);
  EXPECT_EQ(f.duration, 3);
  EXPECT_EQ(a.GetFrames()[1].row, 1);
  // A sheet whose picture does not load keeps its number.
  ASSERT_EQ(a.GetSheetCount(), 2u);
  EXPECT_TRUE(a.GetSheet(0)->image.IsValid());
  EXPECT_FALSE(a.GetSheet(1)->image.IsValid());
  EXPECT_EQ(a.GetSize().cx, 40);
  EXPECT_EQ(a.GetSize().cy, 20);
  EXPECT_FLOAT_EQ(a.GetSpeed(), 0.5f);
  EXPECT_TRUE(a.IsPlaying());
  EXPECT_FALSE(a.IsLooping());
  EXPECT_EQ(a.GetKind(), 2);
}

TEST_F(TextAnim, FilesThatAreNotAnimationsDoNotLoad) {
  WriteSheet();
  struct Case {
    const char* name;
    const char* text;
    bool loads, loaded;
  } const cases[] = {
      {"FirstLineInit", "#init sheet.bmp 4 2\n#frame 0 0 0 0 0 255 1\n", false, false},
      {"Empty", "", false, false},
      {"OnlyComments", "// nothing\n", false, false},
      {"NoFrames", "#anime_text\n#init sheet.bmp 4 2\n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextAnimObject a;
    EXPECT_EQ(Load(a, c.text), c.loads);
    EXPECT_EQ(a.IsLoaded(), c.loaded);
    EXPECT_EQ(a.GetSize().cx, 0);
  }
  CTextAnimObject a;
  Link(a);
  EXPECT_FALSE(a.Load("nowhere.txt", 1000, true));
}

TEST_F(TextAnim, TheClockAdvancesTheFrames) {
  struct Case {
    const char* name;
    const char* frames;
    int speed;
    bool loop;
    int updates;
    std::vector<int> trace;
    bool playingAfter;
  } const cases[] = {
      // Speed 500, durations 2: four updates a frame.
      {"FourUpdatesAFrame",
       "#frame 0 0 0 0 0 255 2\n#frame 0 1 0 0 0 255 2\n#frame 0 2 0 0 0 255 2\n",
       500,
       true,
       12,
       {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0},
       true},
      // A frame of duration 0 goes in the update that ends the one before.
      {"ZeroDurationSkipped",
       "#frame 0 0 0 0 0 255 2\n#frame 0 1 0 0 0 255 0\n#frame 0 2 0 0 0 255 2\n",
       1000,
       true,
       4,
       {0, 2, 2, 0},
       true},
      // Without the loop flag it stops on the last frame.
      {"StopsOnTheLast", "#frame 0 0 0 0 0 255 1\n#frame 0 1 0 0 0 255 1\n", 1000, false, 4, {1, 1, 1, 1}, false},
      // With it, the surplus clock carries over: 1.5 units an update over
      // frames of 1 and 2.
      {"SurplusCarries", "#frame 0 0 0 0 0 255 1\n#frame 0 1 0 0 0 255 2\n", 1500, true, 4, {1, 0, 1, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextAnimObject a;
    ASSERT_TRUE(Load(a, std::string("#anime_text\n") + c.frames, c.speed, c.loop));
    EXPECT_EQ(Trace(a, c.updates), c.trace);
    EXPECT_EQ(a.IsPlaying(), c.playingAfter);
  }
}

// Mended: frame lists and sheet numbers from the file are not trusted, and
// a loop that takes no time ends its update.
TEST_F(TextAnim, BadFrameListsAreGuarded) {
  WriteSheet();
  {
    SCOPED_TRACE("durations all <= 0, looping");
    CTextAnimObject a;
    ASSERT_TRUE(Load(a, "#anime_text\n#frame 0 0 0 0 0 255 0\n#frame 0 1 0 0 0 255 -3\n#frame 0 2 0 0 0 255 0\n"));
    // Each update ends after one pass over the frames, back where it began.
    EXPECT_EQ(Trace(a, 3), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(a.IsPlaying());
  }
  {
    SCOPED_TRACE("a clock far above the durations");
    CTextAnimObject a;
    ASSERT_TRUE(Load(a, "#anime_text\n#frame 0 0 0 0 0 255 1\n#frame 0 1 0 0 0 255 2\n", INT32_MAX));
    a.Update();  // 2147483.6 units: whole passes of 3 taken at once
    EXPECT_GE(a.GetClock(), 0.0f);
    EXPECT_LT(a.GetClock(), 3.0f);
    EXPECT_TRUE(a.IsPlaying());
  }
  {
    SCOPED_TRACE("no frames while playing");
    CTextAnimObject a;
    ASSERT_TRUE(Load(a, "#anime_text\n#init sheet.bmp 4 2\n"));
    EXPECT_TRUE(a.IsPlaying());
    a.Update();
    std::vector<uint32_t> px = DrawFrame([&] { a.Draw(); });
    EXPECT_EQ(At(px, 5, 5), 0u);
    EXPECT_EQ(a.GetCurrentFrame(), 0);
  }
  {
    SCOPED_TRACE("a reload with fewer frames");
    CTextAnimObject a;
    ASSERT_TRUE(Load(a, "#anime_text\n#frame 0 0 0 0 0 255 1\n#frame 0 1 0 0 0 255 1\n#frame 0 2 0 0 0 255 9\n"));
    Trace(a, 2);
    ASSERT_EQ(a.GetCurrentFrame(), 2);
    ASSERT_TRUE(Load(a, "#anime_text\n#init sheet.bmp 4 2\n#frame 0 3 0 0 0 255 5\n"));
    // The kept index lies past the list: it counts as the end, and the loop
    // goes back to frame 0.
    a.Update();
    EXPECT_EQ(a.GetCurrentFrame(), 0);
  }
  // Sheet numbers without an "#init" line draw nothing; a cell outside the
  // grid is clamped into it.
  struct Case {
    const char* frame;
    uint32_t at5;
  } const sheets[] = {{"#frame -1 0 0 0 0 255 9\n", 0u},
                      {"#frame 1 0 0 0 0 255 9\n", 0u},
                      {"#frame 2147483647 0 0 0 0 255 9\n", 0u},
                      {"#frame 0 9 9 0 0 255 9\n", kCell[7]}};
  for (const Case& c : sheets) {
    SCOPED_TRACE(c.frame);
    CTextAnimObject a;
    ASSERT_TRUE(Load(a, std::string("#anime_text\n#init sheet.bmp 4 2\n") + c.frame));
    a.Update();
    std::vector<uint32_t> px = DrawFrame([&] { a.Draw(); });
    EXPECT_EQ(At(px, 5, 5), c.at5);
  }
}

TEST_F(TextAnim, EachFrameDrawsItsCellAtItsOffsetWithItsAlpha) {
  WriteSheet();
  CTextAnimObject a;
  ASSERT_TRUE(
      Load(a, "#anime_text\n#init sheet.bmp 4 2\n#frame 0 2 1 30 -10 255 1\n#frame 0 1 0 0 0 128 1\n", 1000, false));
  a.SetPos(100, 50);
  a.SetBright(10);  // kept, but the frame's alpha draws
  EXPECT_EQ(a.GetBright(), 10);
  std::vector<uint32_t> px = DrawFrame([&] { a.Draw(); });
  Save("text_anim_frame0");
  EXPECT_EQ(At(px, 135, 45), kCell[6]);  // cell (2, 1) at (130, 40)
  EXPECT_EQ(At(px, 128, 45), 0u);
  EXPECT_EQ(At(px, 141, 45), 0u);
  a.Update();
  px = DrawFrame([&] { a.Draw(); });
  EXPECT_EQ(At(px, 105, 55), 0x008000u);  // cell (1, 0), alpha 128 over black
  // Without the loop flag it keeps drawing its last frame.
  a.Update();
  EXPECT_FALSE(a.IsPlaying());
  px = DrawFrame([&] { a.Draw(); });
  EXPECT_EQ(At(px, 105, 55), 0x008000u);
  // The quake offset moves it only with the effects setting on.
  a.SetQuakeOffset(20, 0);
  px = DrawFrame([&] { a.Draw(); });
  EXPECT_EQ(At(px, 125, 55), 0x008000u);
  m_Config.ConfigData[1] = 0;
  px = DrawFrame([&] { a.Draw(); });
  EXPECT_EQ(At(px, 105, 55), 0x008000u);
  // Additive over grey, subtractive from white.
  m_Config.ConfigData[1] = 1;
  a.SetQuakeOffset(0, 0);
  a.SetBlendMode(1);
  px = DrawFrame([&] { a.Draw(); }, 0xFF404040u);
  EXPECT_EQ(At(px, 105, 55), 0x40FF40u);  // source colour x itself: the alpha adds nothing
  a.SetBlendMode(2);
  px = DrawFrame([&] { a.Draw(); }, 0xFFFFFFFFu);
  EXPECT_EQ(At(px, 105, 55), 0xFF00FFu);
  a.SetBlendMode(3);
  px = DrawFrame([&] { a.Draw(); });
  EXPECT_EQ(At(px, 105, 55), 0u);
}

}  // namespace
