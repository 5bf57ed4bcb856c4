// The movie, chapter-picture and route-selection sub-scenes of the story
// flow, and the save thumbnail.
#include <gtest/gtest.h>

#include <fstream>

#include "flow_fixture.h"
#include "scenes/game/flow_adv_scene.h"
#include "scenes/game/flow_movie_scene.h"
#include "scenes/game/flow_select_scene.h"
#include "support/movie_writer.h"

namespace flow_test {
namespace {

class SubScenes : public FlowTest {
 protected:
  // Resumes a record whose running sub-scene is kind, at the step.
  void ResumeInto(int kind, int step) {
    Data(CStoryFlowScene::kSlotSubScene) = kind;
    Data(CStoryFlowScene::kSlotStep) = step;
    Enter(18);
  }
};

TEST_F(SubScenes, AClickEndsTheMovieAtOnceWithAFadeAndTheNextStepRuns) {
  MovieRecipe recipe;
  recipe.width = 640;
  recipe.height = 480;
  recipe.frames = 250;
  recipe.sound = false;
  std::filesystem::create_directories("movie");
  std::string error;
  ASSERT_TRUE(WriteMovie("movie/QOR_OP1.mpg", recipe, &error)) << error;
  WriteStoryScript(false, "001");
  MakeGame();
  Data(CStoryFlowScene::kSlotChapter) = 0;
  String(CStoryFlowScene::kStringMovie) = "movie\\QOR_OP1.mpg";
  ResumeInto(3, 2);
  FrameUntil([&] { return SubScene<CFlowMovieScene>() != nullptr; }, 5);
  CFlowMovieScene* movie = SubScene<CFlowMovieScene>();
  ASSERT_NE(movie, nullptr);
  EXPECT_TRUE(movie->GetMovie().IsOpen());
  // Wait for a frame, then look at it: 640 x 480 scaled to the screen.
  for (int i = 0; i < 200 && !movie->GetMovie().GetTexture(); ++i) {
    Sleep(5);
    Frame();
  }
  Sleep(50);
  Frame();
  EXPECT_FALSE(movie->IsEnded());
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = ReadFrame(&w, &h);
  SaveFrame("flow_movie");
  // The lower left quarter of the picture is green, the lower right blue,
  // reaching the screen's corners.
  const uint32_t lowerLeft = At(px, w, 20, 580), lowerRight = At(px, w, 780, 580);
  EXPECT_GT((lowerLeft >> 8) & 0xFF, 0x80u);
  EXPECT_LT(lowerLeft & 0xFF, 0x60u);
  EXPECT_GT(lowerRight & 0xFF, 0x80u);
  EXPECT_LT((lowerRight >> 8) & 0xFF, 0x60u);

  ClickAt(400, 300);
  EXPECT_TRUE(movie->IsEnded());
  EXPECT_EQ(Data(CStoryFlowScene::kSlotSubScene), 0);
  const int fade = FrameUntil([&] { return Player()->GetScriptName() == CStoryFlowScene::ScriptPath(false, "001"); });
  EXPECT_GE(fade, 29);
  EXPECT_LE(fade, 33);
  EXPECT_EQ(Data(CStoryFlowScene::kSlotStep), 3);
}

TEST_F(SubScenes, TheChapterPictureFadesInHoldsUntilAClickAndFadesOut) {
  WritePlain("obj/e_000_005", 800, 600, 0xC08040u);
  MakeGame();
  Data(CStoryFlowScene::kSlotChapter) = 5;
  ResumeInto(4, 50);
  FrameUntil([&] { return SubScene<CFlowImageScene>() != nullptr; }, 5);
  CFlowImageScene* picture = SubScene<CFlowImageScene>();
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->HasPicture());
  // A click during the fade-in does nothing.
  Frame(10);
  EXPECT_EQ(picture->GetState(), 1);
  ClickAt(400, 300);
  Frame(5);
  EXPECT_EQ(picture->GetState(), 1);
  FrameUntil([&] { return picture->GetState() == 3; }, 80);
  Frame(100);
  EXPECT_EQ(picture->GetState(), 3);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = ReadFrame(&w, &h);
  EXPECT_EQ(At(px, w, 400, 300), 0xC08040u);
  // A click during the hold starts the fade-out.
  ClickAt(400, 300);
  Frame();
  EXPECT_GE(picture->GetState(), 4);
  const int out = FrameUntil([&] { return picture->GetState() == 9; }, 200);
  EXPECT_GE(out, 69);
  EXPECT_LE(out, 73);
  // The story advanced: step 50 is empty and stays.
  EXPECT_EQ(Data(CStoryFlowScene::kSlotStep), 50);
  // Kind 5 takes the second series; a missing picture draws black.
  Data(CStoryFlowScene::kSlotChapter) = 7;
  ResumeInto(5, 50);
  FrameUntil([&] { return SubScene<CFlowImageScene>() != nullptr; }, 5);
  ASSERT_NE(SubScene<CFlowImageScene>(), nullptr);
  EXPECT_FALSE(SubScene<CFlowImageScene>()->HasPicture());
}

TEST_F(SubScenes, TheRouteSelectionFollowsTheRecordAndStoresThePick) {
  // Background, faces and front; the 6 x 4 button sheet of 100 x 40 cells,
  // opaque; badges of 1 x 3 cells.
  for (int i = 0; i <= 8; ++i) WritePlain("obj/g_000_00" + std::to_string(i), 800, 580, 0x101010u * uint32_t(i + 1), 40);
  WritePlain("obj/g_000_009", 600, 160, 0x2080E0u);
  WritePlain("obj/g_000_011", 40, 90, 0xF0F000u);
  WriteStoryScript(false, "001a");
  MakeGame();
  for (int i = 0; i < 6; ++i) Data(CStoryFlowScene::kSlotSelectButtons + i) = 0;
  Data(113) = -1;
  Data(111) = 2;
  ResumeInto(6, 4);
  FrameUntil([&] {
    auto* s = SubScene<CFlowSelectScene>();
    return s && s->GetState() == 2;
  }, 60);
  CFlowSelectScene* select = SubScene<CFlowSelectScene>();
  ASSERT_NE(select, nullptr);
  ASSERT_EQ(select->GetState(), 2);
  EXPECT_TRUE(select->GetMenu().IsDisableItem(3));
  EXPECT_FALSE(select->GetMenu().IsDisableItem(4));
  EXPECT_TRUE(select->HasBadge(1));
  EXPECT_FALSE(select->HasBadge(0));
  SaveFrame("flow_select");
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = ReadFrame(&w, &h);
  EXPECT_EQ(At(px, w, 458, 66), 0xF0F000u);  // badge 1, its normal cell
  EXPECT_EQ(At(px, w, 600, 100), 0x2080E0u);  // button 1
  // The disabled button takes no click; button 4 is picked.
  ClickAt(330, 305);
  Frame();
  EXPECT_EQ(select->GetState(), 2);
  ClickAt(550, 270);
  EXPECT_EQ(Data(CStoryFlowScene::kSlotRoute), 4);
  EXPECT_EQ(m_pGame->m_SnapshotRecord.LocalSystemData[CStoryFlowScene::kSlotSnapshotValid], 1);
  // Route 4 plays nothing at step 4: the story moves on to step 5 and further.
  FrameUntil([&] { return Data(CStoryFlowScene::kSlotStep) >= 6; }, 80);
  EXPECT_GE(Data(CStoryFlowScene::kSlotStep), 6);
}

TEST_F(SubScenes, TheSaveThumbnailIsTheStageInItsSmallForm) {
  WritePlain("bg/room", 800, 600, 0x3060A0u);
  std::filesystem::create_directories("obj/small/bg");
  WritePlain("obj/small/bg/room", 100, 75, 0x3060A0u);
  WriteStoryScript(false, "000", "1 nop\n10 194 s0=\"bg\\\\room.bmp\"\n11 191 a0=600\n12 nop\n");
  MakeGame();
  Enter(16);
  FrameUntil([&] { return SubScene<CFlowAdvScene>() != nullptr; }, 10);
  Frame(5);
  ASSERT_NE(Flow(), nullptr);
  Flow()->CaptureStoryState();
  EXPECT_EQ(m_pGame->m_PlayRecord.GetScriptPlayerState().m_ScriptName, CStoryFlowScene::ScriptPath(false, "000"));
  ASSERT_TRUE(Flow()->SaveThumbnail("thumb.bmp"));
  std::ifstream in("thumb.bmp", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 54u);
  auto le32 = [&](size_t at) { return int32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(le32(18), 100);
  EXPECT_EQ(std::abs(le32(22)), 75);
  EXPECT_EQ(bytes[28], 24);
  // A pixel in the middle is the room's colour (B, G, R).
  const size_t row = (100 * 3 + 3) / 4 * 4;
  const size_t at = size_t(le32(10)) + 37 * row + 50 * 3;
  ASSERT_LT(at + 2, bytes.size());
  EXPECT_EQ(bytes[at], 0xA0);
  EXPECT_EQ(bytes[at + 1], 0x60);
  EXPECT_EQ(bytes[at + 2], 0x30);
}

}  // namespace
}  // namespace flow_test
