// The on-disk rules of packed blobs and archives, pinned by bytes written by hand
// from docs/data-formats.md: the engine must read them, and the writer must write
// the same keys and scramble. Fixtures made by the library's own code cannot catch
// a change of both rules at once; these can.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/file_handle.h"
#include "files/packed_buffer.h"
#include "pack/pack_writer.h"
#include "support/byte_writer.h"
#include "support/game_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// "hello" in a zlib stream of one stored block: 78 01 | 01 0005 FFFA | "hello" |
// Adler-32 062C0215 (big-endian), then the length trailer 5. The blob is 20 bytes
// long, so the mask starts at (20 + 0 + 0 + 0) ^ 0xA7 = 0xB3 and each next mask
// byte is the last one shifted left by one: B3 66 CC 98 30 60 C0 80.
const Bytes kHelloBlob = {0xCB, 0x67, 0xCD, 0x9D, 0x30, 0x9A, 0x3F, 0xE8, 0x65, 0x6C,
                          0x6C, 0x6F, 0x06, 0x2C, 0x02, 0x15, 0x05, 0x00, 0x00, 0x00};
const Bytes kHelloBlobPlain = {0x78, 0x01, 0x01, 0x05, 0x00, 0xFA, 0xFF, 0x68, 0x65, 0x6C,
                               0x6C, 0x6F, 0x06, 0x2C, 0x02, 0x15, 0x05, 0x00, 0x00, 0x00};
// "second", stored the same way: 21 bytes, mask from 21 ^ 0xA7 = 0xB2.
const Bytes kSecondBlob = {0xCA, 0x65, 0xC9, 0x96, 0x20, 0xB9, 0x7F, 0x73, 0x65, 0x63, 0x6F,
                           0x6E, 0x64, 0x08, 0xCA, 0x02, 0x7D, 0x06, 0x00, 0x00, 0x00};
// "BM", stored: 19 bytes, mask from 19 ^ 0xA7 = 0xB4.
const Bytes kBmBlob = {0xCE, 0x6D, 0xD9, 0xB2, 0x60, 0x3D, 0x7F, 0x42, 0x4D, 0x00,
                       0xD3, 0x00, 0x90, 0x02, 0x00, 0x00, 0x00};

// FNV-1a of the stored names, worked out by hand from the seed 0x811C9DC5 and
// the prime 0x01000193.
constexpr uint32_t kKeySubATxt = 0x1C4AD538u;  // "sub\a.txt"
constexpr uint32_t kKeyBTxt = 0x5E20D0A3u;     // "B.TXT"
constexpr uint32_t kKeyXBmp = 0xED10CB06u;     // "x.bmp"

ByteWriter Header(const char* kind, uint32_t length) {
  ByteWriter w;
  w.Raw("KIVOPACK", 8).Raw(kind, 2).U32(length);
  return w;
}

// A directory archive of "sub\a.txt" and "B.TXT": the 44-byte index puts the
// first blob at 14 + 44 = 58.
Bytes HandDirectoryArchive() {
  ByteWriter w = Header("4A", 44);
  w.U32(10).Raw("sub\\a.txt", 10).U32(58 ^ kKeySubATxt).U32(20 ^ kKeySubATxt);
  w.U32(6).Raw("B.TXT", 6).U32(78 ^ kKeyBTxt).U32(21 ^ kKeyBTxt);
  w.U32(0);
  w.Raw(kHelloBlob.data(), kHelloBlob.size()).Raw(kSecondBlob.data(), kSecondBlob.size());
  return w.Bytes();
}

// The single-file archive of "x.bmp": name at 14, blob at 14 + 6 + 8 = 28.
Bytes HandSingleArchive() {
  ByteWriter w = Header("4S", 6);
  w.Raw("x.bmp", 6).U32(28 ^ kKeyXBmp).U32(static_cast<uint32_t>(kBmBlob.size()) ^ kKeyXBmp);
  w.Raw(kBmBlob.data(), kBmBlob.size());
  return w.Bytes();
}

std::string ReadAll(const char* path) {
  CFileHandle f;
  if (f.Open(path) == 0) return "<not opened>";
  std::string s(f.GetSize(), '\0');
  if (!s.empty() && f.Read(s.data(), 1, static_cast<uint32_t>(s.size())) != s.size()) return "<short>";
  return s;
}

// The scramble as the page words it, written apart from the library's.
Bytes Unscramble(Bytes blob) {
  const uint32_t length = static_cast<uint32_t>(blob.size());
  uint8_t mask = static_cast<uint8_t>(((length & 0xFF) + ((length >> 8) & 0xFF) + ((length >> 16) & 0xFF) +
                                       (length >> 24)) ^ 0xA7);
  for (size_t i = 0; i < blob.size() && i < 8; ++i) {
    blob[i] ^= mask;
    mask = static_cast<uint8_t>(mask << 1);
  }
  return blob;
}

}  // namespace

TEST(PackGolden, HandWrittenBlobUnpacks) {
  Bytes blob = kHelloBlob;
  CPackedBuffer b;
  ASSERT_TRUE(b.SetPacked(blob.data(), static_cast<uint32_t>(blob.size())));
  ASSERT_TRUE(b.Unpack());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), b.GetUnpackedSize()), "hello");
  EXPECT_EQ(Unscramble(kHelloBlob), kHelloBlobPlain);
}

// The writer's blobs unscramble by the page's rule into a level-9 zlib stream and
// the length trailer.
TEST(PackGolden, WrittenBlobsFollowTheScrambleRule) {
  for (const std::string& plain : std::vector<std::string>{"hello", std::string(3000, 'z'), std::string("\x01\x02\x03", 3)}) {
    SCOPED_TRACE(plain.size());
    Bytes blob;
    ASSERT_TRUE(pack::PackBlob(plain.data(), plain.size(), blob));
    const Bytes open = Unscramble(blob);
    ASSERT_GE(open.size(), 12u);
    EXPECT_EQ(open[0], 0x78);
    EXPECT_EQ(open[1], 0xDA);  // zlib header of level 9
    const size_t n = open.size();
    EXPECT_EQ(open[n - 4] | (open[n - 3] << 8) | (open[n - 2] << 16) | (uint32_t(open[n - 1]) << 24), plain.size());
    std::string back(plain.size(), '\0');
    uLongf backSize = static_cast<uLongf>(back.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &backSize, open.data(), static_cast<uLong>(n - 4)), Z_OK);
    EXPECT_EQ(back, plain);
  }
}

TEST(PackGolden, HandWrittenArchivesAreRead) {
  GameFolder game;
  ASSERT_TRUE(game.WriteBytes("data.pak", HandDirectoryArchive()));
  ASSERT_TRUE(game.WriteBytes("img/x98109112.pak", HandSingleArchive()));
  EXPECT_EQ(ReadAll("data\\sub\\a.txt"), "hello");
  EXPECT_EQ(ReadAll("data/SUB/A.TXT"), "hello");
  EXPECT_EQ(ReadAll("data\\b.txt"), "second");
  EXPECT_EQ(ReadAll("img\\x.bmp"), "BM");
}

// The writer's index and single entry carry the same keys and offsets as the
// hand-written archives; only the blobs (level 9 rather than stored) differ.
TEST(PackGolden, WrittenArchivesUseTheSameKeys) {
  pack::Entry a{"sub\\a.txt", {}}, b{"B.TXT", {}}, x{"x.bmp", {}};
  ASSERT_TRUE(pack::PackBlob("hello", 5, a.blob));
  ASSERT_TRUE(pack::PackBlob("second", 6, b.blob));
  ASSERT_TRUE(pack::PackBlob("BM", 2, x.blob));
  const uint32_t sizeA = static_cast<uint32_t>(a.blob.size());
  const uint32_t sizeB = static_cast<uint32_t>(b.blob.size());
  ByteWriter index = Header("4A", 44);
  index.U32(10).Raw("sub\\a.txt", 10).U32(58 ^ kKeySubATxt).U32(sizeA ^ kKeySubATxt);
  index.U32(6).Raw("B.TXT", 6).U32((58 + sizeA) ^ kKeyBTxt).U32(sizeB ^ kKeyBTxt);
  index.U32(0);
  ByteWriter all = index;
  all.Raw(a.blob.data(), sizeA).Raw(b.blob.data(), sizeB);
  EXPECT_EQ(pack::BuildDirectoryArchive({a, b}), all.Bytes());

  ByteWriter single = Header("4S", 6);
  single.Raw("x.bmp", 6).U32(28 ^ kKeyXBmp).U32(static_cast<uint32_t>(x.blob.size()) ^ kKeyXBmp);
  single.Raw(x.blob.data(), x.blob.size());
  EXPECT_EQ(pack::BuildSingleArchive(x), single.Bytes());
  EXPECT_EQ(pack::SingleArchiveName("x.bmp"), "x98109112.pak");
}
