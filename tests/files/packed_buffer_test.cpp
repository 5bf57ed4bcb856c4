#include "files/packed_buffer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/pack_keys.h"
#include "support/byte_writer.h"
#include "support/log_capture.h"

namespace {

std::vector<uint8_t> Pack(const std::vector<uint8_t>& plain) {
  CPackedBuffer b;
  b.SetPlain(plain.data(), static_cast<uint32_t>(plain.size()));
  if (!b.Pack(9)) return {};
  return std::vector<uint8_t>(b.GetPackedData(), b.GetPackedData() + b.GetPackedSize());
}

bool Unpack(std::vector<uint8_t> blob, std::vector<uint8_t>& plain) {
  CPackedBuffer b;
  b.SetPacked(blob.data(), static_cast<uint32_t>(blob.size()));
  if (!b.Unpack()) {
    EXPECT_EQ(b.GetData(), nullptr);
    return false;
  }
  plain.assign(b.GetData(), b.GetData() + b.GetUnpackedSize());
  return true;
}

std::vector<uint8_t> Text(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// A blob made by hand: any zlib stream and any trailer value, scrambled.
std::vector<uint8_t> MakeBlob(const std::vector<uint8_t>& stream, uint32_t trailer) {
  ByteWriter w;
  w.Raw(stream.data(), stream.size()).U32(trailer);
  std::vector<uint8_t> blob = w.Bytes();
  ScrambleBlob(blob.data(), static_cast<uint32_t>(blob.size()));
  return blob;
}

std::vector<uint8_t> ZlibStream(const std::vector<uint8_t>& plain) {
  uLongf n = compressBound(plain.size());
  std::vector<uint8_t> out(n);
  compress2(out.data(), &n, plain.data(), plain.size(), 9);
  out.resize(n);
  return out;
}

}  // namespace

TEST(PackedBuffer, RoundTripsAnyNonEmptyInput) {
  std::vector<std::vector<uint8_t>> inputs = {Text("a"), Text("ゲームを終了します。"), std::vector<uint8_t>(100000, 0)};
  std::vector<uint8_t> noise(70000);
  uint32_t x = 12345;
  for (uint8_t& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  inputs.push_back(noise);
  for (const auto& in : inputs) {
    std::vector<uint8_t> blob = Pack(in);
    ASSERT_FALSE(blob.empty());
    std::vector<uint8_t> out;
    ASSERT_TRUE(Unpack(blob, out));
    EXPECT_EQ(out, in);
  }
}

TEST(PackedBuffer, LayoutIsScrambledZlibStreamAndPlainLength) {
  const std::vector<uint8_t> plain = Text("The quick brown fox jumps over the lazy dog, twice: the quick brown fox.");
  std::vector<uint8_t> blob = Pack(plain);
  ASSERT_GE(blob.size(), 16u);
  const uint32_t n = static_cast<uint32_t>(blob.size());
  // The trailer is beyond the scrambled bytes and holds the plain length.
  const uint8_t* t = blob.data() + n - 4;
  EXPECT_EQ(t[0] | (t[1] << 8) | (t[2] << 16) | (t[3] << 24), static_cast<int>(plain.size()));
  std::vector<uint8_t> stream = ZlibStream(plain);
  ASSERT_EQ(stream.size() + 4, blob.size());
  const uint32_t covered = GetPackKeySettings().scrambleLength;
  // Past the covered bytes the blob is the plain zlib output.
  EXPECT_TRUE(std::equal(stream.begin() + covered, stream.end(), blob.begin() + covered));
  // The first byte carries the mask (the zlib header byte is hidden).
  std::vector<uint8_t> copy = blob;
  ScrambleBlob(copy.data(), n);
  EXPECT_TRUE(std::equal(stream.begin(), stream.end(), copy.begin()));
}

TEST(PackedBuffer, EmptyInputCannotBePacked) {
  CPackedBuffer b;
  uint8_t byte = 0;
  b.SetPlain(&byte, 0);
  EXPECT_FALSE(b.Pack(9));
  b.SetPlain(nullptr, 10);
  EXPECT_FALSE(b.Pack(9));
  EXPECT_EQ(b.GetPackedData(), nullptr);
}

TEST(PackedBuffer, SecondUnpackOfTheSameInputFails) {
  std::vector<uint8_t> blob = Pack(Text("hello hello hello hello"));
  CPackedBuffer b;
  b.SetPacked(blob.data(), static_cast<uint32_t>(blob.size()));
  ASSERT_TRUE(b.Unpack());
  // The first call unscrambled the caller's buffer in place.
  b.SetPacked(blob.data(), static_cast<uint32_t>(blob.size()));
  EXPECT_FALSE(b.Unpack());
}

TEST(PackedBuffer, HostileTrailersAreRefused) {
  LogCapture log;
  const std::vector<uint8_t> plain = Text("some data some data some data");
  const std::vector<uint8_t> stream = ZlibStream(plain);
  const uint32_t size = static_cast<uint32_t>(plain.size());
  struct Case {
    const char* what;
    std::vector<uint8_t> blob;
  } cases[] = {
      {"length of 4 GiB", MakeBlob(stream, 0xFFFFFFFFu)},
      {"length beyond deflate's ratio", MakeBlob(stream, static_cast<uint32_t>(stream.size()) * 1033)},
      {"length smaller than the data", MakeBlob(stream, size - 1)},
      {"length larger than the data", MakeBlob(stream, size + 1)},
      {"length zero", MakeBlob(stream, 0)},
      {"stream cut short", MakeBlob(std::vector<uint8_t>(stream.begin(), stream.end() - 3), size)},
      {"no stream", MakeBlob({}, size)},
      {"too short for a stream", MakeBlob({0x78, 0xDA, 0x03}, 1)},
      {"garbage", MakeBlob(std::vector<uint8_t>(40, 0x55), size)},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_FALSE(Unpack(c.blob, out)) << c.what;
  }
  std::vector<uint8_t> out;
  EXPECT_TRUE(Unpack(MakeBlob(stream, size), out));
  EXPECT_EQ(out, plain);
  EXPECT_GE(log.Count(), 9u);
}

TEST(PackedBuffer, DifferentScrambleSettingsDoNotRead) {
  const PackKeySettings saved = GetPackKeySettings();
  const std::vector<uint8_t> plain = Text("settings settings settings");
  std::vector<uint8_t> blob = Pack(plain);
  PackKeySettings other = saved;
  other.scrambleSeed = static_cast<uint8_t>(saved.scrambleSeed ^ 0x5A);
  SetPackKeySettings(other);
  std::vector<uint8_t> out;
  const bool read = Unpack(blob, out);
  std::vector<uint8_t> blob2 = Pack(plain);
  SetPackKeySettings(saved);
  EXPECT_FALSE(read);
  EXPECT_NE(blob, blob2);
  ASSERT_TRUE(Unpack(blob, out));
  EXPECT_EQ(out, plain);
}

namespace {

// A zlib stream made with the given settings (windowBits 8..15 sets the header's
// window size; a dictionary, when given, sets its preset-dictionary flag).
std::vector<uint8_t> ZlibStreamWith(const std::vector<uint8_t>& plain, int level, int windowBits, int strategy,
                                    const std::vector<uint8_t>& dictionary = {}) {
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, level, Z_DEFLATED, windowBits, 9, strategy), Z_OK);
  if (!dictionary.empty()) deflateSetDictionary(&s, dictionary.data(), static_cast<uInt>(dictionary.size()));
  std::vector<uint8_t> out(deflateBound(&s, plain.size()) + 64);
  s.next_in = const_cast<Bytef*>(plain.data());
  s.avail_in = static_cast<uInt>(plain.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// What zlib's own uncompress() makes of a stream given a buffer of exactly length
// bytes, under the blob's rule: the stream ends and fills the buffer exactly.
bool ZlibUnpack(const std::vector<uint8_t>& stream, uint32_t length, std::vector<uint8_t>& plain) {
  plain.assign(length, 0);
  uLongf produced = length;
  if (uncompress(plain.data(), &produced, stream.data(), static_cast<uLong>(stream.size())) != Z_OK) return false;
  return produced == length;
}

// Bytes that pack to anything from stored blocks to long matches.
std::vector<uint8_t> Varied(size_t size, uint32_t seed) {
  std::vector<uint8_t> out(size);
  uint32_t x = seed;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    const uint32_t r = x >> 16;
    // Runs, repeats from far back, text-like bytes and noise, by stretches.
    switch ((i / 997 + seed) % 4) {
      case 0: out[i] = static_cast<uint8_t>(i / 300); break;
      case 1: out[i] = i >= 20000 ? out[i - 20000 + (r & 7)] : static_cast<uint8_t>(r); break;
      case 2: out[i] = static_cast<uint8_t>("adventure "[r % 10]); break;
      default: out[i] = static_cast<uint8_t>(r); break;
    }
  }
  return out;
}

}  // namespace

// Unpacking reads every stream as zlib's uncompress() does: the same bytes for any
// valid stream, and a refusal for every stream uncompress() refuses.
TEST(PackedBuffer, UnpacksExactlyWhatZlibUnpacks) {
  LogCapture log;
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    uint32_t length;  // the trailer
  };
  std::vector<Case> cases;
  const size_t sizes[] = {1, 2, 257, 4096, 65536, 100003, 300000};
  const struct {
    const char* what;
    int level, windowBits, strategy;
  } settings[] = {
      {"stored", 0, 15, Z_DEFAULT_STRATEGY}, {"fast", 1, 15, Z_DEFAULT_STRATEGY},
      {"default", 6, 15, Z_DEFAULT_STRATEGY}, {"best", 9, 15, Z_DEFAULT_STRATEGY},
      {"huffman only", 6, 15, Z_HUFFMAN_ONLY}, {"runs", 6, 15, Z_RLE},
      {"fixed codes", 6, 15, Z_FIXED},          {"small window", 9, 9, Z_DEFAULT_STRATEGY},
  };
  uint32_t seed = 1;
  for (size_t size : sizes) {
    for (const auto& s : settings) {
      const std::vector<uint8_t> plain = Varied(size, seed++);
      cases.push_back({s.what, ZlibStreamWith(plain, s.level, s.windowBits, s.strategy),
                       static_cast<uint32_t>(plain.size())});
    }
  }
  const std::vector<uint8_t> plain = Varied(70000, 99);
  const std::vector<uint8_t> good = ZlibStreamWith(plain, 9, 15, Z_DEFAULT_STRATEGY);
  const uint32_t n = static_cast<uint32_t>(plain.size());
  std::vector<uint8_t> trailing = good;
  trailing.insert(trailing.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  cases.push_back({"bytes after the stream", trailing, n});
  std::vector<uint8_t> badCheck = good;
  badCheck.back() ^= 1;
  cases.push_back({"wrong checksum", badCheck, n});
  cases.push_back({"no checksum", std::vector<uint8_t>(good.begin(), good.end() - 4), n});
  cases.push_back({"preset dictionary", ZlibStreamWith(plain, 9, 15, Z_DEFAULT_STRATEGY, Text("adventure")), n});
  cases.push_back({"trailer one short", good, n - 1});
  cases.push_back({"trailer one long", good, n + 1});
  // Damage anywhere in the stream: a flipped bit in each of many places.
  for (size_t at = 0; at < good.size(); at += good.size() / 97 + 1) {
    std::vector<uint8_t> flipped = good;
    flipped[at] ^= static_cast<uint8_t>(1u << (at % 8));
    cases.push_back({"flipped bit", flipped, n});
  }
  for (const Case& c : cases) {
    std::vector<uint8_t> expected, out;
    const bool zlibRead = ZlibUnpack(c.stream, c.length, expected);
    const bool read = Unpack(MakeBlob(c.stream, c.length), out);
    ASSERT_EQ(read, zlibRead) << c.what << " [stream:" << c.stream.size() << "][length:" << c.length << "]";
    if (read) {
      ASSERT_EQ(out, expected) << c.what << " [length:" << c.length << "]";
    }
  }
}
