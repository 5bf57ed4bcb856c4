// The message window's button layout file: sections, their optional tail,
// the end of the file inside a section, and the limit of 20 of each kind.
#include "adv/message_button_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/failure_once.h"
#include "support/bmp_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

std::vector<MessageButtonSection> Read(const std::string& text) {
  TempCurrentDir dir;
  WriteFileBytes("layout.ini", std::vector<uint8_t>(text.begin(), text.end()));
  std::vector<MessageButtonSection> sections;
  EXPECT_TRUE(ReadMessageButtonLayout("layout.ini", &sections));
  return sections;
}

// Lines 2 to 10 of a section (a comma next to a blank would make an empty
// field).
std::string Body(const std::string& image, int type, int x, int y) {
  return image + "\n" + std::to_string(type) + "\n" + std::to_string(x) + "," + std::to_string(y) +
         "\n5 2\n0 0\n1 0\n2 0\n3 0\n4 1\n";
}

TEST(MessageButtonLayout, SectionsGiveButtonsInKindOrder) {
  const std::string text =
      "// the message window's buttons\n"
      "stray line\n"
      "#under Save\n" + Body("save.bmp", 0, 10, 20) + "cap_save.bmp\n100 200\n1 2\n3 4\n5\nignored\n##\n"
      "#inner\tSkip\n" + Body("skip.bmp", 2, 30, 40) + "##\n"
      "#under Unknown  // no role\n" + Body("x.bmp", 1, 50, 60) + "cap.bmp\n##\n"
      "#inner Auto\n" + Body("auto.bmp", 0, 70, 80) + "cap_auto.bmp\n7 8\n##\n";
  const std::vector<MessageButtonSection> s = Read(text);
  ASSERT_EQ(s.size(), 4u);

  EXPECT_EQ(s[0].index, 0);
  EXPECT_EQ(s[0].role, "Save");
  EXPECT_EQ(s[0].image, "save.bmp");
  EXPECT_EQ(s[0].x, 10);
  EXPECT_EQ(s[0].y, 20);
  EXPECT_EQ(s[0].cols, 5);
  EXPECT_EQ(s[0].rows, 2);
  const int cells[10] = {0, 0, 1, 0, 2, 0, 3, 0, 4, 1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s[0].cells[i], cells[i]) << i;
  EXPECT_EQ(s[0].caption, "cap_save.bmp");
  EXPECT_EQ(s[0].captionX, 100);
  EXPECT_EQ(s[0].captionY, 200);
  EXPECT_EQ(s[0].reserved[0], 1);
  EXPECT_EQ(s[0].reserved[3], 4);
  EXPECT_EQ(s[0].captionKind, 5);

  EXPECT_EQ(s[1].index, 20);  // the first inner button
  EXPECT_EQ(s[1].role, "Skip");
  EXPECT_EQ(s[1].type, 2);
  EXPECT_TRUE(s[1].caption.empty());  // "##" right after line 10

  EXPECT_EQ(s[2].index, 1);
  EXPECT_EQ(s[2].role, "Unknown");
  EXPECT_EQ(s[2].caption, "cap.bmp");
  EXPECT_EQ(s[2].captionX, 0);  // the section ended before line 12

  EXPECT_EQ(s[3].index, 21);
  EXPECT_EQ(s[3].captionX, 7);
  EXPECT_EQ(s[3].captionKind, 0);
}

TEST(MessageButtonLayout, TheEndOfTheFileEndsASection) {
  const std::vector<MessageButtonSection> s = Read("#under Save\nsave.bmp\n0\n11 12\n");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].image, "save.bmp");
  EXPECT_EQ(s[0].x, 11);
  EXPECT_EQ(s[0].cols, 0);
  // Lines 2 to 10 are positional: "##" there is an image name, not an end.
  const std::vector<MessageButtonSection> t = Read("#inner Load\n##\n1\n##\n#under Skip\n");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].image, "##");
  EXPECT_EQ(t[0].type, 1);
}

// The panel has 20 buttons of each kind: further sections are dropped and
// logged (they used to index past the button arrays).
TEST(MessageButtonLayout, SectionsPastTwentyOfAKindAreDropped) {
  std::string text;
  for (int i = 0; i < 23; ++i) text += "#under Save\n" + Body("u" + std::to_string(i) + ".bmp", 0, i, 0) + "##\n";
  for (int i = 0; i < 21; ++i) text += "#inner Load\n" + Body("i" + std::to_string(i) + ".bmp", 0, i, 0) + "##\n";
  LogCapture log;
  const std::vector<MessageButtonSection> s = Read(text);
  ASSERT_EQ(s.size(), 40u);
  EXPECT_EQ(s[19].index, 19);
  EXPECT_EQ(s[19].image, "u19.bmp");
  EXPECT_EQ(s[20].index, 20);
  EXPECT_EQ(s[20].image, "i0.bmp");
  EXPECT_EQ(s[39].index, 39);
  EXPECT_EQ(log.CountOf("ReadMessageButtonLayout() ボタンが多すぎるため無視します[File:layout.ini][Section:#under][Number:21]"),
            1u);
  EXPECT_EQ(log.Count(), 4u);  // 21, 22, 23 of #under and 21 of #inner
}

TEST(MessageButtonLayout, AMissingFileGivesNoSectionsAndIsLoggedOnce) {
  TempCurrentDir dir;
  ResetFailureLog();
  LogCapture log;
  for (int i = 0; i < 2; ++i) {
    std::vector<MessageButtonSection> s(3);
    EXPECT_FALSE(ReadMessageButtonLayout("cfg\\none.ini", &s));
    EXPECT_TRUE(s.empty());
  }
  EXPECT_EQ(log.Lines(),
            std::vector<std::string>{"ReadMessageButtonLayout() ボタン配置ファイルを読み込めません[File:cfg\\none.ini]"});
}

}  // namespace
