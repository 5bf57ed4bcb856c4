// The movie player on the window's device: frames reaching the two textures in
// order at their times on the manual clock, the pixels of a frame, the end and
// the stop time, volume, the files it refuses, the texture held against the
// next frame, COM per window, and one frame drawn through the device.
#include "foundation/path_utils.h"
#include "movie_fixture.h"

namespace {

using namespace movie_test;

// The clock starts at 1000 so that the positions checked below, which run from 0, show that the
// movie counts its time from Play and not from the clock's own value. The clock is declared before
// the player and so outlives it.
TEST_F(MoviePlayerTest, FramesReachTheTexturesInOrderAtTheirTimesAndTheMovieStopsAtItsEnd) {
  win32::ManualClock clock(1000);
  CMoviePlayer player;
  EXPECT_TRUE(player.IsStopped());
  EXPECT_FALSE(player.IsPlaying());
  ASSERT_TRUE(player.Open(Movies::Get().silent.c_str()));
  EXPECT_TRUE(player.IsOpen());
  EXPECT_TRUE(player.IsStopped());
  const MovieRecipe& recipe = Movies::Get().silentRecipe;
  const double duration = player.GetDuration();
  EXPECT_NEAR(duration, recipe.frames / double(recipe.fps), 0.001);
  EXPECT_EQ(player.GetCurrentPosition(), 0.0);
  // With 25 pictures a second this is exactly 40. The division is on integers, so a rate that
  // doesn't divide 1000 would make the steps below drift from the frame times.
  const DWORD frameMs = 1000 / recipe.fps;

  ASSERT_TRUE(player.Play());
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_FALSE(player.IsPaused());
  EXPECT_FALSE(player.IsStopped());
  // Frame f arrives at f x 40 ms; the texture then shows frame f - 1 (the
  // one the previous sample completed), and nothing before the second frame.
  for (int f = 0; f < recipe.frames; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    // Returns once the streaming thread has nothing left to do at the present clock time. Reading
    // the texture without it would race with the copy of the frame.
    WaitForFrames(player);
    // In the first round f - 1 is -1, which is also what FrameInTexture gives for a texture that
    // holds no frame yet.
    EXPECT_EQ(CurrentFrame(player), f - 1);
    EXPECT_NEAR(player.GetCurrentPosition(), f * frameMs / 1000.0, 1e-9);
    // The 40 ms step is split into 39 + 1 to pin the boundary: at 39 ms the old frame must still
    // show, and the last millisecond brings the next one.
    clock.AdvanceMs(frameMs - 1);
    WaitForFrames(player);
    EXPECT_EQ(CurrentFrame(player), f - 1) << "the next frame came early";
    EXPECT_TRUE(player.IsPlaying());
    clock.AdvanceMs(1);
  }
  // 20 x 40 ms: the end; the stop time Open set ends the movie there.
  WaitForFrames(player);
  EXPECT_TRUE(player.IsStopped());
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_NEAR(player.GetCurrentPosition(), duration, 1e-6);
  // Frames are numbered 0 to 19. The last one, 19, has no later sample to complete it, so the
  // texture stays at 18 after the end.
  EXPECT_EQ(CurrentFrame(player), recipe.frames - 2);
  EXPECT_TRUE(player.IsOpen());

  // Play again starts from the beginning.
  ASSERT_TRUE(player.Play());
  // One frame time brings sample 1, which completes frame 0. The texture held 18 before, so
  // reading 0 proves that the movie was rewound.
  clock.AdvanceMs(frameMs);
  WaitForFrames(player);
  EXPECT_EQ(CurrentFrame(player), 0);
  player.Close();
  EXPECT_FALSE(player.IsOpen());
  EXPECT_TRUE(player.IsStopped());
  EXPECT_EQ(player.GetTexture(), nullptr);
}

TEST_F(MoviePlayerTest, TheTextureHoldsTheFrameTopRowFirstOpaqueAndNothingOutsideIt) {
  win32::ManualClock clock(0);
  CMoviePlayer player;
  ASSERT_TRUE(player.Open(Movies::Get().tone.c_str()));
  const MovieRecipe& recipe = Movies::Get().toneRecipe;
  // 13 is 01101 in binary: bits 0, 2 and 3 are set, 1 and 4 are clear, as the names of the first
  // five probes say.
  const int chosen = 13;  // a P or B frame, not the first of its group
  ASSERT_TRUE(player.Play());
  // The pictures start a little after the sound: 20 ms past frame chosen + 1.
  clock.AdvanceMs((chosen + 1) * 1000 / recipe.fps + 20);
  WaitForFrames(player);
  CMovieTextureLock lock(&player);
  CD3DTexture* t = lock.Get();
  ASSERT_NE(t, nullptr);
  // GetSize is the size of the picture. The texture allocated for it is larger, with each side a
  // power of two, and ReadTexture returns that whole area, hence 256 x 128 below.
  EXPECT_EQ(t->GetSize().cx, recipe.width);
  EXPECT_EQ(t->GetSize().cy, recipe.height);
  EXPECT_EQ(t->GetFormat(), int(D3DFMT_A8R8G8B8));
  const TexturePixels p = ReadTexture(t);
  ASSERT_EQ(p.width, 256);
  ASSERT_EQ(p.height, 128);
  EXPECT_EQ(FrameInTexture(t), chosen);
  struct Probe {
    const char* name;
    int x, y;
  };
  // A counter cell is 16 pixels wide, so the cell of bit n is probed at its middle, x = 16 * n +
  // 8. The last probe sits on the bottom row, where a picture stored upside down or one row short
  // would show.
  const Probe probes[] = {
      {"bit 0 (set)", 8, 8},          {"bit 1 (clear)", 24, 8},       {"bit 2 (set)", 40, 8},
      {"bit 3 (set)", 56, 8},         {"bit 4 (clear)", 72, 8},       {"red, upper left", 30, 40},
      {"yellow, upper right", 130, 40}, {"green, lower left", 30, 100}, {"blue, lower right", 130, 100},
      {"near the right edge, lower right", 150, 100}, {"last row, lower left", 30, recipe.height - 1},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.name);
    uint8_t want[3];
    ModelPixel(recipe, chosen, probe.x, probe.y, want);
    const uint32_t got = p.At(probe.x, probe.y);
    EXPECT_EQ(got >> 24, 0xFFu);
    // MPEG video is lossy and its colours are converted to RGB, so each channel may differ from
    // the drawn value by up to 24. The order in want is red, green, blue.
    EXPECT_NEAR(int((got >> 16) & 0xFF), want[0], 24);
    EXPECT_NEAR(int((got >> 8) & 0xFF), want[1], 24);
    EXPECT_NEAR(int(got & 0xFF), want[2], 24);
  }
  // Every pixel of the picture is opaque; the rest of the texture is untouched.
  int opaque = 0, untouched = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const bool inside = x < recipe.width && y < recipe.height;
      if (inside && (p.At(x, y) >> 24) == 0xFF) ++opaque;
      // Zero means alpha 0 as well, so a copy that ran past the picture's right edge or last row
      // would lower this count even if it wrote opaque black.
      if (!inside && p.At(x, y) == 0) ++untouched;
    }
  EXPECT_EQ(opaque, recipe.width * recipe.height);
  EXPECT_EQ(untouched, p.width * p.height - recipe.width * recipe.height);
}

// The result of SetVolume tells only whether the movie has sound. Values outside 0 to 1000, such
// as -700 and 5000, are accepted too, and silence on a movie without a sound track still gives
// false.
TEST_F(MoviePlayerTest, VolumeNeedsASoundTrack) {
  struct Case {
    const char* name;
    bool sound;
    int volume;
  };
  const Case cases[] = {
      {"silence", true, 0}, {"half", true, 500}, {"full", true, 1000}, {"negative", true, -700}, {"above", true, 5000},
      {"no sound track", false, 1000}, {"no sound track, silence", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMoviePlayer player;
    ASSERT_TRUE(player.Open((c.sound ? Movies::Get().tone : Movies::Get().silent).c_str()));
    EXPECT_EQ(player.SetVolume(c.volume), c.sound);
  }
  // The silent movie still plays its pictures.
  win32::ManualClock clock(0);
  CMoviePlayer player;
  ASSERT_TRUE(player.Open(Movies::Get().silent.c_str()));
  ASSERT_TRUE(player.Play());
  clock.AdvanceMs(40);
  WaitForFrames(player);
  EXPECT_EQ(CurrentFrame(player), 0);
}

TEST_F(MoviePlayerTest, FilesThatCannotOrMayNotBePlayedLeaveThePlayerClosed) {
  // A check that only compared the start of the strings would take this folder for the program's
  // own, since "<program>x" begins with "<program>". The movie in it is playable, so only the
  // folder rule can refuse it.
  const std::string program = ProgramDir();
  // A sibling folder whose name starts with the program folder's.
  const std::string sibling = program + "x";
  fs::create_directories(sibling);
  fs::copy_file(Movies::Get().dir + "/tone.mpg", sibling + "/tone.mpg", fs::copy_options::overwrite_existing);
  // Up from the movies' folder to the root, then down to the copy outside.
  std::string escape = Windows(Movies::Get().dir);
  // Adds one ".." for each folder below the root: for /a/b/movies_1 that is three. The path thus
  // starts with the program folder as text but leads to the copy outside.
  for (const auto& part : fs::path(Movies::Get().dir).relative_path()) {
    (void)part;
    escape += "\\..";
  }
  // Both strings begin with the drive "Z:", so the two characters are cut from the second before
  // it is joined on.
  escape += Movies::Get().outside.substr(2);
  struct Case {
    const char* name;
    std::string path;
    bool refused;  // outside the game's data: logged
  };
  // The first two paths lie inside the game's data and fail because nothing there can be played.
  // The others fail by their place alone, and the program folder itself and the empty path count
  // as outside.
  const Case cases[] = {
      {"missing file", Windows(Movies::Get().dir + "/missing.mpg"), false},
      {"no movie", Movies::Get().broken, false},
      {"outside the program folder", Movies::Get().outside, true},
      {"up out of the program folder", escape, true},
      {"a sibling folder with the same start", Windows(sibling + "/tone.mpg"), true},
      {"the program folder itself", Windows(program), true},
      {"empty", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMoviePlayer player;
    // Opened before the log capture starts, so that the captured lines belong to the failing open
    // and the calls after it.
    ASSERT_TRUE(player.Open(Movies::Get().tone.c_str()));
    LogCapture log;
    EXPECT_FALSE(player.Open(c.path.c_str()));
    // The movie that was open went with the failed open.
    EXPECT_FALSE(player.IsOpen());
    EXPECT_TRUE(player.IsStopped());
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.IsPaused());
    EXPECT_FALSE(player.Play());
    EXPECT_EQ(player.GetDuration(), 0.0);
    EXPECT_EQ(player.GetCurrentPosition(), 0.0);
    EXPECT_FALSE(player.SetVolume(1000));
    EXPECT_EQ(player.GetTexture(), nullptr);
    // Locking a closed player must work and give a null texture, so that drawing code can test the
    // texture alone.
    CMovieTextureLock lock(&player);
    EXPECT_EQ(lock.Get(), nullptr);
    const std::vector<std::string> lines = log.Lines();
    if (c.refused) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], "CMoviePlayer::Open() ゲームのフォルダの外にあるファイルは開けません。[path:" + c.path + "]");
    } else {
      // Other layers may log why they could not read the file, so only lines that name
      // CMoviePlayer are ruled out.
      for (const std::string& l : lines) EXPECT_EQ(l.find("CMoviePlayer"), std::string::npos) << l;
    }
  }
  std::error_code ec;
  fs::remove_all(sibling, ec);
}

TEST_F(MoviePlayerTest, TheGameDataIsThePathsBelowTheProgramFolder) {
  const std::string program = Windows(ProgramDir());
  struct Case {
    const char* name;
    std::string path;
    bool inside;
  };
  // The test creates none of these files; the answer rests on the path. Letter case and the kind
  // of slash don't matter, dot folders are resolved first (a\.\..\op.mpg becomes op.mpg), and the
  // path must lie strictly below the folder.
  const Case cases[] = {
      {"a file below it", program + "\\movie\\op.mpg", true},
      {"another case", program + "\\MOVIE\\OP.MPG", true},
      {"forward slashes", Windows(ProgramDir()) + "/movie/op.mpg", true},
      {"dot folders inside", program + "\\a\\.\\..\\op.mpg", true},
      {"up and out", program + "\\..\\op.mpg", false},
      {"the folder itself", program, false},
      {"the folder with a separator", program + "\\", false},
      {"elsewhere", "Z:\\tmp\\op.mpg", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInsideProgramDirectory(c.path), c.inside) << c.name << ": " << c.path;
  // A relative path is taken from the current folder.
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  fs::current_path(Movies::Get().dir);
  EXPECT_TRUE(IsInsideProgramDirectory("tone.mpg"));
  CMoviePlayer player;
  EXPECT_TRUE(player.Open("tone.mpg"));
  player.Close();
  fs::current_path(m_Data.Path());
  EXPECT_FALSE(IsInsideProgramDirectory("tone.mpg"));
  fs::current_path(before);
}

// The player fills two textures in turn. At 40 ms sample 1 has gone into the second one and frame
// 0 shows from the first. Sample 2 needs the first again, and that is the one the lock holds here.
TEST_F(MoviePlayerTest, ADrawnTextureIsNotWrittenUntilTheDrawLetsGo) {
  win32::ManualClock clock(0);
  CMoviePlayer player;
  ASSERT_TRUE(player.Open(Movies::Get().silent.c_str()));
  ASSERT_TRUE(player.Play());
  clock.AdvanceMs(40);
  WaitForFrames(player);
  CD3DTexture* drawn = nullptr;
  {
    CMovieTextureLock lock(&player);
    drawn = lock.Get();
    ASSERT_EQ(FrameInTexture(drawn), 0);
    // Frame 2 is due; its copy goes into the texture being drawn, so it must
    // wait. A little real time gives a copy that did not wait the chance to land.
    clock.AdvanceMs(40);
    usleep(300 * 1000);
    EXPECT_EQ(FrameInTexture(drawn), 0);
    EXPECT_EQ(lock.Get(), drawn);
  }
  // Only now can the held copy go on and the streaming thread reach its next wait, so this call
  // belongs after the lock's scope.
  WaitForFrames(player);
  EXPECT_EQ(CurrentFrame(player), 1);
  EXPECT_NE(player.GetTexture(), drawn);
  // Read without the player's lock, which works as the clock stands still and no further frame is
  // due. The waiting copy did land in the first texture, while frame 1 shows from the second.
  EXPECT_EQ(FrameInTexture(drawn), 2);
}

// Users are kept per window, and COM uses are counted per thread. The worker starts at zero, the
// first player makes the user and its one COM use, and the second player shares both.
TEST_F(MoviePlayerTest, TheFirstPlayerOfAWindowCountsOneComUseOnItsThread) {
  // A thread of its own: no window, no COM yet.
  std::thread worker([] {
    EXPECT_EQ(GetCoInitializeCount(), 0);
    EXPECT_EQ(CDirectShowUserRegistry::GetInstance()->Find(GetCurrentThreadHWnd()), nullptr);
    {
      CMoviePlayer a;
      EXPECT_EQ(GetCoInitializeCount(), 1);
      CMoviePlayer b;
      EXPECT_EQ(GetCoInitializeCount(), 1);
    }
    // The window's user stays, and with it the thread's COM.
    CDirectShowUser* user = CDirectShowUserRegistry::GetInstance()->Find(GetCurrentThreadHWnd());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(GetCoInitializeCount(), 1);
    IGraphBuilder* graph = user->CreateFilterGraph();
    EXPECT_NE(graph, nullptr);
    user->ReleaseFilterGraph(graph);
  });
  worker.join();
  // The test thread's window has its own user.
  CMoviePlayer player;
  EXPECT_NE(CDirectShowUserRegistry::GetInstance()->Find(Hwnd()), nullptr);
  // At least one, not exactly one: other code on the test thread may hold COM uses of its own.
  EXPECT_GE(GetCoInitializeCount(), 1);
}

TEST_F(MoviePlayerTest, AFrameDrawnThroughTheDeviceShowsThePicture) {
  win32::ManualClock clock(0);
  CMoviePlayer player;
  ASSERT_TRUE(player.Open(Movies::Get().tone.c_str()));
  const MovieRecipe& recipe = Movies::Get().toneRecipe;
  const int chosen = 21;
  ASSERT_TRUE(player.Play());
  // 22 x 40 + 20 = 900 ms: sample 22 has arrived and completed frame 21.
  clock.AdvanceMs((chosen + 1) * 1000 / recipe.fps + 20);
  WaitForFrames(player);
  const uint32_t background = 0x203040;
  const float left = 150, top = 120, scale = 3;
  ASSERT_TRUE(m_Device->BeginScene());
  ASSERT_TRUE(m_Device->ClearTarget(0xFF000000 | background));
  {
    // The lock is held across the draw, so the streaming thread can't write the next frame into
    // this texture meanwhile.
    CMovieTextureLock lock(&player);
    ASSERT_NE(lock.Get(), nullptr);
    EXPECT_EQ(FrameInTexture(lock.Get()), chosen);
    const CFloatRect dst{left, top, left + recipe.width * scale, top + recipe.height * scale};
    const CFloatRect src{0, 0, float(recipe.width), float(recipe.height)};
    ASSERT_TRUE(lock.Get()->DrawRect(dst, src, 0xFFFFFFFF));
  }
  ASSERT_TRUE(m_Device->EndScene());
  ASSERT_TRUE(m_Device->Present());
  IDirect3DSurface8* back = m_Device->GetBackBuffer();
  ASSERT_NE(back, nullptr);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(back, &w, &h);
  back->Release();
  ASSERT_EQ(w, 800u);
  ASSERT_EQ(h, 600u);
  // Drops the alpha byte, so that pixels compare with the background as plain RGB.
  auto at = [&](int x, int y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFF; };
  EXPECT_EQ(at(20, 20), background);
  // The checks stand two pixels outside the picture's left, right and bottom edges, clear of any
  // blending at the border.
  EXPECT_EQ(at(int(left) - 2, 300), background);
  EXPECT_EQ(at(int(left + recipe.width * scale) + 2, 300), background);
  EXPECT_EQ(at(400, int(top + recipe.height * scale) + 2), background);
  struct Probe {
    int x, y;
  } probes[] = {{8, 8}, {24, 8}, {40, 8}, {72, 8}, {30, 40}, {130, 40}, {30, 100}, {130, 100}};
  for (const Probe& p : probes) {
    uint8_t want[3];
    ModelPixel(recipe, chosen, p.x, p.y, want);
    // The half pixel aims at the middle of the 3 x 3 block a source pixel becomes: x = 8 gives 150
    // + 25.5, so column 175 of the block 174 to 176.
    const uint32_t got = at(int(left + (p.x + 0.5f) * scale), int(top + (p.y + 0.5f) * scale));
    EXPECT_NEAR(int((got >> 16) & 0xFF), want[0], 24) << p.x << "," << p.y;
    EXPECT_NEAR(int((got >> 8) & 0xFF), want[1], 24) << p.x << "," << p.y;
    EXPECT_NEAR(int(got & 0xFF), want[2], 24) << p.x << "," << p.y;
  }
  std::string path = ::testing::TempDir() + "movie_player_frame.png";
  if (const char* want = std::getenv("MOVIE_FRAME_PNG")) path = want;
  ASSERT_TRUE(raster::WritePng(path, px.data(), int(w), int(h), int(w) * 4, false));
}

TEST_F(MoviePlayerTest, AMovieWiderThan1024ShowsItsPictureOnTheDefaultDevice) {
  MovieRecipe recipe;
  recipe.width = 1280;
  recipe.height = 720;
  recipe.frames = 8;
  recipe.sound = false;
  std::string error;
  // Written into the suite's folder, which lies inside the game's data, as Open demands, and is
  // removed with the rest when the program ends.
  ASSERT_TRUE(WriteMovie(Movies::Get().dir + "/wide.mpg", recipe, &error)) << error;
  win32::ManualClock clock(0);
  // Set up before the player opens the movie, so that a complaint about creating the large
  // textures would be caught.
  LogCapture log;
  CMoviePlayer player;
  ASSERT_TRUE(player.Open(Windows(Movies::Get().dir + "/wide.mpg").c_str()));
  const int chosen = 5;
  ASSERT_TRUE(player.Play());
  clock.AdvanceMs((chosen + 1) * 1000 / recipe.fps + 20);
  WaitForFrames(player);
  const uint32_t background = 0x203040;
  const float scale = 0.5f;
  ASSERT_TRUE(m_Device->BeginScene());
  ASSERT_TRUE(m_Device->ClearTarget(0xFF000000 | background));
  {
    CMovieTextureLock lock(&player);
    CD3DTexture* texture = lock.Get();
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->IsValid());
    EXPECT_EQ(texture->GetSize().cx, 1280);
    EXPECT_EQ(texture->GetSize().cy, 720);
    // Each side grows to the next power of two, 1280 to 2048 and 720 to 1024, so both exceed or
    // reach 1024.
    EXPECT_EQ(texture->GetTextureSize().cx, 2048);
    EXPECT_EQ(texture->GetTextureSize().cy, 1024);
    EXPECT_EQ(FrameInTexture(texture), chosen);
    const CFloatRect dst{0, 0, recipe.width * scale, recipe.height * scale};
    const CFloatRect src{0, 0, float(recipe.width), float(recipe.height)};
    ASSERT_TRUE(texture->DrawRect(dst, src, 0xFFFFFFFF));
  }
  ASSERT_TRUE(m_Device->EndScene());
  ASSERT_TRUE(m_Device->Present());
  EXPECT_EQ(log.Count(), 0u);  // no texture refused
  IDirect3DSurface8* back = m_Device->GetBackBuffer();
  ASSERT_NE(back, nullptr);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(back, &w, &h);
  back->Release();
  auto at = [&](int x, int y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFF; };
  // At half size the picture covers 640 x 360, so (700, 300) lies to its right and (300, 400)
  // below it.
  EXPECT_EQ(at(700, 300), background);
  EXPECT_EQ(at(300, 400), background);
  // The four fields at half size, to the picture's far corner (the frame's
  // number was read from the texture above).
  struct Probe {
    int x, y;
  } probes[] = {{300, 200}, {1000, 200}, {300, 600}, {1000, 600}, {1270, 710}, {1270, 30}, {10, 710}};
  for (const Probe& p : probes) {
    uint8_t want[3];
    ModelPixel(recipe, chosen, p.x, p.y, want);
    // One screen pixel covers two source pixels each way: x = 1270 gives 635.25, so column 635.
    // The probes therefore lie within the large plain fields, where blending neighbours changes
    // nothing.
    const uint32_t got = at(int((p.x + 0.5f) * scale), int((p.y + 0.5f) * scale));
    EXPECT_NEAR(int((got >> 16) & 0xFF), want[0], 24) << p.x << "," << p.y;
    EXPECT_NEAR(int((got >> 8) & 0xFF), want[1], 24) << p.x << "," << p.y;
    EXPECT_NEAR(int(got & 0xFF), want[2], 24) << p.x << "," << p.y;
  }
  std::string path = ::testing::TempDir() + "movie_player_wide_frame.png";
  if (const char* want = std::getenv("MOVIE_WIDE_FRAME_PNG")) path = want;
  ASSERT_TRUE(raster::WritePng(path, px.data(), int(w), int(h), int(w) * 4, false));
}

}  // namespace
