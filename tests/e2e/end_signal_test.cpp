// The desktop ends the game (logout, shutdown: SIGTERM) after the player read
// a few lines: the game quits as by its own menu, and its exit save keeps
// what was read and the configuration.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "files/read_range_table.h"
#include "story_play.h"

namespace {

using namespace e2e;

// The read record as one line: each script with its ranges of read ids.
std::string Digest(const CReadRangeTable& table) {
  std::string out;
  for (const CReadRangeTable::Entry& e : table.GetEntries()) {
    out += e.name + ":";
    for (const CReadRangeTable::Range& r : e.ranges) out += std::to_string(r.first) + "-" + std::to_string(r.last) + ",";
    out += ";";
  }
  return out;
}

CHILD_ROLE(terminated_run) {
  return Play::Get().Run([](Play& p) {
    if (!StartNewGame(p)) return p.Report("no story");
    if (!ReadUntil(p, [&] { return Step(p) == 3; })) return p.Report("not at step 3");
    p.Report("read " + Digest(p.Game()->m_SystemData.GetReadRangeTable()));
    kill(getpid(), SIGTERM);
    // The game ends by itself: no frame is refused until then.
    p.Until([] { return false; }, 2000);
    p.Report(p.Ended() ? "ended" : "still running");
  });
}

TEST(EndSignal, ATerminatedGameKeepsWhatWasReadAndItsConfiguration) {
  DemoFolder folder;
  GameRun run = RunGame(folder, "terminated_run");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.Has("ended"));
  const std::string read = run.Value("read");
  ASSERT_FALSE(read.empty());
  CReadRangeTable saved;
  ASSERT_TRUE(saved.Load((folder.SaveDir() / "read.sav").string()));
  EXPECT_EQ(Digest(saved), read);
  EXPECT_TRUE(fs::exists(folder.SaveDir() / "cfg.sav"));
}

}  // namespace
