// A movie with sound beside the game's own DirectSound device on SDL's
// "dummy" audio driver, as the tests and CI run the game: that driver opens a
// single output device, so the movie's sink must share the game's output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/dsound/dsound_test_hooks.h"
#include "platform/win32/clock.h"
#include "platform/win32/com.h"
#include "platform_dshow/graph_fixture.h"
#include "sound/direct_sound.h"
#include "sound/movie_audio_sink.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

CMovieAudioSink* g_made = nullptr;

std::unique_ptr<dshow::IMovieAudioSink> RecordMade() {
  std::unique_ptr<dshow::IMovieAudioSink> sink = CreateMovieAudioSink();
  g_made = dynamic_cast<CMovieAudioSink*>(sink.get());
  return sink;
}

size_t DeliveryCount(RecordingRenderer::Journal& j) {
  std::lock_guard<std::mutex> lock(j.lock);
  return j.deliveries.size();
}

TEST(MovieSoundOutput, AMovieBesideTheGamesDeviceIsHeardThroughTheDummyDriver) {
  // The driver is chosen when SDL's audio starts, which it does with the
  // first device.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  CoInitialize(nullptr);
  dsound::ResetTestHooks();
  TempDir dir;
  MovieRecipe recipe;  // 2 s at 25 frames a second, a 44100 Hz stereo tone
  std::string error;
  ASSERT_TRUE(WriteMovie(dir.Path("tone.mpg"), recipe, &error)) << error;

  // The game's device, as the game opens it: the priority level and the
  // primary buffer at 44100 Hz, 16 bits, stereo; a looping sound plays on it.
  CDirectSound game(nullptr);
  if (!game._Initialize(nullptr)) GTEST_SKIP() << "no SDL audio driver";
  IDirectSound* gameDevice = game.GetInterface();
  ASSERT_NE(gameDevice, nullptr);
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 2;
  f.nSamplesPerSec = 44100;
  f.wBitsPerSample = 16;
  f.nBlockAlign = 4;
  f.nAvgBytesPerSec = 44100 * 4;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
  desc.dwBufferBytes = 44100 * 4;
  desc.lpwfxFormat = &f;
  IDirectSoundBuffer* music = nullptr;
  ASSERT_EQ(gameDevice->CreateSoundBuffer(&desc, &music, nullptr), DS_OK);
  ASSERT_EQ(music->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

  LogCapture log;
  dshow::SetAudioSinkFactory(&RecordMade);
  {
    RecordingRenderer::Journal journal;
    HRESULT hr = E_FAIL;
    Graph graph;
    ASSERT_TRUE(graph.Open("Z:" + dir.Path("tone.mpg"), new RecordingRenderer(&journal, &hr)));
    // A sink that did not open is dropped by the graph (the movie would play
    // silent): its failure line says so.
    for (const std::string& line : log.Lines())
      ASSERT_EQ(line.find("CMovieAudioSink"), std::string::npos) << "the movie's sound did not open: " << line;
    ASSERT_NE(g_made, nullptr);
    IDirectSound* movieDevice = g_made->GetDevice();
    ASSERT_NE(movieDevice, nullptr);
    const double duration = graph.Duration();
    const uint64_t movieMixed = dsound::GetMixedFrames(movieDevice);
    const uint64_t gameMixed = dsound::GetMixedFrames(gameDevice);

    // The movie runs to its end in real time; its clock is the mix of its
    // sound, which moves on while it plays.
    const DWORD start = timeGetTime();
    ASSERT_EQ(graph.control->Run(), S_OK);
    REFERENCE_TIME halfway = 0;
    while (graph.State() == State_Running && timeGetTime() - start < 10000) {
      Sleep(20);
      if (timeGetTime() - start >= 1000 && halfway == 0) halfway = g_made->Clock();
    }
    const DWORD elapsed = timeGetTime() - start;
    EXPECT_EQ(graph.State(), State_Stopped);
    EXPECT_GT(halfway, REFERENCE_TIME(5000000)) << "the movie's sound stood still";
    EXPECT_LT(halfway, REFERENCE_TIME(15000000));
    EXPECT_NEAR(double(elapsed) / 1000.0, duration, 0.5);
    EXPECT_EQ(DeliveryCount(journal), size_t(recipe.frames));
    // Both devices were mixed all along, about at the output's pace.
    const double expected = 44.1 * elapsed;
    const double movieFrames = double(dsound::GetMixedFrames(movieDevice) - movieMixed);
    const double gameFrames = double(dsound::GetMixedFrames(gameDevice) - gameMixed);
    EXPECT_GT(movieFrames, expected * 0.5);
    EXPECT_LT(movieFrames, expected * 1.5 + 4096);
    EXPECT_NEAR(gameFrames, movieFrames, 4096);
  }
  dshow::SetAudioSinkFactory(nullptr);
  g_made = nullptr;
  DWORD play = 0;
  music->GetCurrentPosition(&play, nullptr);
  EXPECT_GT(play, 0u);
  music->Release();
  game._Release();
  CoUninitialize();
}

}  // namespace
