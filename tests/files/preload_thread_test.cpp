#include "files/preload_thread.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "support/game_folder.h"

namespace {

// Waits (up to 10 s) until the thread has opened every request.
bool WaitAllOpened(CPreloadThread* t) {
  for (int i = 0; i < 5000; ++i) {
    if (t->GetUnopenedCount() == 0) return true;
    usleep(2000);
  }
  return false;
}

}  // namespace

TEST(PreloadThread, RequestsAreKeptOnceAndDiscarded) {
  GameFolder game;
  ASSERT_TRUE(game.WriteFile("a.txt", "a"));
  CPreloadThread* t = GetPreloadThread();
  t->ClearAll();
  EXPECT_FALSE(t->Request(""));
  PreloadFile("");
  EXPECT_EQ(t->GetRequestCount(), 0);
  EXPECT_TRUE(t->Request("a.txt"));
  EXPECT_TRUE(t->Request("a.txt"));
  EXPECT_EQ(t->GetRequestCount(), 1);
  // A file that does not exist still counts as opened and stays until discarded.
  PreloadFile("missing.txt");
  EXPECT_EQ(t->GetRequestCount(), 2);
  ASSERT_TRUE(WaitAllOpened(t));
  EXPECT_EQ(t->GetRequestCount(), 2);
  t->DiscardUnused();
  EXPECT_EQ(t->GetRequestCount(), 0);
}

TEST(PreloadThread, ABurstOfRequestsIsOpenedWithoutFurtherSignals) {
  GameFolder game;
  pack::Bytes big(200000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + i / 13);
  std::vector<pack::Entry> entries;
  for (int i = 0; i < 40; ++i) {
    pack::Entry e;
    e.name = "f" + std::to_string(i) + ".bin";
    pack::PackBlob(big.data(), big.size(), e.blob);
    entries.push_back(std::move(e));
  }
  ASSERT_TRUE(game.WriteBytes("data.pak", pack::BuildDirectoryArchive(entries)));
  CPreloadThread* t = GetPreloadThread();
  t->ClearAll();
  // Requests arriving while the thread unpacks merge into fewer signals; every one
  // is still opened.
  for (int i = 0; i < 40; ++i) PreloadFile("data\\f" + std::to_string(i) + ".bin");
  EXPECT_TRUE(WaitAllOpened(t)) << t->GetUnopenedCount() << " left unopened";
  // Requests made before the thread empties its list are discarded too.
  for (int i = 0; i < 40; ++i) PreloadFile("data\\f" + std::to_string(i) + ".bin");
  t->DiscardUnused();
  EXPECT_EQ(t->GetRequestCount(), 0);
}

TEST(PreloadThread, StopsWhenDestroyed) {
  auto* t = new CPreloadThread;
  t->Request("x");
  EXPECT_TRUE(t->IsRunning());
  delete t;
}
