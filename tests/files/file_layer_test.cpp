/*
 * Checks the file layer from the outside: the tests lay down real files and archives in a
 * GameFolder, then open them by Windows-style paths and compare what comes back. ReadAll and Opens
 * serve as the common probe, so one call covers lookup, opening, size and reading together. The
 * lookup order under test is loose file, then single-file archive, then the nearest directory
 * archive going up the folders. Archives come from the pack writer, and damaged ones are made by
 * patching its output byte by byte. Log lines are part of the contract and are counted through
 * LogCapture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/disk_file.h"
#include "files/file_handle.h"
#include "files/pack_archive.h"
#include "pack/pack_writer.h"
#include "platform/win32/host_path.h"
#include "support/game_folder.h"
#include "support/log_capture.h"

namespace {

// An empty file and a failed open both return "", so a caller that must tell them apart passes
// opened. A read that falls short gives "<short>" with opened still true. Reading in elements of
// one byte makes the returned count equal the byte count.
std::string ReadAll(const char* path, bool* opened = nullptr) {
  CFileHandle f;
  const bool ok = f.Open(path) != 0;
  if (opened) *opened = ok;
  if (!ok) return "";
  std::string s(f.GetSize(), '\0');
  if (!s.empty() && f.Read(s.data(), 1, static_cast<uint32_t>(s.size())) != s.size()) return "<short>";
  return s;
}

// A host name written in UTF-8 whatever the execution character set.
std::string U8(const char8_t* s) {
  return reinterpret_cast<const char*>(s);
}

// Tests build host paths with std::filesystem, while Open is given Windows spelling, so full paths
// pass through here first.
std::string Win(const std::filesystem::path& host) {
  return win32::HostToWindowsPath(host.string());
}

bool Opens(const char* path) {
  bool opened = false;
  ReadAll(path, &opened);
  return opened;
}

}  // namespace

TEST(DiskFile, ReadPastTheEndGivesTheWholeElementsLeft) {
  GameFolder game;
  ASSERT_TRUE(game.WriteFile("thirty.bin", std::string(30, 'x')));
  CDiskFile f;
  ASSERT_EQ(f.Open("thirty.bin"), 1);
  uint32_t buffer[10] = {};
  // Forty bytes are asked for and 30 exist: 30 / 4 = 7 whole elements, or 28 bytes. The two odd
  // bytes are not counted, yet the position still ends at 30, as the next line shows.
  EXPECT_EQ(f.Read(buffer, 4, 10), 7u);
  EXPECT_EQ(f.Tell(), 30u);
  EXPECT_EQ(std::memcmp(buffer, std::string(28, 'x').data(), 28), 0);
  EXPECT_EQ(f.Read(buffer, 4, 1), 0u);
  f.Rewind();
  // A zero count or a zero element size reads nothing and leaves the position at 0, so neither may
  // reach a division or move the file.
  EXPECT_EQ(f.Read(buffer, 4, 0), 0u);
  EXPECT_EQ(f.Read(buffer, 0, 4), 0u);
  EXPECT_EQ(f.Tell(), 0u);
  // size * count beyond 32 bits is refused, not wrapped.
  EXPECT_EQ(f.Read(buffer, 0x10000, 0x10000), 0u);
  // Origins are 0 for the start, 1 for the current position and 2 for the end. Origin 3 is
  // refused, and -2 from the end of 30 bytes lands on 28.
  EXPECT_FALSE(f.Seek(0, 3));
  EXPECT_TRUE(f.Seek(-2, 2));
  EXPECT_EQ(f.Tell(), 28u);
}

TEST(DiskFile, CreateAppendsOrTruncates) {
  GameFolder game;
  ASSERT_TRUE(game.WriteFile("a.txt", "abc"));
  {
    // The handle leaves scope before ReadAll opens the same file, so the comparison sees the file
    // after the writer is gone.
    CFileHandle f;
    // With false the old contents stay and writing starts at their end, giving "abc" + "de". With
    // true, below, the old contents are dropped first.
    ASSERT_TRUE(f.Create("a.txt", false));
    EXPECT_EQ(f.Write("de", 1, 2), 2u);
  }
  EXPECT_EQ(ReadAll("a.txt"), "abcde");
  {
    CFileHandle f;
    ASSERT_TRUE(f.Create("a.txt", true));
    EXPECT_EQ(f.Write("z", 1, 1), 1u);
  }
  EXPECT_EQ(ReadAll("a.txt"), "z");
  LogCapture log;
  CFileHandle f;
  EXPECT_FALSE(f.Create("no_such_folder\\x.txt", true));
  EXPECT_EQ(log.CountOf("error：ファイルの作成に失敗しました。<no_such_folder\\x.txt> [CFileImpl::Create()]"), 1u);
  // An empty path fails to open and leaves the handle closed. Reading a closed handle must return
  // 0 before the buffer is touched, which is why a null buffer is passed.
  EXPECT_EQ(f.Open(""), 0);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.Read(nullptr, 1, 1), 0u);
}

TEST(FileHandle, LooseFileComesBeforeArchives) {
  GameFolder game;
  // Entry names are relative to the folder the archive replaces: "bg\x.bmp" in data.pak answers
  // for data\bg\x.bmp.
  ASSERT_TRUE(game.WriteBytes("data.pak", pack::BuildDirectoryArchive({GameFolder::Entry("bg\\x.bmp", "packed")})));
  EXPECT_EQ(ReadAll("data\\bg\\x.bmp"), "packed");
  ASSERT_TRUE(game.WriteFile("data/bg/x.bmp", "loose"));
  EXPECT_EQ(ReadAll("data\\bg\\x.bmp"), "loose");
  // The single-file archive is also below the loose file.
  pack::Entry single = GameFolder::Entry("x.bmp", "single");
  // A single-file archive is named by the stem followed by the decimal codes of the extension's
  // characters: b = 98, m = 109, p = 112 gives x98109112.pak.
  ASSERT_TRUE(game.WriteBytes("data/bg/x98109112.pak", pack::BuildSingleArchive(single)));
  EXPECT_EQ(ReadAll("data\\bg\\x.bmp"), "loose");
  // Removing the loose file uncovers the next layer. Both archives could answer now, and "single"
  // rather than "packed" shows that the single-file one is asked first.
  std::filesystem::remove(game.Host("data/bg/x.bmp"));
  EXPECT_EQ(ReadAll("data\\bg\\x.bmp"), "single");
}

TEST(FileHandle, ArchiveNamesMatchWhateverTheCaseAndSeparator) {
  GameFolder game;
  // The entries mix case and both separators on purpose, so the stored side has to be folded as
  // well as the requested path. In Shift-JIS the second byte of 表 is 0x5C, the same as a
  // backslash, so a scan that ignores double-byte characters would split that name in two.
  std::vector<pack::Entry> entries = {GameFolder::Entry("bg/X.BMP", "x"), GameFolder::Entry("Scr\\少女編\\A.txt", "a"),
                                      GameFolder::Entry("deep\\er\\f.txt", "f"), GameFolder::Entry("表/A.TXT", "hyou")};
  ASSERT_TRUE(game.WriteBytes("data.pak", pack::BuildDirectoryArchive(entries)));
  struct Case {
    const char* path;
    const char* contents;
  } cases[] = {
      {"data\\bg\\x.bmp", "x"},         {"data/bg/x.bmp", "x"},           {"DATA\\BG\\X.BMP", "x"},
      {"data\\\\bg\\x.bmp", "x"},       {"data\\scr\\少女編\\a.txt", "a"}, {"data\\deep\\er\\f.txt", "f"},
      {"data/deep/ER/F.TXT", "f"},      {"data\\表\\a.txt", "hyou"},   {"data/表/a.TXT", "hyou"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.path), c.contents) << c.path;
  // Full paths, spelled every way a relative one may be.
  const std::string root = Win(game.Root());
  std::string lowerDrive = root;
  // Only the drive letter is replaced, so this spelling names the same folder only while Win
  // returns a path on drive Z.
  lowerDrive[0] = 'z';
  for (const std::string& full : {root + "\\data\\bg\\x.bmp", root + "/data/bg/X.bmp", root + "\\data\\\\bg\\\\x.bmp",
                                  lowerDrive + "\\DATA\\bg\\x.bmp"}) {
    EXPECT_EQ(ReadAll(full.c_str()), "x") << full;
  }
  EXPECT_FALSE(Opens("data\\bg\\y.bmp"));
  EXPECT_FALSE(Opens("data\\scr\\少女編\\b.txt"));
  // Loose files are found whatever the case and separator too.
  ASSERT_TRUE(game.WriteFile("loose/Bg/Y.bmp", "y"));
  EXPECT_EQ(ReadAll("loose\\bg\\y.BMP"), "y");
  EXPECT_EQ(ReadAll("LOOSE/BG/Y.BMP"), "y");
}

TEST(FileHandle, ArchivesAreFoundUpTheFoldersButNotAboveTheProgram) {
  GameFolder game;
  // data.pak stands for data\ and everything below it.
  ASSERT_TRUE(game.WriteBytes("data.pak", pack::BuildDirectoryArchive({GameFolder::Entry("a\\b\\c.txt", "c")})));
  EXPECT_EQ(ReadAll("data\\a\\b\\c.txt"), "c");
  // A nearer archive wins over a farther one.
  ASSERT_TRUE(game.WriteBytes("data/a.pak", pack::BuildDirectoryArchive({GameFolder::Entry("b\\c.txt", "near")})));
  EXPECT_EQ(ReadAll("data\\a\\b\\c.txt"), "near");
  // The nearest archive is the one read: an entry it lacks is not looked for farther up.
  EXPECT_FALSE(Opens("data\\a\\zz.txt"));

  // An archive beside the program directory stands for the program directory
  // itself and is outside the game: never used.
  namespace fs = std::filesystem;
  const fs::path program(game.ProgramDir());
  // By the same rule that makes data.pak stand for data\, this archive would stand for the whole
  // program directory.
  const fs::path outside = program.parent_path() / (program.filename().string() + ".pak");
  // The game folder's own name is worked into the entry name, so that a file already lying in the
  // program directory is unlikely to answer in the archive's place.
  const std::string name = "only_outside_" + fs::path(game.Root()).filename().string() + ".txt";
  // This path lies outside the GameFolder, so a file already there is neither overwritten nor
  // deleted; the check is skipped instead.
  const bool hadOutside = fs::exists(outside);
  if (!hadOutside) {
    ASSERT_TRUE(pack::WriteFile(outside.string(), pack::BuildDirectoryArchive({GameFolder::Entry(name, "out")})));
    const std::string inProgram = Win(program / name);
    EXPECT_FALSE(Opens(inProgram.c_str()));
    fs::remove(outside);
  }
  // Nor is one anywhere outside the program directory.
  const fs::path tmp = fs::temp_directory_path() / ("pak_outside_" + fs::path(game.Root()).filename().string());
  fs::create_directories(tmp);
  ASSERT_TRUE(pack::WriteFile((tmp / "d.pak").string(), pack::BuildDirectoryArchive({GameFolder::Entry("f.txt", "t")})));
  EXPECT_FALSE(Opens(Win(tmp / "d" / "f.txt").c_str()));
  fs::remove_all(tmp);
}

TEST(FileHandle, SingleFileArchiveOfAnotherFileFallsThrough) {
  GameFolder game;
  // x98109112.pak holds y.bmp, not x.bmp: the directory archive answers.
  ASSERT_TRUE(game.WriteBytes("data/x98109112.pak", pack::BuildSingleArchive(GameFolder::Entry("y.bmp", "wrong"))));
  // The archive's file name only makes it a candidate; the name stored inside decides. As y.bmp
  // does not match, the search goes on to data.pak instead of failing.
  ASSERT_TRUE(game.WriteBytes("data.pak", pack::BuildDirectoryArchive({GameFolder::Entry("x.bmp", "dir")})));
  EXPECT_EQ(ReadAll("data\\x.bmp"), "dir");
  // The stored name matches without regard to case; the extension's case changes the digits.
  ASSERT_TRUE(game.WriteBytes("data/x98109112.pak", pack::BuildSingleArchive(GameFolder::Entry("X.BMP", "single"))));
  EXPECT_EQ(ReadAll("data\\x.bmp"), "single");
  // The digits come from the extension as spelled: B = 66, M = 77, P = 80 gives x667780.pak, a
  // different file from the one for x.bmp. In the signed case below, 0x82 is 130, and 130 - 256 =
  // -126.
  const std::string upper = CZipSingleFile::GetArchivePath("data\\x.BMP");
  EXPECT_EQ(upper.substr(upper.rfind('\\')), "\\x667780.pak");
  EXPECT_EQ(pack::SingleArchiveName("x.bmp"), "x98109112.pak");
  // A byte of 0x80 or above counts as negative.
  EXPECT_EQ(pack::SingleArchiveName(std::string("a.\x82", 3)), "a-126.pak");
}

TEST(FileHandle, ArchiveFileReadsAndSeeksStayInBounds) {
  GameFolder game;
  ASSERT_TRUE(game.WriteBytes("data.pak", pack::BuildDirectoryArchive({GameFolder::Entry("f.bin", "0123456789")})));
  CFileHandle f;
  ASSERT_EQ(f.Open("data\\f.bin"), 1);
  EXPECT_EQ(f.GetSize(), 10u);
  char buf[16] = {};
  EXPECT_EQ(f.Read(buf, 4, 2), 2u);
  EXPECT_EQ(std::string(buf, 8), "01234567");
  // Only the whole elements that are left.
  EXPECT_EQ(f.Read(buf, 4, 2), 0u);
  // Two bytes were left, less than one element of four. The read returned 0 but still used them
  // up, just as CDiskFile does.
  EXPECT_EQ(f.Tell(), 10u);
  EXPECT_EQ(f.Read(buf, 1, 1), 0u);
  // The rows depend on their order, since each starts where the one before left off. From 3,
  // origin 1 with +2 gives 5, and -6 would fall below 0 and is refused. Positions past the end are
  // allowed: 10 + 100 = 110. The limit is 32 bits: 0x7FFFFFFF + 0x7FFFFFFF = 0xFFFFFFFE still
  // fits, while 2 more would overflow and is refused.
  struct Case {
    int32_t offset;
    int origin;
    bool ok;
    uint32_t position;
  } cases[] = {
      {3, 0, true, 3},        {-1, 0, false, 3},          {2, 1, true, 5},
      {-6, 1, false, 5},      {-10, 2, true, 0},          {-11, 2, false, 0},
      {100, 2, true, 110},    {0x7FFFFFFF, 0, true, 0x7FFFFFFFu}, {0x7FFFFFFF, 1, true, 0xFFFFFFFEu},
      {2, 1, false, 0xFFFFFFFEu}, {0, 3, false, 0xFFFFFFFEu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.Seek(c.offset, c.origin), c.ok) << c.offset << " " << c.origin;
    // The position is compared after refused seeks too, because a refusal must leave it where it
    // was.
    EXPECT_EQ(f.Tell(), c.position) << c.offset << " " << c.origin;
    // A read at or past the end gives nothing and does not move.
    if (c.position >= 10) {
      EXPECT_EQ(f.Read(buf, 1, 4), 0u);
      EXPECT_EQ(f.Tell(), c.position);
    }
  }
  EXPECT_TRUE(f.Rewind());
  // The product is 2^32, which would wrap to 0 in 32 bits. It is refused without moving, so the
  // next read starts at 0 and gets 10 / 3 = 3 whole elements, or 9 bytes.
  EXPECT_EQ(f.Read(buf, 0x10000, 0x10000), 0u);
  EXPECT_EQ(f.Read(buf, 3, 5), 3u);
  EXPECT_EQ(std::string(buf, 9), "012345678");
  LogCapture log;
  EXPECT_EQ(f.Write("x", 1, 1), 0u);
  EXPECT_EQ(log.CountOf("CCompressFileBase::Write() 圧縮ファイル書き出しには対応していません。"), 1u);
  CZipArchiveFile z;
  EXPECT_FALSE(z.Create("data\\f.bin", true));
  EXPECT_EQ(log.CountOf("CCompressFileBase::Create() 圧縮ファイルの作成には対応していません。"), 1u);
}

TEST(FileHandle, DamagedArchivesAreRefusedWithoutReadingOutOfBounds) {
  GameFolder game;
  const pack::Bytes good = pack::BuildDirectoryArchive({GameFolder::Entry("a.txt", "aaaa"), GameFolder::Entry("b.txt", "bbbb")});
  ASSERT_TRUE(game.WriteBytes("data.pak", good));
  // Reading the intact archive first shows that the refusals below come from the damage and not
  // from the setup.
  ASSERT_EQ(ReadAll("data\\b.txt"), "bbbb");
  // Numbers in the archive are little-endian and follow names of any length, so both helpers work
  // byte by byte and need no alignment.
  auto put32 = [](pack::Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto get32 = [](const pack::Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
  };
  // Layout: header 14, L1 at 14, "a.txt\0" at 18, offset at 24, size at 28, L2 at 32,
  // "b.txt\0" at 36, offset at 42, size at 46, 0 at 50.
  const uint32_t indexSize = get32(good, 10);
  // Each damaged archive is refused with its own log line (logged: a part of the
  // line naming the fault); an index that ends at once is an empty archive, which
  // is no fault and logs nothing.
  const char* const kHeader = "CZipArchiveFile::_Load() アーカイブのヘッダが不正です。";
  const char* const kSize = "CheckPackHeader() アーカイブのヘッダが不正です。";
  const char* const kRange = "LocatePackEntry() アーカイブのエントリが範囲外です。";
  const char* const kIndex = "FindPackIndexEntry() アーカイブの目録が不正です。";
  const char* const kNoNul = "FindPackIndexEntry() アーカイブの目録の名前に終端がありません。";
  const char* const kUnpack = "CPackedBuffer::Unpack() 展開サイズが不正です。";
  struct Case {
    std::string what;
    pack::Bytes bytes;
    const char* logged;
  };
  std::vector<Case> cases;
  // The header takes 14 bytes, so each of these lengths ends inside it.
  for (size_t cut : {size_t(0), size_t(5), size_t(13)}) {
    cases.push_back({"cut in the header at " + std::to_string(cut), pack::Bytes(good.begin(), good.begin() + cut), kHeader});
  }
  // The index runs from 14 to 54, where the closing zero at 50 ends. Even the cut at 53 leaves it
  // one byte short of the size the header states.
  for (size_t cut : {size_t(14), size_t(20), size_t(40), size_t(53)}) {
    cases.push_back({"cut in the index at " + std::to_string(cut), pack::Bytes(good.begin(), good.begin() + cut), kSize});
  }
  cases.push_back({"cut in the last blob", pack::Bytes(good.begin(), good.end() - 1), kRange});
  pack::Bytes b = good;
  put32(b, 10, 0xFFFFFFF0u);
  cases.push_back({"index size beyond the file", b, kSize});
  b = good;
  // An index of 30 bytes ends at 14 + 30 = 44, in the middle of the second entry's offset field at
  // 42.
  put32(b, 10, 30);
  cases.push_back({"index size cuts an entry", b, kIndex});
  b = good;
  put32(b, 32, 0x7FFFFFFF);
  cases.push_back({"huge name length", b, kIndex});
  b = good;
  // The second name starts at 36 and has five letters, so byte 41 is its terminating NUL.
  b[41] = 'x';
  cases.push_back({"name without terminator", b, kNoNul});
  b = good;
  // Offset and size are stored XORed with a key made from the name. Flipping a bit of the stored
  // value flips the same bit of the decoded one, so the damage needs no key: this adds 0x100000 to
  // a small offset.
  put32(b, 42, get32(good, 42) ^ 0x00100000u);
  cases.push_back({"offset past the end", b, kRange});
  b = good;
  put32(b, 46, get32(good, 46) ^ 0x7F000000u);
  cases.push_back({"size past the end", b, kRange});
  b = good;
  // The entry for b.txt is found before the walk reaches the overwritten end mark at 50, so the
  // fault reported is the missing blob and not the index.
  put32(b, 50, 0xFFFFFFFFu);
  b.resize(14 + indexSize);
  cases.push_back({"blobs cut off", b, kRange});
  b = good;
  // A name length of 0 ends the index, so b.txt is simply not found.
  put32(b, 14, 0);
  cases.push_back({"first name length 0", b, nullptr});
  b = good;
  // The last four bytes of a blob hold the unpacked length. This is the third of them, so the
  // stated length goes from 4 to 0x00FF0004 while offset and size stay valid.
  b[good.size() - 2] ^= 0xFF;
  cases.push_back({"blob trailer damaged", b, kUnpack});
  b = good;
  b[9] = 'S';
  cases.push_back({"wrong kind", b, kHeader});
  b = good;
  b[0] = 'k';
  cases.push_back({"wrong magic", b, kHeader});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(game.WriteBytes("data.pak", c.bytes));
    // A new capture for each case keeps the count to the lines of this one open.
    LogCapture log;
    EXPECT_FALSE(Opens("data\\b.txt"));
    if (c.logged == nullptr) {
      EXPECT_EQ(log.Count(), 0u);
      continue;
    }
    // This must be an ASSERT, since the next lines index the first log line. Searching with rfind
    // from position 0 tests for a prefix only.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind(c.logged, 0), 0u) << log.Lines()[0];
    if (c.logged != kUnpack) EXPECT_NE(log.Lines()[0].find("data.pak"), std::string::npos) << log.Lines()[0];
  }

  // Damaged single-file archives are refused the same way.
  const pack::Bytes single = pack::BuildSingleArchive(GameFolder::Entry("s.txt", "ssss"));
  ASSERT_TRUE(game.WriteBytes("data/s116120116.pak", single));
  ASSERT_EQ(ReadAll("data\\s.txt"), "ssss");
  const char* const kSingleHeader = "CZipSingleFile::Exists() アーカイブのヘッダが不正です。";
  std::vector<Case> singles;
  // Here the header is followed by the name at 14, the offset at 20, the size at 24 and the blob
  // at 28. Cuts below 14 break the header, cuts below 28 the fields after it, and the last one the
  // blob.
  for (size_t cut : {size_t(10), size_t(14), size_t(18), size_t(24), single.size() - 1}) {
    singles.push_back({"cut at " + std::to_string(cut), pack::Bytes(single.begin(), single.begin() + cut),
                       cut < 14 ? kSingleHeader : cut < 28 ? kSize : kRange});
  }
  b = single;
  put32(b, 10, 0xFFFFFFFFu);
  singles.push_back({"name length beyond the file", b, kSize});
  b = single;
  put32(b, 20, get32(single, 20) ^ 0x01000000u);
  singles.push_back({"offset past the end", b, kRange});
  b = single;
  b[3] = 'x';
  singles.push_back({"wrong magic", b, kSingleHeader});
  for (const Case& c : singles) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(game.WriteBytes("data/s116120116.pak", c.bytes));
    LogCapture log;
    EXPECT_FALSE(Opens("data\\s.txt"));
    // More than one line is allowed, because data.pak still holds the last damaged bytes from the
    // loop above. Only the first line has to be about the single-file archive.
    ASSERT_GE(log.Count(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind(c.logged, 0), 0u) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("s116120116.pak"), std::string::npos) << log.Lines()[0];
  }
}

TEST(PackWriter, FolderRoundTripsThroughTheFileLayer) {
  GameFolder game;
  const std::vector<std::pair<std::string, std::string>> files = {
      {"src/cfg/init.ini", "AppName,demo\n"},
      {U8(u8"src/bg/空.bmp"), std::string(5000, 'b')},
      {U8(u8"src/scr/少女編/sc1.txt"), "KIVOSDK_ADVSCRIPT2"},
  };
  for (const auto& f : files) ASSERT_TRUE(game.WriteFile(f.first, f.second));
  std::string error;
  std::vector<std::string> names;
  ASSERT_TRUE(pack::PackFolder(game.Host("src"), game.Host("data.pak"), error, &names)) << error;
  EXPECT_EQ(names.size(), 3u);
  // With the source folder gone, the contents read below can come only from the archive.
  std::filesystem::remove_all(game.Host("src"));
  EXPECT_EQ(ReadAll("data\\cfg\\init.ini"), "AppName,demo\n");
  EXPECT_EQ(ReadAll("data\\bg\\空.bmp"), std::string(5000, 'b'));
  EXPECT_EQ(ReadAll("data\\scr\\少女編\\sc1.txt"), "KIVOSDK_ADVSCRIPT2");

  pack::Bytes archive;
  ASSERT_TRUE(pack::ReadFile(game.Host("data.pak"), archive));
  // Starts as true so that the check for false proves ListArchive sets it.
  bool single = true;
  std::vector<pack::ListedEntry> listed;
  ASSERT_TRUE(pack::ListArchive(archive, single, listed, error)) << error;
  EXPECT_FALSE(single);
  ASSERT_EQ(listed.size(), 3u);
  ASSERT_TRUE(pack::ExtractArchive(game.Host("data.pak"), game.Host("out"), error)) << error;
  EXPECT_EQ(ReadAll("out\\bg\\空.bmp"), std::string(5000, 'b'));
  EXPECT_EQ(ReadAll("out\\cfg\\init.ini"), "AppName,demo\n");

  // The folder's one file has no bytes, and packing it must be reported as a failure.
  ASSERT_TRUE(game.WriteFile("empty/e.txt", ""));
  EXPECT_FALSE(pack::PackFolder(game.Host("empty"), game.Host("e.pak"), error));
}
