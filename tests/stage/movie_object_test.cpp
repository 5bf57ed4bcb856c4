// The movie display object: held open and stopped on a layer, drawing
// nothing and ignoring its properties; a movie that cannot be opened makes no
// object; a thread without COM of its own can create it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/com_init.h"
#include "foundation/thread_registry.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/dshow/dshow_test_hooks.h"
#include "platform/win32/clock.h"
#include "platform/win32/thread.h"
#include "sound/movie_player_test_hooks.h"
#include "stage/adv_layer_manager.h"
#include "stage/movie_object.h"
#include "stage_fixture.h"
#include "support/log_capture.h"
#include "support/movie_writer.h"

namespace {

namespace fs = std::filesystem;

std::string Windows(const std::string& host) {
  std::string s = "Z:" + host;
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// The frame number in the counter cells of the movie's texture; -1 while it
// holds no frame.
int FrameInTexture(CD3DTexture* t) {
  if (!t || !t->Lock()) return -1;
  auto at = [t](int x, int y) {
    return reinterpret_cast<const uint32_t*>(t->GetBits() + size_t(y) * t->GetPitch())[x];
  };
  int frame = -1;
  if ((at(8, 8) >> 24) == 0xFF) {
    frame = 0;
    for (int bit = 0; bit < kCounterBits; ++bit)
      if (((at(16 * bit + 8, kCounterRows / 2) >> 16) & 0xFF) > 128) frame |= 1 << bit;
  }
  t->Unlock();
  return frame;
}

class MovieObject : public StageOnDevice {
 protected:
  void SetUp() override {
    StageOnDevice::SetUp();
    // Movies open only inside the game's data: below the program's folder.
    std::string pattern = fs::read_symlink("/proc/self/exe").parent_path().string() + "/movieobj_XXXXXX";
    if (char* made = mkdtemp(pattern.data())) m_Dir = made;
    ASSERT_FALSE(m_Dir.empty());
    m_Recipe.sound = false;
    m_Recipe.frames = 20;
    std::string error;
    ASSERT_TRUE(WriteMovie(m_Dir + "/op.mpg", m_Recipe, &error)) << error;
    std::ofstream(m_Dir + "/broken.mpg") << "no movie, a few words of text";
    m_Movie = Windows(m_Dir + "/op.mpg");
  }
  void TearDown() override {
    std::error_code ec;
    if (!m_Dir.empty()) fs::remove_all(m_Dir, ec);
    StageOnDevice::TearDown();
  }
  static CLayerRecord MovieParams(const std::string& file) {
    CLayerRecord r;
    r.m_Name = file;
    return r;
  }

  std::string m_Dir;
  std::string m_Movie;
  MovieRecipe m_Recipe;
};

TEST_F(MovieObject, OnALayerTheMovieIsHeldOpenAndStoppedAndNothingIsDrawn) {
  win32::ManualClock clock(0);
  d3d8::SetVideoMemory(32u << 20);  // no creation thread: the show creates
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  ASSERT_TRUE(m.Show(100, true, CAdvLayerManager::kRequestMovie, MovieParams(m_Movie)));
  auto* movie = dynamic_cast<CMovieObject*>(m.FindObject(100));
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->GetKind(), 13);
  EXPECT_EQ(movie->GetOwner(), &m);
  ASSERT_EQ(m.GetLayerState().m_Records.size(), 1u);
  EXPECT_EQ(m.GetLayerState().m_Records.front().m_Kind, int(CAdvLayerManager::kRequestMovie));
  EXPECT_EQ(m.GetLayerState().m_Records.front().m_Name, m_Movie);

  CMoviePlayer* player = movie->GetPlayer();
  EXPECT_TRUE(player->IsOpen());
  EXPECT_NEAR(player->GetDuration(), m_Recipe.frames / double(m_Recipe.fps), 0.001);
  // Frames of the stage start nothing: the movie stays stopped.
  for (int i = 0; i < 5; ++i) {
    m.Update();
    clock.AdvanceMs(40);
  }
  EXPECT_TRUE(player->IsStopped());
  EXPECT_FALSE(player->IsPlaying());

  // Even with a frame of the movie in its texture, the layer draws nothing.
  const int chosen = 7;
  ASSERT_TRUE(player->Play());
  clock.AdvanceMs((chosen + 1) * 1000 / m_Recipe.fps);
  dshow::WaitForStreamingWait(GetMoviePlayerMediaControl(player));
  {
    CMovieTextureLock lock(player);
    ASSERT_EQ(FrameInTexture(lock.Get()), chosen);
  }
  const uint32_t background = 0xFF336699u;
  std::vector<uint32_t> px = DrawFrame([&] { m.Draw(); }, background);
  Save("movie_layer");
  ASSERT_FALSE(px.empty());
  size_t changed = 0;
  for (uint32_t p : px) changed += (p & 0xFFFFFFu) != (background & 0xFFFFFFu);
  EXPECT_EQ(changed, 0u);
  EXPECT_TRUE(movie->DrawSmall());

  // Clearing the layer destroys the object and closes the movie.
  m.RemoveLayer(100, true);
  EXPECT_EQ(m.FindObject(100), nullptr);
}

TEST_F(MovieObject, PropertiesAreIgnoredAndTheGettersAnswerNeutralValues) {
  CMovieObject o;
  Link(o);
  ASSERT_TRUE(o.Create(m_Movie.c_str()));
  o.SetPos(30, 40);
  o.SetScale(2.0f, 3.0f, 5, 6);
  o.SetRotate(90, 1, 2);
  o.SetBright(128);
  o.SetBlur(3);
  o.SetBlendMode(1);
  o.SetWave(true);
  o.SetWaveSpeed(4);
  o.SetQuakeOffset(7, 8);
  EXPECT_EQ(o.GetPos().x, 0);
  EXPECT_EQ(o.GetPos().y, 0);
  EXPECT_EQ(o.GetSize().cx, 0);
  EXPECT_EQ(o.GetQuakeOffset().x, 0);
  EXPECT_EQ(o.GetBright(), 0);
  EXPECT_EQ(o.GetBlur(), 0);
  EXPECT_EQ(o.GetBlendMode(), 0);
  EXPECT_FALSE(o.IsWave());
  EXPECT_EQ(o.GetWaveSpeed(), 0);
  float sx = -1.0f, sy = -2.0f;
  POINT centre{-3, -4};
  o.GetScale(&sx, &sy, &centre);
  EXPECT_EQ(sx, -1.0f);
  EXPECT_EQ(sy, -2.0f);
  EXPECT_EQ(centre.x, -3);
  const D3DMATRIX mat = o.GetMatrix();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(mat.m[r][c], r == c ? 1.0f : 0.0f) << r << "," << c;
  o.StartAppear();
  o.Start();
  o.Update();
  EXPECT_TRUE(o.GetPlayer()->IsStopped());
}

TEST_F(MovieObject, AMovieThatCannotBeOpenedMakesNoObjectAndLogsALine) {
  struct Case {
    const char* name;
    std::string file;
  } const cases[] = {
      {"Missing", Windows(m_Dir + "/none.mpg")},
      {"NoMovie", Windows(m_Dir + "/broken.mpg")},
      {"Empty", ""},
  };
  d3d8::SetVideoMemory(32u << 20);
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_FALSE(m.Show(100, true, CAdvLayerManager::kRequestMovie, MovieParams(c.file)));
    EXPECT_EQ(m.FindObject(100), nullptr);
    EXPECT_TRUE(m.GetLayerState().m_Records.empty());
    EXPECT_EQ(log.CountOf("CMovieObject::Create() cannot open the movie[" + c.file + "]"), 1u);
  }
}

TEST_F(MovieObject, AThreadWithoutComOfItsOwnCreatesTheObject) {
  // The window's movie user already exists (the test thread's player), so
  // the worker's player counts no COM use; the open must count one itself.
  CMovieObject first;
  ASSERT_TRUE(first.Create(m_Movie.c_str()));
  const uint32_t owner = GetCurrentThreadId();
  bool opened = false;
  int before = -1, during = -1, after = -1;
  std::thread worker([&] {
    AttachWorkerThread(owner);
    before = GetCoInitializeCount();
    {
      CMovieObject o;
      opened = o.Create(m_Movie.c_str());
      during = GetCoInitializeCount();
      EXPECT_NEAR(o.GetPlayer()->GetDuration(), m_Recipe.frames / double(m_Recipe.fps), 0.001);
    }
    after = GetCoInitializeCount();
  });
  worker.join();
  EXPECT_EQ(before, 0);
  EXPECT_TRUE(opened);
  EXPECT_EQ(during, 0) << "the open's COM use is balanced";
  EXPECT_EQ(after, 0);
}

}  // namespace
