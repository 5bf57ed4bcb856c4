// The file layer keeps archives, their indexes and its existence lookups between
// opens. These tests age the fixtures' files (shipped data is old) so that what
// was read is kept, and check that what is kept answers as a fresh open would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files/file_cache_test_hooks.h"
#include "files/file_handle.h"
#include "files/file_stamp.h"
#include "pack/pack_writer.h"
#include "platform/win32/host_path.h"
#include "support/game_folder.h"
#include "support/log_capture.h"

namespace {

std::string ReadAll(const std::string& path, bool* opened = nullptr) {
  CFileHandle f;
  const bool ok = f.Open(path.c_str()) != 0;
  if (opened) *opened = ok;
  if (!ok) return "<closed>";
  std::string s(f.GetSize(), '\0');
  if (!s.empty() && f.Read(s.data(), 1, static_cast<uint32_t>(s.size())) != s.size()) return "<short>";
  return s;
}

// Sets the write time of every file and folder of the game (its root included)
// hoursAgo hours into the past.
void Age(const GameFolder& game, int hoursAgo) {
  struct timespec when[2];
  clock_gettime(CLOCK_REALTIME, &when[0]);
  when[0].tv_sec -= hoursAgo * 3600;
  when[1] = when[0];
  std::vector<std::string> paths = {game.Root()};
  for (const auto& e : std::filesystem::recursive_directory_iterator(game.Root())) paths.push_back(e.path().string());
  for (const std::string& p : paths) utimensat(AT_FDCWD, p.c_str(), when, 0);
}

pack::Bytes Archive(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<pack::Entry> packed;
  for (const auto& e : entries) packed.push_back(GameFolder::Entry(e.first, e.second));
  return pack::BuildDirectoryArchive(packed);
}

}  // namespace

TEST(FileStamp, ChangesWithTheFileAndSettlesWithAge) {
  GameFolder game;
  ASSERT_TRUE(game.WriteFile("Data/a.bin", "0123"));
  FileStamp fresh, again;
  ASSERT_TRUE(GetFileStamp("data\\A.BIN", fresh));  // found whatever the case
  EXPECT_EQ(fresh.size, 4u);
  EXPECT_FALSE(fresh.isFolder);
  EXPECT_FALSE(IsStampSettled(fresh));
  Age(game, 1);
  FileStamp aged, folder;
  ASSERT_TRUE(GetFileStamp("Data\\a.bin", aged));
  EXPECT_TRUE(IsStampSettled(aged));
  EXPECT_NE(aged, fresh);
  ASSERT_TRUE(GetFileStamp("Data", folder));
  EXPECT_TRUE(folder.isFolder);
  EXPECT_FALSE(GetFileStamp("Data\\missing.bin", again));
  EXPECT_FALSE(GetFileStamp("nowhere\\a.bin", again));
  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"same size, other bytes", [&] { game.WriteFile("Data/a.bin", "abcd"); }},
      {"grown", [&] { game.WriteFile("Data/a.bin", "abcdef"); }},
      {"replaced by rename", [&] {
         game.WriteFile("b.tmp", "wxyz");
         std::filesystem::rename(game.Host("b.tmp"), game.Host("Data/a.bin"));
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Age(game, 1);
    FileStamp before, after;
    ASSERT_TRUE(GetFileStamp("Data\\a.bin", before));
    c.apply();
    Age(game, 2);  // an older time still makes another stamp
    ASSERT_TRUE(GetFileStamp("Data\\a.bin", after));
    EXPECT_NE(before, after);
  }
}

TEST(FileCache, KeptLookupsAnswerTheBytesOfAFreshOpen) {
  GameFolder game;
  ASSERT_TRUE(game.WriteBytes("data.pak", Archive({{"bg/X.BMP", "x"},
                                                   {"Scr\\少女編\\A.txt", "a"},
                                                   {"deep\\er\\f.txt", "f"},
                                                   {"same.txt", "first"},
                                                   {"SAME.TXT", "second"}})));
  ASSERT_TRUE(game.WriteBytes("data/near.pak", Archive({{"n.txt", "near"}})));
  ASSERT_TRUE(game.WriteBytes("data/bg/s116120116.pak", pack::BuildSingleArchive(GameFolder::Entry("S.TXT", "single"))));
  ASSERT_TRUE(game.WriteBytes("data/bg/o116120116.pak", pack::BuildSingleArchive(GameFolder::Entry("other.txt", "no"))));
  ASSERT_TRUE(game.WriteFile("data/bg/loose.txt", "loose"));
  ASSERT_TRUE(game.WriteFile("data/deep/er/f.txt", "loose f"));
  Age(game, 1);
  const char* const paths[] = {
      "data\\bg\\x.bmp",          "DATA/BG/X.bmp",        "data\\\\bg\\x.bmp",      "data\\scr\\少女編\\a.txt",
      "data\\deep\\er\\f.txt",    "data\\deep\\ER\\F.TXT", "data\\same.txt",        "data\\near\\n.txt",
      "data\\near\\x.txt",        "data\\bg\\s.txt",      "data\\bg\\o.txt",        "data\\bg\\loose.txt",
      "data\\bg\\missing.bmp",    "data\\none\\deeper\\x", "elsewhere\\x.bmp",      "data",
  };
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    ClearFileLayerCaches();
    bool freshOpened = false;
    const std::string fresh = ReadAll(path, &freshOpened);
    const uint64_t loads = GetPackArchiveLoadCount();
    for (int i = 0; i < 2; ++i) {
      bool opened = !freshOpened;
      EXPECT_EQ(ReadAll(path, &opened), fresh);
      EXPECT_EQ(opened, freshOpened);
    }
    // Whatever archive the first open read is kept.
    EXPECT_EQ(GetPackArchiveLoadCount(), loads);
  }
  // A few answers checked by name, so the fresh opens above are known to be right.
  EXPECT_EQ(ReadAll("data\\same.txt"), "first");
  EXPECT_EQ(ReadAll("data\\bg\\s.txt"), "single");
  EXPECT_EQ(ReadAll("data\\deep\\er\\f.txt"), "loose f");
  EXPECT_EQ(ReadAll("data\\near\\x.txt"), "<closed>");
  EXPECT_EQ(ReadAll("data\\bg\\o.txt"), "<closed>");

  // Once looked for, opening them again asks the disk nothing but stamps.
  const char* const kept[] = {"data\\bg\\x.bmp", "data\\scr\\少女編\\a.txt", "data\\near\\n.txt", "data\\bg\\s.txt",
                              "data\\bg\\loose.txt"};
  for (const char* path : kept) ReadAll(path);
  const uint64_t lookups = GetPathDiskLookupCount();
  for (const char* path : kept) EXPECT_NE(ReadAll(path), "<closed>") << path;
  EXPECT_EQ(GetPathDiskLookupCount(), lookups);
}

TEST(FileCache, ChangedFilesAndFoldersAreSeen) {
  struct Case {
    const char* what;
    const char* path;
    std::function<void(GameFolder&)> change;
    const char* before;
    const char* after;
  } cases[] = {
      {"archive rewritten in place, same size", "data\\a.txt",
       [](GameFolder& g) { g.WriteBytes("data.pak", Archive({{"a.txt", "AAAA"}, {"b.txt", "bbbb"}})); }, "aaaa", "AAAA"},
      // The entries trade places: an index kept from before would read b's bytes.
      {"archive rewritten in place, same size, entries moved", "data\\a.txt",
       [](GameFolder& g) { g.WriteBytes("data.pak", Archive({{"b.txt", "BBBB"}, {"a.txt", "AAAA"}})); }, "aaaa", "AAAA"},
      {"archive grown by an entry", "data\\c.txt",
       [](GameFolder& g) { g.WriteBytes("data.pak", Archive({{"a.txt", "aaaa"}, {"b.txt", "bbbb"}, {"c.txt", "cc"}})); },
       "<closed>", "cc"},
      {"archive replaced by rename", "data\\b.txt",
       [](GameFolder& g) {
         g.WriteBytes("new.tmp", Archive({{"b.txt", "new b"}}));
         std::filesystem::rename(g.Host("new.tmp"), g.Host("data.pak"));
       },
       "bbbb", "new b"},
      {"archive removed", "data\\a.txt", [](GameFolder& g) { std::filesystem::remove(g.Host("data.pak")); }, "aaaa",
       "<closed>"},
      {"loose file added", "data\\a.txt", [](GameFolder& g) { g.WriteFile("data/a.txt", "loose"); }, "aaaa", "loose"},
      {"loose file added in a folder made with it", "data\\sub\\d.txt",
       [](GameFolder& g) { g.WriteFile("data/sub/d.txt", "deep"); }, "<closed>", "deep"},
      {"single-file archive added", "data\\b.txt",
       [](GameFolder& g) { g.WriteBytes("data/b116120116.pak", pack::BuildSingleArchive(GameFolder::Entry("b.txt", "one"))); },
       "bbbb", "one"},
      {"nearer archive added", "data\\sub\\e.txt",
       [](GameFolder& g) { g.WriteBytes("data/sub.pak", Archive({{"e.txt", "near e"}})); }, "<closed>", "near e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game;
    ASSERT_TRUE(game.WriteBytes("data.pak", Archive({{"a.txt", "aaaa"}, {"b.txt", "bbbb"}})));
    Age(game, 2);
    EXPECT_EQ(ReadAll(c.path), c.before);
    EXPECT_EQ(ReadAll(c.path), c.before);
    c.change(game);
    // Seen at once, while the new stamp is not settled ...
    EXPECT_EQ(ReadAll(c.path), c.after);
    // ... and once it is, with a time older than the first.
    Age(game, 3);
    EXPECT_EQ(ReadAll(c.path), c.after);
    EXPECT_EQ(ReadAll(c.path), c.after);
  }
}

TEST(FileCache, KeptDamagedArchivesLogOncePerOpenAttempt) {
  const pack::Bytes good = Archive({{"a.txt", "aaaa"}, {"b.txt", "bbbb"}});
  auto put32 = [](pack::Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // Layout: header 14, L1 at 14, "a.txt\0" at 18, offset at 24, size at 28, L2 at 32,
  // "b.txt\0" at 36, offset at 42, size at 46, 0 at 50.
  struct Case {
    const char* what;
    std::function<void(pack::Bytes&)> damage;
    const char* logged;
    bool kept;  // the header is sound, so the archive is kept and its fault replayed
  } cases[] = {
      {"huge name length", [&](pack::Bytes& b) { put32(b, 32, 0x7FFFFFFF); }, "FindPackIndexEntry() アーカイブの目録が不正です。", true},
      {"name without terminator", [](pack::Bytes& b) { b[41] = 'x'; }, "FindPackIndexEntry() アーカイブの目録の名前に終端がありません。", true},
      {"index cut", [&](pack::Bytes& b) { put32(b, 10, 20); }, "FindPackIndexEntry() アーカイブの目録が途中で切れています。", true},
      {"offset past the end", [&](pack::Bytes& b) { b[45] ^= 0x10; }, "LocatePackEntry() アーカイブのエントリが範囲外です。", true},
      {"wrong magic", [](pack::Bytes& b) { b[0] = 'k'; }, "CZipArchiveFile::_Load() アーカイブのヘッダが不正です。", false},
      {"index beyond the file", [&](pack::Bytes& b) { put32(b, 10, 0xFFFFFFF0u); }, "CheckPackHeader() アーカイブのヘッダが不正です。", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game;
    pack::Bytes bytes = good;
    c.damage(bytes);
    ASSERT_TRUE(game.WriteBytes("data.pak", bytes));
    Age(game, 1);
    const uint64_t loads = GetPackArchiveLoadCount();
    for (int attempt = 0; attempt < 3; ++attempt) {
      LogCapture log;
      bool opened = true;
      ReadAll("data\\b.txt", &opened);
      EXPECT_FALSE(opened);
      ASSERT_EQ(log.Count(), 1u);
      EXPECT_EQ(log.Lines()[0].rfind(c.logged, 0), 0u) << log.Lines()[0];
      EXPECT_NE(log.Lines()[0].find("data.pak"), std::string::npos);
    }
    EXPECT_EQ(GetPackArchiveLoadCount() - loads, c.kept ? 1u : 3u);
    // An entry before the fault still reads, without a log line.
    if (c.kept) {
      LogCapture log;
      EXPECT_EQ(ReadAll("data\\a.txt"), "aaaa");
      EXPECT_EQ(log.Count(), 0u);
    }
  }
}

TEST(FileCache, ThreadsReadingOneArchiveGetTheirOwnBytes) {
  GameFolder game;
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 16; ++i) {
    std::string contents(48 * 1024 + i * 1000, '\0');
    for (size_t j = 0; j < contents.size(); ++j) contents[j] = static_cast<char>((j * (i + 3)) ^ (j >> 9) ^ i);
    entries.emplace_back("e" + std::to_string(i) + ".bin", contents);
  }
  ASSERT_TRUE(game.WriteBytes("data.pak", Archive(entries)));
  Age(game, 1);
  ClearFileLayerCaches();
  const uint64_t loads = GetPackArchiveLoadCount();
  constexpr int kThreads = 4;
  std::atomic<int> wrong{0}, reads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 60; ++round) {
        // Each thread its own entries, in an order of its own.
        const size_t i = static_cast<size_t>((t + kThreads * (round * 7 + t)) % entries.size());
        const std::string got = ReadAll("data\\" + entries[i].first);
        if (got != entries[i].second) ++wrong;
        ++reads;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(reads.load(), kThreads * 60);
  EXPECT_EQ(wrong.load(), 0);
  // One archive served them all (two threads may both read it before it is kept).
  EXPECT_LE(GetPackArchiveLoadCount() - loads, static_cast<uint64_t>(kThreads));
}
