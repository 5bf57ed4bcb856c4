// The streamed wave sound on the manual clock: the refill thread wakes when
// the test moves the clock, and the test pulls the mix in step with it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "sound/sound_file.h"
#include "sound/sound_player.h"
#include "sound/wave_sound_stream.h"
#include "sound_fixtures.h"
#include "support/child_process.h"
#include "support/log_capture.h"

using namespace sound_test;

namespace {

constexpr uint32_t kRate = 44100;

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override { m_World = std::make_unique<SoundWorld>(); }
  void TearDown() override {
    // Sounds stop with their ramp on the system clock.
    m_Clock.reset();
    m_Player.reset();
    m_World.reset();
  }

  // Opens a streamed FramePattern sound of the given frames.
  void OpenPattern(uint32_t frames) {
    m_World->Write("m.wav", PatternWav(frames));
    m_Player = std::make_unique<CSoundPlayerBase>();
    ASSERT_TRUE(m_Player->Open("m.wav"));
    ASSERT_TRUE(Stream());
    m_Clock = std::make_unique<win32::ManualClock>(1000);
  }
  CWaveSoundDSStream* Stream() {
    CSoundFacade* f = m_Player->GetFacade();
    CSoundFile* file = f ? f->GetSoundFile() : nullptr;
    return file ? dynamic_cast<CWaveSoundDSStream*>(file->GetWaveSound()) : nullptr;
  }
  // Pulls and moves the clock in 10 ms steps (441 frames).
  void Run(uint32_t ms, std::vector<int16_t>* out = nullptr) {
    for (uint32_t t = 0; t < ms; t += 10) {
      std::vector<int16_t> part = m_World->Pull(441);
      if (out) out->insert(out->end(), part.begin(), part.end());
      m_Clock->AdvanceMs(10);
    }
  }
  // Lets the refill thread finish what the last clock step woke it for: back
  // in its wait beside the timer thread.
  void Settle() { win32::ManualClock::WaitForTimedWaiters(2); }

  std::unique_ptr<SoundWorld> m_World;
  std::unique_ptr<CSoundPlayerBase> m_Player;
  std::unique_ptr<win32::ManualClock> m_Clock;
};

}  // namespace

TEST_F(StreamTest, AFiveSecondStreamPlaysEveryFrameAndStopsItself) {
  const uint32_t frames = 5 * kRate;
  ASSERT_NO_FATAL_FAILURE(OpenPattern(frames));
  std::vector<int16_t> pattern = FramePattern(frames);
  ASSERT_TRUE(m_Player->Play(false, 0.0));
  EXPECT_TRUE(m_Player->IsPlay());
  std::vector<int16_t> out;
  uint32_t stoppedAt = 0;
  for (uint32_t ms = 0; ms < 8000; ms += 10) {
    Run(10, &out);
    if (ms == 2500) {
      EXPECT_NEAR(m_Player->GetCurrentPos(), 2.51, 0.02);
    }
    if (!m_Player->IsPlay()) {
      stoppedAt = ms + 10;
      break;
    }
  }
  EXPECT_GE(stoppedAt, 5000u);
  EXPECT_LE(stoppedAt, 5100u);
  ASSERT_GE(out.size(), pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) ASSERT_EQ(out[i], pattern[i]) << "frame " << i / 2;
  for (size_t i = pattern.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "after the end, frame " << i / 2;
  EXPECT_DOUBLE_EQ(m_Player->GetCurrentPos(), 0.0);
  EXPECT_FALSE(m_Player->IsLoop());
}

// A sound whose end falls inside a refill: the silence written after its last
// decoded frame is not sound, so the stream stops once that frame has played,
// not at the end of the refill.
TEST_F(StreamTest, AStreamEndingInsideARefillStopsAfterItsLastFrame) {
  for (uint32_t ms : {5500u, 3700u}) {
    SCOPED_TRACE(std::to_string(ms) + " ms");
    const uint32_t frames = kRate * ms / 1000;
    ASSERT_NO_FATAL_FAILURE(OpenPattern(frames));
    ASSERT_TRUE(m_Player->Play(false, 0.0));
    std::vector<int16_t> out;
    uint32_t stoppedAt = 0;
    for (uint32_t t = 0; t < ms + 2000 && !stoppedAt; t += 10) {
      Run(10, &out);
      if (!m_Player->IsPlay()) stoppedAt = t + 10;
    }
    EXPECT_GE(stoppedAt, ms);
    EXPECT_LE(stoppedAt, ms + 100);
    const std::vector<int16_t> pattern = FramePattern(frames);
    ASSERT_GE(out.size(), pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) ASSERT_EQ(out[i], pattern[i]) << "frame " << i / 2;
    m_Clock.reset();
    m_Player.reset();
  }
}

TEST_F(StreamTest, ALoopingStreamWrapsWithoutAGap) {
  const uint32_t frames = 3 * kRate;
  ASSERT_NO_FATAL_FAILURE(OpenPattern(frames));
  std::vector<int16_t> pattern = FramePattern(frames);
  ASSERT_TRUE(m_Player->Play(true, 0.0));
  std::vector<int16_t> out;
  for (uint32_t ms = 0; ms < 7500; ms += 10) {
    Run(10, &out);
    double pos = m_Player->GetCurrentPos();
    ASSERT_GE(pos, 0.0) << ms;
    ASSERT_LE(pos, 3.0) << ms;
    if (ms == 3490) {
      EXPECT_NEAR(pos, 0.5, 0.02);
    }
  }
  ASSERT_EQ(out.size(), size_t(750) * 441 * 2);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], pattern[i % pattern.size()]) << "frame " << i / 2;
  EXPECT_TRUE(m_Player->IsPlay());
  EXPECT_TRUE(m_Player->IsLoop());
}

TEST_F(StreamTest, PauseAndReplayResumeNearThePausedPosition) {
  const uint32_t frames = 4 * kRate;
  ASSERT_NO_FATAL_FAILURE(OpenPattern(frames));
  EXPECT_TRUE(m_Player->Replay());  // not paused: from the beginning
  Run(100);
  RunAdvancing(m_Clock.get(), [&] { EXPECT_TRUE(m_Player->Stop()); });
  ASSERT_TRUE(m_Player->Play(true, 0.0));
  Run(1200);
  RunAdvancing(m_Clock.get(), [&] { EXPECT_TRUE(m_Player->Pause()); });
  EXPECT_TRUE(m_Player->IsPause());
  EXPECT_FALSE(m_Player->IsPlay());
  RunAdvancing(m_Clock.get(), [&] { EXPECT_FALSE(m_Player->Pause()); });  // already paused
  for (int16_t s : m_World->Pull(100)) ASSERT_EQ(s, 0);
  ASSERT_TRUE(m_Player->Replay());
  EXPECT_FALSE(m_Player->IsPause());
  EXPECT_TRUE(m_Player->IsPlay());
  std::vector<int16_t> out = m_World->Pull(10);
  int64_t at = FrameOf(out.data());
  EXPECT_NEAR(double(at), 1.2 * kRate, 0.02 * kRate);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(FrameOf(out.data() + 2 * i), at + i);
}

TEST_F(StreamTest, ARefillOverTwoSecondsLateGoesOnFromTheWriteCursor) {
  LogCapture log;
  const uint32_t frames = 3 * kRate;
  ASSERT_NO_FATAL_FAILURE(OpenPattern(frames));
  ASSERT_TRUE(m_Player->Play(true, 0.0));
  Run(1500);  // the last refill at 1 s filled two seconds past the write cursor
  Settle();
  // The mix runs on while the thread sleeps: the write cursor passes the
  // point the ring was filled to, by half a second.
  m_World->Pull(2 * kRate);
  m_Clock->AdvanceMs(1000);  // the thread's next wake
  Settle();
  EXPECT_EQ(log.CountOf("CWaveSoundDSStream::_RestoreInnerThread()"), 0u);
  size_t late = 0;
  for (const std::string& l : log.Lines()) late += l.find("CWaveSoundDSStream::ThreadProc()") == 0;
  EXPECT_EQ(late, 1u);
  EXPECT_TRUE(m_Player->IsPlay());
  // From the write cursor on, the sound goes on frame after frame.
  std::vector<int16_t> out = m_World->Pull(kRate);
  int64_t first = FrameOf(out.data() + 2 * 441);
  ASSERT_GE(first, 0);
  for (uint32_t i = 441; i < kRate; ++i) ASSERT_EQ(FrameOf(out.data() + 2 * i), (first + i - 441) % frames) << i;
}

TEST_F(StreamTest, AWakeWithNothingToFillLocksNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenPattern(4 * kRate));
  ASSERT_TRUE(m_Player->Play(true, 0.0));
  Run(1500);
  Settle();
  m_Clock->AdvanceMs(1000);  // refills what was mixed since the last refill
  Settle();
  IDirectSoundBuffer* ring = Stream()->GetBuffer()->GetInterface();
  int locks = dsound::GetLockCount(ring);
  // The cursor stands still (nothing mixed): two wakes, no lock.
  for (int i = 0; i < 2; ++i) {
    m_Clock->AdvanceMs(1000);
    Settle();
  }
  EXPECT_EQ(dsound::GetLockCount(ring), locks);
  Run(1000);
  Settle();
  EXPECT_GT(dsound::GetLockCount(ring), locks);
}

TEST_F(StreamTest, FourLossesAreSurvivedAndTheFifthStopsTheSound) {
  LogCapture log;
  ASSERT_NO_FATAL_FAILURE(OpenPattern(4 * kRate));
  ASSERT_TRUE(m_Player->SetVolumeRaw(-300));
  ASSERT_TRUE(m_Player->Play(true, 0.0));
  Run(500);
  for (size_t loss = 1; loss <= 5; ++loss) {
    dsound::LoseBuffers(m_World->Device());
    // The thread finds the loss at its next lock and rebuilds the ring.
    for (int step = 0; step < 150 && log.CountOf("CWaveSoundDSStream::_RestoreInnerThread()") < loss; ++step)
      Run(10);
    ASSERT_EQ(log.CountOf("CWaveSoundDSStream::_RestoreInnerThread()"), loss);
    usleep(50000);  // the thread finishes its step before the next question
    EXPECT_EQ(m_Player->IsPlay(), loss < 5) << loss;
    EXPECT_EQ(m_Player->GetVolumeRaw(), -300) << loss;  // carried over to the new ring
    if (loss < 5) Run(1500);
  }
  EXPECT_EQ(log.CountOf("CWaveSoundDSStream::Restore()"), 0u);  // never restored from outside
}

TEST_F(StreamTest, ALossSeenFromOutsideRestoresAndPlaysOn) {
  LogCapture log;
  const uint32_t frames = 4 * kRate;
  ASSERT_NO_FATAL_FAILURE(OpenPattern(frames));
  ASSERT_TRUE(m_Player->Play(true, 0.0));
  Run(1000);
  Settle();
  dsound::LoseBuffers(m_World->Device());
  EXPECT_TRUE(m_Player->IsPlay());  // restores from outside, the thread starts again
  EXPECT_EQ(log.CountOf("CWaveSoundDSStream::Restore()"), 1u);
  Settle();  // the new thread has filled the new ring
  std::vector<int16_t> out;
  Run(500, &out);
  // It goes on near where it was.
  int64_t at = FrameOf(out.data());
  EXPECT_NEAR(double(at), 1.0 * kRate, 0.05 * kRate);
}

// In a process without the privilege to raise priorities, the refill thread
// runs at normal priority and the stream plays.
CHILD_ROLE(unprivileged_stream) {
  if (geteuid() == 0 && (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)) return 2;
  bool refused = setpriority(PRIO_PROCESS, 0, -10) != 0;
  child_process::WriteToParent(refused ? "refused" : "allowed");
  SoundWorld world;
  world.Write("m.wav", PatternWav(4 * kRate));
  CSoundPlayerBase player;
  if (!player.Open("m.wav")) return 3;
  if (!player.Play(true, 0.0)) return 4;
  if (!player.IsPlay()) return 5;
  std::vector<int16_t> out = world.Pull(1000);
  if (FrameOf(out.data() + 2 * 500) != 500) return 6;
  return 0;
}

TEST(StreamPriority, ARefusedTimeCriticalPriorityStillPlays) {
  ChildProcess child("unprivileged_stream", {});
  ASSERT_TRUE(child.Started());
  std::string line = child.ReadLine();
  int status = child.Wait();
  if (line == "allowed") GTEST_SKIP() << "this process may raise priorities: nothing to refuse";
  EXPECT_EQ(line, "refused");
  EXPECT_EQ(status, 0);
}
